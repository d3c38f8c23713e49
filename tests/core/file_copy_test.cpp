/*
 * Checks finding, copying, reading and replacing files, each test on its own temporary resource
 * and documents folders. A test puts files in place, calls the function and then compares both the
 * result and what is left on disk, since a refused or failed call must change nothing and leave no
 * temporary behind. Copy results are told apart by cause: a bad or missing source, a target that
 * exists, or a write that failed. The last tests cover the temporaries themselves, which carry the
 * writer's process id in their names.
 */
#include "core/file_copy.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fakes/temp_folder.h"

namespace fs = std::filesystem;
using namespace hm;

namespace {

// GoogleTest builds a new fixture for each test, so no test sees the files of another.
class UtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dirs.root.path;
        // A copy, so a test can point documentsDir elsewhere without touching the folders that
        // dirs holds.
        folders = dirs.folders;
    }

    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next call reads it. It does not create folders, and it replaces a file that
    // is already there.
    void put(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A missing file reads as "<missing>", which keeps it apart from an empty one in a comparison.
    std::string get(const fs::path& p) { return readWholeFile(p.string()).value_or("<missing>"); }
    // Nothing but the listed names in the documents folder (no temporary left behind).
    std::vector<std::string> docNames() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(root / "docs")) names.push_back(e.path().filename().string());
        // The directory iterator gives names in no fixed order. Sub-folders and hidden names are
        // in the list too.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempAppFolders dirs;
    fs::path root;
    Folders folders;
};

TEST_F(UtilsTest, DoesFileExistResolvesSubFoldersAndRefusesDirectories) {
    put(root / "res" / "midi" / "a.mid", "MThd");
    EXPECT_TRUE(doesFileExist(folders, "midi/a.mid", Folder::Resource));
    // The file exists only under the resource folder, so the same name must not be found through
    // the other one.
    EXPECT_FALSE(doesFileExist(folders, "midi/a.mid", Folder::Documents));
    EXPECT_FALSE(doesFileExist(folders, "midi/b.mid", Folder::Resource));
    EXPECT_FALSE(doesFileExist(folders, "midi", Folder::Resource));  // a folder is not a file
}

