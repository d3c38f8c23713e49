// Layer rule: only the backend (src/platform/sdl, store, net and midi) includes SDL. The target
// that reached this file is fenced off from it: the rest of the app uses SDL through the
// interfaces of that library, so a phone port replaces the backend only. This folder comes first
// on the fenced targets' include path (cmake/Helpers.cmake, harmolin_fence).
#error "layer rule: <SDL2/SDL.h> is fenced off here; only the backend (src/platform/sdl, store, net and midi) includes SDL"
