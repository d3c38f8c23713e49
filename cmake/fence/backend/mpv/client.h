// Layer rule: only the backend (src/platform/sdl, store, net and midi) includes libmpv. The
// target that reached this file is fenced off from it: the rest of the app uses libmpv through
// the interfaces of that library, so a phone port replaces the backend only. This folder comes
// first on the fenced targets' include path (cmake/Helpers.cmake, harmolin_fence).
#error "layer rule: <mpv/client.h> is fenced off here; only the backend (src/platform/sdl, store, net and midi) includes libmpv"
