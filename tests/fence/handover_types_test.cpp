// What an opener hands a scene is checked when it is compiled: probes built with the library
// overlays' own compile command, each opening or registering a scene with the right or the
// wrong hand-over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fence/compile_probe.h"

namespace hm::fence {
namespace {

namespace fs = std::filesystem;

// Each case is a few statements set into the body of probe() and only checked for syntax, so the
// scenes are never built or opened. The cases that must compile matter as much as the refusals:
// they show that the headers and the command work, and that a refusal comes from the types.
TEST(HandoverTypes, AScenesKeyTakesOnlyItsOwnHandoverAndOnlyItsOwnScene) {
    // Ends inside the open function; the closing brace is added after each case's body. The two
    // parameters give a body its scenes and params without having to construct them.
    const std::string head =
        "#include <memory>\n"
        "#include \"library/file_list_scene.h\"\n"
        "#include \"library/file_name_scene.h\"\n"
        "using namespace hm;\n"
        "void probe(SceneManager& scenes, const SceneParams& params) {\n";
    struct Case {
        const char* what;
        const char* body;
        bool compiles;
        // What the compiler says, so that nothing else failed the probe.
        const char* refusal = "";
        const char* about = "";
    } cases[] = {
        {"the file list opened with its own hand-over",
         "scenes.showOverlay(library::kFileListScene, library::FileListHandover{library::ListMode::Share});", true},
        {"each overlay registered under its own key",
         "scenes.registerScene(library::kFileListScene, [] { return std::make_unique<FileListScene>(); });"
         "scenes.registerScene(library::kFileNameScene, [] { return std::make_unique<FileNameScene>(); });",
         true},
        {"the file list opened with the file name editor's hand-over",
         "scenes.showOverlay(library::kFileListScene, library::FileNameHandover{});", false,
         "no matching function for call to", "hm::SceneManager::showOverlay("},
        {"the file name editor registered under the file list's key",
         "scenes.registerScene(library::kFileListScene, [] { return std::make_unique<FileNameScene>(); });", false,
         "no matching function for call to", "hm::SceneManager::registerScene("},
        {"a scene gone to by its key with another type",
         "scenes.gotoScene(library::kFileNameScene, 42);", false,
         "no matching function for call to", "hm::SceneManager::gotoScene("},
        {"the hand-over read from outside its scene", "(void)params.get<library::FileListHandover>();", false,
         "is private within this context", "get"},
        {"a value put under a string key", "(void)SceneParams().set(\"mode\", 1);", false,
         "has no member named", "set"},
    };
    // The process id keeps test programs running at the same time out of each other's probes.
    const fs::path dir = fs::temp_directory_path() / ("hm_handover_probe_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string library = HARMOLIN_SOURCE_DIR "/src/library/file_list_scene.cpp";
    CompileCommand command;
    for (const CompileCommand& c : compileCommands())
        if (c.file == library) command = c;
    // Without a command each probe would come back with code -1, which the refusal cases would
    // take for a failed compile.
    ASSERT_FALSE(command.command.empty()) << "no compile command for " << library;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ran r = checkWithCommandOf(command, (dir / ("probe" + std::to_string(n++) + ".cpp")).string(),
                                         head + c.body + "\n}\n");
        if (c.compiles) {
            EXPECT_EQ(r.code, 0) << r.out;
        } else {
            EXPECT_NE(r.code, 0) << "compiled";
            // A code other than 0 could also mean a missing header, so the message has to match as
            // well. The second text is searched from where the first was found: for the wrong
            // hand-over, "no matching function for call to" and then
            // "hm::SceneManager::showOverlay(". If the first is absent, both checks fail.
            const auto at = r.out.find(c.refusal);
            EXPECT_NE(at, std::string::npos) << r.out;
            EXPECT_NE(r.out.find(c.about, at), std::string::npos) << r.out;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace hm::fence
