#include "app/startup.h"

#include <cstdlib>
#include <ctime>
#include <random>

#include "core/log.h"
#include "state/myapp.h"
#include "core/build_settings.h"
#include "core/file_copy.h"
#include "platform/audio/audio.h"
#include "platform/services/social.h"
#include "core/folders.h"
#include "core/version.h"

namespace hm {

void startUp(AppContext& ctx, const StartupInfo& info) {
    AppState& app = *ctx.myapp;
    app = AppState();  // every start-up value of the tables

    app.device = info.deviceModel;
    app.language = chooseLanguage(info.localeCode);

    setDebugOutput(info.keepDebugOutput);

    std::srand(static_cast<unsigned>(std::time(nullptr)));

    app.platformName = info.platformName;
    if (app.platformName == "Android") {
        app.fontName = "Digitalism.ttf";
        app.fontSymb = "LL_Record.ttf";
        app.version = 1;
    } else {
        app.fontName = "Digitalism";
        app.fontSymb = "LL_Record";
        app.version = kVersionNumber;
    }

    // Demo files: never overwrite what the player has; a missing one is skipped.
    for (const auto& [name, pattern] : app.midiHLFnames)
        copyFile(*ctx.folders, "midi/" + name, Folder::Resource, name, Folder::Documents, false);

    // All drum sounds up front, so nothing loads while a pattern plays.
    if (ctx.audio) {
        int missing = 0;
        for (size_t kit = 0; kit < app.drumSets.size(); ++kit)
            for (size_t drum = 0; drum < app.drumSources.size(); ++drum) {
                SampleId id = ctx.audio->load(
                    ctx.folders->resource(app.bbPath + app.drumSets[kit] + "/" + app.drumSources[drum]));
                app.drumSetSounds[kit][drum] = id;
                if (id == 0) ++missing;
            }
        if (missing > 0)
            tellPlayer("DrumsMissing", {std::to_string(missing),
                                        std::to_string(app.drumSets.size() * app.drumSources.size()),
                                        ctx.folders->resource(app.bbPath)});
    }

    if (ctx.settings) app.appStore = ctx.settings->appStore;

    // myapp.twitter: the Twitter client with the build's credentials and callback address.
    if (ctx.settings && ctx.twitter)
        ctx.twitter->init(ctx.settings->twitterConsumerKey, ctx.settings->twitterConsumerSecret,
                          ctx.settings->twitterCallbackUrl);
    if (ctx.settings && ctx.facebook) ctx.facebook->init(ctx.settings->facebookAppId);
}

}  // namespace hm
