// The entry point: parse the command line, bring the application up, run its frames.
#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/script.h"
#include "core/log.h"

int main(int argc, char** argv) {
    std::string error;
    auto opts = hm::parseCommandLine(argc, argv, &error);
    if (!opts) {
        std::fprintf(stderr, "harmolin: %s\n%s", error.c_str(), hm::shortUsage().c_str());
        return 2;
    }
    if (opts->showHelp) {
        std::fputs(hm::usageText().c_str(), stdout);
        return 0;
    }
    if (opts->showVersion) {
        std::puts(hm::versionText().c_str());
        return 0;
    }
    // Diagnostics stay quiet from the first line on, unless asked for.
    hm::setDebugOutput(opts->debug);
    opts->registerScenes = [](hm::SceneManager& scenes) { hm::registerAllScenes(scenes); };
    if (!opts->script.empty()) {
        hm::ScriptOutcome r = hm::runScript(*opts);
        if (!r.message.empty()) std::fprintf(stderr, "%s\n", r.message.c_str());
        return r.exitCode;
    }
    hm::Application app(*opts);
    if (!app.start(&error)) {
        hm::commandLineError(error);
        return 1;
    }
    return app.run();
}