TEST_F(UtilsTest, NamesThatLeaveTheirFolderAreRefused) {
    // The file really exists one level above docs, so "../secret.txt" is refused for its form and
    // not because nothing is there.
    put(root / "secret.txt", "x");
    put(root / "docs" / "ok.mid", "x");
    for (const char* name : {"../secret.txt", "/etc/passwd", "midi/../../secret.txt", "", ".",
                             "a//b", "..\\secret.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(doesFileExist(folders, name, Folder::Documents));
        // The source is good and overwriting is allowed, so Failed can only come from the target's
        // name. The same name as a source gives NoSource instead.
        EXPECT_EQ(copyFile(folders, "ok.mid", Folder::Documents, name, Folder::Documents, true),
                  CopyResult::Failed);
        EXPECT_EQ(copyFile(folders, name, Folder::Documents, "out.mid", Folder::Documents, true),
                  CopyResult::NoSource);
    }
    EXPECT_EQ(get(root / "secret.txt"), "x");
    EXPECT_EQ(docNames(), std::vector<std::string>{"ok.mid"});
}

TEST_F(UtilsTest, CopiesFromResourceSubFolderToDocuments) {
    // The length is given because the text holds zero bytes; without it the string would end after
    // "MThd". Four letters, three zeros and four more bytes make 11.
    std::string bytes("MThd\0\0\0\x06\r\n\x1a", 11);  // binary, no text conversion
    put(root / "res" / "midi" / "Cycle of V.mid", bytes);
    EXPECT_EQ(copyFile(folders, "midi/Cycle of V.mid", Folder::Resource, "Cycle of V.mid",
                       Folder::Documents, false),
              CopyResult::Copied);
    EXPECT_EQ(get(root / "docs" / "Cycle of V.mid"), bytes);
    EXPECT_EQ(docNames(), std::vector<std::string>{"Cycle of V.mid"});
}

TEST_F(UtilsTest, ExistingDestinationIsLeftUntouchedWithoutOverwrite) {
    put(root / "res" / "demo.mid", "factory");
    put(root / "docs" / "demo.mid", "the player's own version");
    EXPECT_EQ(copyFile(folders, "demo.mid", Folder::Resource, "demo.mid", Folder::Documents, false),
              CopyResult::Exists);
    EXPECT_EQ(get(root / "docs" / "demo.mid"), "the player's own version");

    // The same call with overwrite set: only that flag decides between Exists and Copied.
    EXPECT_EQ(copyFile(folders, "demo.mid", Folder::Resource, "demo.mid", Folder::Documents, true),
              CopyResult::Copied);
    EXPECT_EQ(get(root / "docs" / "demo.mid"), "factory");
}

TEST_F(UtilsTest, MissingSourceCreatesNothingEvenWithOverwrite) {
    // The missing source is reported whatever the flag says, and no empty target appears.
    for (bool overwrite : {false, true}) {
        EXPECT_EQ(copyFile(folders, "midi/none.mid", Folder::Resource, "none.mid", Folder::Documents,
                           overwrite),
                  CopyResult::NoSource);
    }
    EXPECT_TRUE(docNames().empty());
}

TEST_F(UtilsTest, EmptySourceGivesEmptyDestination) {
    // An empty file is a source like any other, not a missing one.
    put(root / "res" / "empty.mid", "");
    EXPECT_EQ(copyFile(folders, "empty.mid", Folder::Resource, "empty.mid", Folder::Documents, false),
              CopyResult::Copied);
    ASSERT_TRUE(fs::exists(root / "docs" / "empty.mid"));
    EXPECT_EQ(fs::file_size(root / "docs" / "empty.mid"), 0u);
}

TEST_F(UtilsTest, FailedWriteGivesFailedAndKeepsTarget) {
    put(root / "res" / "a.mid", "new");
    // The destination is a folder: the rename over it fails and the folder is untouched.
    fs::create_directories(root / "docs" / "taken.mid");
    EXPECT_EQ(copyFile(folders, "a.mid", Folder::Resource, "taken.mid", Folder::Documents, true),
              CopyResult::Failed);
    EXPECT_TRUE(fs::is_directory(root / "docs" / "taken.mid"));
    // The temporary of the failed copy is gone as well.
    EXPECT_EQ(docNames(), std::vector<std::string>{"taken.mid"});

    // A documents folder that cannot be created (a file stands in its way).
    put(root / "blocker", "x");
    // A folder cannot be made below a regular file, so creating the documents folder fails before
    // there is anything to write to.
    folders.documentsDir = (root / "blocker" / "docs").string();
    EXPECT_EQ(copyFile(folders, "a.mid", Folder::Resource, "a.mid", Folder::Documents, true),
              CopyResult::Failed);
}

TEST_F(UtilsTest, CopyIntoMissingSubFolderCreatesIt) {
    put(root / "res" / "a.mid", "abc");
    EXPECT_EQ(copyFile(folders, "a.mid", Folder::Resource, "midi/a.mid", Folder::Documents, false),
              CopyResult::Copied);
    EXPECT_EQ(get(root / "docs" / "midi" / "a.mid"), "abc");
}

TEST_F(UtilsTest, WriteFileAtomicallyReplacesWholeContent) {
    fs::path p = root / "docs" / "x.mid";
    ASSERT_TRUE(writeFileAtomically(p.string(), std::string(100000, 'a')));
    // Short after long: writing over the old bytes in place would leave most of the 100000 letters
    // behind.
    ASSERT_TRUE(writeFileAtomically(p.string(), "short"));
    EXPECT_EQ(get(p), "short");
    EXPECT_EQ(docNames(), std::vector<std::string>{"x.mid"});
    // Unlike copyFile, this does not create a missing folder; it fails and leaves the folder
    // missing.
    EXPECT_FALSE(writeFileAtomically((root / "nofolder" / "x.mid").string(), "a"));
    EXPECT_FALSE(fs::exists(root / "nofolder"));
}

TEST_F(UtilsTest, ReadWholeFileOfMissingOrFolderIsAbsent) {
    EXPECT_FALSE(readWholeFile((root / "docs" / "nothing").string()).has_value());
    EXPECT_FALSE(readWholeFile((root / "docs").string()).has_value());
    put(root / "docs" / "e", "");
    // An empty file gives a value that is an empty string, while a missing file or a folder gives
    // no value.
    EXPECT_EQ(readWholeFile((root / "docs" / "e").string()), std::string());
}

// A process killed while writing leaves its temporary behind; the next start removes it, but
// never the temporary of a writer that still runs, nor any other file.
TEST_F(UtilsTest, StaleTemporariesOfDeadWritersAreRemoved) {
    // The child ends at once through _exit, without running the test program's own cleanup.
    // waitpid then reaps it; until that is done its process id would still be in use.
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string deadOne = ".Take1.mid.tmp-" + std::to_string(dead) + "-00010002.mid";
    const std::string liveOne = ".Take2.mid.tmp-1-00010002.mid";  // pid 1 always runs
    const std::string mine = ".Take3.mid.tmp-" + std::to_string(getpid()) + "-00010002.mid";
    for (const auto& n : {deadOne, liveOne, mine, std::string("Take1.mid"), std::string(".hidden")})
        put(root / "docs" / n, "x");
    EXPECT_TRUE(isTempFileName(deadOne));
    EXPECT_FALSE(isTempFileName("Take1.mid"));
    // The two are deadOne and mine: a name with the caller's own process id counts as stale too.
    // The call therefore belongs before the process starts any write of its own in that folder.
    EXPECT_EQ(removeStaleTempFiles((root / "docs").string()), 2);
    EXPECT_EQ(docNames(), (std::vector<std::string>{".Take2.mid.tmp-1-00010002.mid", ".hidden", "Take1.mid"}));
    // A write in progress is named so that this would find it.
    AtomicFile f((root / "docs" / "Take9.mid").string());
    EXPECT_TRUE(isTempFileName(fs::path(f.tempPath()).filename().string()));
}

TEST_F(UtilsTest, AReplacedFileKeepsItsPermissions) {
    fs::path p = root / "docs" / "x.mid";
    put(p, "old");
    // Read and write for the owner alone is narrower than what a new file usually gets, so a
    // replacement that did not take over the old permissions would show.
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeFileAtomically(p.string(), "new"));
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
