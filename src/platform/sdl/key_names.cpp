/*
 * Looks a name up as an SDL keycode and returns SDL's spelling of it, or empty if unknown.
 */
#include "platform/sdl/key_names.h"

#include <SDL.h>

namespace hm {

std::string canonicalKeyName(const std::string& name) {
    if (name.empty()) return "";
    SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
    if (k == SDLK_UNKNOWN) return "";
    const char* canonical = SDL_GetKeyName(k);
    return canonical ? canonical : "";
}

}  // namespace hm
