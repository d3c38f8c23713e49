#pragma once
// The start-up sequence, run once before the first scene opens.
#include <string>

#include "state/context.h"

namespace hm {

struct StartupInfo {
    std::string localeCode;    // the locale's language code, e.g. "it"
    std::string deviceModel;   // e.g. "iPad", "PC"
    std::string platformName;  // e.g. "Linux", "Android"
    bool keepDebugOutput = false;
};

// Fills myapp, copies the demo files, preloads the drum sounds, takes the store from the
// build settings (which the caller has read into ctx.settings) and initialises the social
// clients with the build's credentials. The caller then opens the
// "splash" scene with a fade.
void startUp(AppContext& ctx, const StartupInfo& info);

}  // namespace hm
