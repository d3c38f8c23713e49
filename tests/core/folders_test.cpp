// Where the programs find their resource folder: named by the environment, installed beside
// the program under any prefix, or the build's own folder for a program of the build tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/folders.h"
#include "fakes/temp_folder.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// One row of the table: the surroundings of a program and the folder it should find. Paths are
// relative because the root is a new temporary folder for each case.
struct LookupCase {
    const char* what;
    const char* environment;  // nullptr: not set
    const char* executable;   // under the case's root; nullptr: not known
    const char* madeFolders;  // made under the root, separated by ';'
    const char* expected;     // under the root ("=ENV" for the environment's value)
};

class ResourceLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ResourceLookupTest, FindsTheFolderItShould) {
    const LookupCase& c = GetParam();
    test::TempFolder root("harmolin-lookup-");
    const std::string base = root.path;
    std::string made = c.madeFolders;
    // Splits the list at the semicolons. For "usr/bin;usr/share/harmolin" the first part is 0 to 7
    // and the next starts at 8; the last part ends at the length, 26, and from becomes 27, which
    // ends the loop.
    for (size_t from = 0; from < made.size();) {
        size_t to = made.find(';', from);
        if (to == std::string::npos) to = made.size();
        fs::create_directories(base + "/" + made.substr(from, to - from));
        from = to + 1;
    }
    ResourceLookup where;
    // A null entry leaves the field as it was made, while an empty string is handed over, since
    // one case is about just that.
    if (c.environment) where.environment = c.environment;
    if (c.executable) where.executable = base + "/" + c.executable;
    where.installedRelative = "../share/harmolin";
    where.buildTree = base + "/build";
    where.buildResources = base + "/build/resources";
    // The environment's value is expected as it stands, without the root before it. Only the
    // chosen branch is evaluated, so a null environment is never made into a string unless a row
    // says "=ENV".
    const std::string expected = std::string(c.expected) == "=ENV" ? std::string(c.environment) : base + "/" + c.expected;
    // The installed place is counted from the program's folder: usr/bin with ../share/harmolin
    // gives usr/share/harmolin. The strings are compared, so the result must come without the
    // "..".
    EXPECT_EQ(findResourceDir(where), expected) << c.what;
}

// Together the rows fix the order: a non-empty environment value, then an installed folder that
// exists, then the build's folder for a program inside the build tree or of unknown place. Any
// other program gets the installed place even when it is missing. Test names are made from the
// index because GoogleTest does not allow spaces or punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceLookupTest,
    ::testing::Values(
        LookupCase{"installed under /usr", nullptr, "usr/bin/harmolin", "usr/bin;usr/share/harmolin;build/resources",
                   "usr/share/harmolin"},
        LookupCase{"installed under another prefix", nullptr, "opt/h/bin/harmolin-cli", "opt/h/bin;opt/h/share/harmolin",
                   "opt/h/share/harmolin"},
        LookupCase{"the build tree", nullptr, "build/src/app/harmolin", "build/src/app;build/resources",
                   "build/resources"},
        LookupCase{"an install staged inside the build tree reads the staged folder", nullptr,
                   "build/stage/usr/bin/harmolin", "build/stage/usr/bin;build/stage/usr/share/harmolin;build/resources",
                   "build/stage/usr/share/harmolin"},
        LookupCase{"installed with its folder missing: the place it looked, not the build's", nullptr,
                   "usr/bin/harmolin", "usr/bin;build/resources", "usr/share/harmolin"},
        LookupCase{"the environment wins over an installed folder", "/somewhere/else", "usr/bin/harmolin",
                   "usr/bin;usr/share/harmolin", "=ENV"},
        LookupCase{"the environment wins in the build tree", "/mine", "build/src/app/harmolin", "build/resources",
                   "=ENV"},
        LookupCase{"an empty environment value is not set", "", "usr/bin/harmolin", "usr/share/harmolin",
                   "usr/share/harmolin"},
        LookupCase{"a program of unknown place reads the build's folder", nullptr, nullptr, "build/resources",
                   "build/resources"},
        LookupCase{"a folder beside the build tree whose name starts like it is outside it", nullptr,
                   "build-other/bin/harmolin", "build-other/bin;build/resources", "build-other/share/harmolin"}),
    [](const ::testing::TestParamInfo<LookupCase>& i) { return "Case" + std::to_string(i.index); });

// The two spellings of the build folder share no beginning below the root, so comparing the texts
// would put the program outside the tree; the link has to be resolved first. The answer still
// keeps the configured spelling.
TEST(ResourceLookup, TheBuildTreeIsKnownThroughALinkToIt) {
    test::TempFolder root("harmolin-lookup-");
    fs::create_directories(root.path + "/real/build/src/app");
    fs::create_directories(root.path + "/real/build/resources");
    fs::create_directory_symlink(root.path + "/real", root.path + "/link");
    ResourceLookup where;
    where.executable = root.path + "/real/build/src/app/harmolin";  // as the system resolves it
    where.installedRelative = "../share/harmolin";
    where.buildTree = root.path + "/link/build";  // as the build was configured
    where.buildResources = root.path + "/link/build/resources";
    EXPECT_EQ(findResourceDir(where), where.buildResources);
}

// This test program lives in the build tree: with no environment it reads the build's folder,
// and with one it reads that.
TEST(ResourceLookup, TheRunningProgramOfTheBuildTree) {
    const std::string self = executablePath();
    // The name of the test program is part of the check, so renaming its build target breaks this
    // line.
    EXPECT_EQ(fs::path(self).filename(), "core_tests");
    EXPECT_TRUE(fs::exists(self));

    // Holds its own copy, because the pointer from getenv may no longer be valid after the
    // variable is changed.
    std::optional<std::string> saved;
    if (const char* v = std::getenv("HARMOLIN_RESOURCES")) saved = v;
    unsetenv("HARMOLIN_RESOURCES");
    // In quotes the name is the environment variable; without them it is the path compiled into
    // the program.
    EXPECT_EQ(fs::path(defaultResourceDir()), fs::path(HARMOLIN_RESOURCES));
    setenv("HARMOLIN_RESOURCES", "/tmp/harmolin-own-recordings", 1);
    // The value is given back unchanged, though this test does not create such a folder.
    EXPECT_EQ(defaultResourceDir(), "/tmp/harmolin-own-recordings");
    // Puts the variable back for the tests that run later in this process. The checks above are
    // EXPECT and not ASSERT, so a failed one does not return before this point.
    if (saved)
        setenv("HARMOLIN_RESOURCES", saved->c_str(), 1);
    else
        unsetenv("HARMOLIN_RESOURCES");
}

}  // namespace
}  // namespace hm
