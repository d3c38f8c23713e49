// Layer rule: only the sample files library (src/platform/samples) includes libsoxr. The target
// that reached this file is fenced off from it: the rest of the app loads and writes sound
// through that library, so one place reads sound files. This folder comes first on the fenced
// targets' include path (cmake/Helpers.cmake, harmolin_fence).
#error "layer rule: <soxr.h> is fenced off here; only the sample files library (src/platform/samples) includes libsoxr"
