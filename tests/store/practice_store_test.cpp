// The practice store on SQLite: results survive a restart and a kill, come back as kept and in
// order, a damaged file is moved aside and a fresh store goes on, a file that cannot be written
// keeps this run's results in memory, and the read-only reader (the command line's) writes
// nothing.
#include "platform/store/practice_sqlite.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace hm;
using practice::CardResult;
using practice::StoreTrouble;
using practice::Verdict;

namespace {

// Gives each test its own folder, named from the process id and the test's name, so that runs side
// by side do not share files. The members are public because the damage functions in a test below
// reach them through a PracticeStoreTest reference, which protected access would not allow.
class PracticeStoreTest : public ::testing::Test {
public:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hm_practice_store_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / SqlitePracticeStore::kFileName).string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir);
    }
    std::vector<std::string> movedAside() {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("practice.sqlite3.corrupt-", 0) == 0 &&
                e.path().extension() != ".sqlite3-wal")
                out.push_back(e.path().string());
        return out;
    }
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    fs::path dir;
    std::string path;
};

// Builds one whole result; bar is computed from the key, type and disposition so that it fits
// them. A missed card gets no reaction time or notes, and for the others the negative time checks
// that the sign survives.
CardResult result(int64_t at, Verdict v, int key = 0) {
    CardResult r;
    r.atMs = at;
    r.day = "2024-05-17";
    r.instrument = 3;
    r.key = key;
    r.type = {4, 5};
    r.disposition = 2;
    r.bar = practice::rootBarFor(key, {4, 5}, 2);
    r.input = practice::DrillInput::Midi;
    r.tempo = 84;
    r.rule = practice::Rule::AnyVoicing;
    r.verdict = v;
    if (v != Verdict::Missed) {
        r.reactionMs = -37;
        r.played = {60, 63, 67, 70};
    }
    return r;
}

TEST_F(PracticeStoreTest, ResultsComeBackAsKeptInOrderAfterARestart) {
    // Kept out of time order, with two results at 2000, to tell sorting by time from the order of
    // arrival.
    const std::vector<CardResult> kept = {result(3000, Verdict::Wrong, 5), result(1000, Verdict::Right),
                                          result(2000, Verdict::Missed, 11), result(2000, Verdict::Late, 7)};
    {
        SqlitePracticeStore store(path);
        EXPECT_FALSE(fs::exists(path)) << "nothing is opened before the first use";
        for (const CardResult& r : kept) EXPECT_TRUE(store.add(r));
        EXPECT_EQ(store.trouble().kind, StoreTrouble::Kind::None);
        EXPECT_TRUE(store.persistent());
    }
    SqlitePracticeStore again(path);
    const std::vector<CardResult> back = again.since(0);
    ASSERT_EQ(back.size(), 4u);
    // By time, and in the order kept within a moment.
    EXPECT_EQ(back[0], kept[1]);
    EXPECT_EQ(back[1], kept[2]);
    EXPECT_EQ(back[2], kept[3]);
    EXPECT_EQ(back[3], kept[0]);
    // The start is inclusive: from 2000 the two at 2000 and the one at 3000 count, and from 3001
    // none do.
    EXPECT_EQ(again.since(2000).size(), 3u);
    EXPECT_EQ(again.since(3001).size(), 0u);
}

TEST_F(PracticeStoreTest, AResultKeptJustBeforeAKillIsThere) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child makes no checks of its own, since a failure recorded there would be lost with the
    // process; the parent judges by what is in the file.
    if (child == 0) {
        SqlitePracticeStore store(path);
        for (int i = 0; i < 20; ++i) store.add(result(i, Verdict::Right, i % 12));
        raise(SIGKILL);  // no destructor, no close, no checkpoint
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    SqlitePracticeStore store(path);
    const auto back = store.since(0);
    ASSERT_EQ(back.size(), 20u);
    EXPECT_EQ(back.back().atMs, 19);
}

TEST_F(PracticeStoreTest, ADamagedFileIsMovedAsideAndAFreshStoreGoesOn) {
    struct Case {
        const char* name;
        std::function<void(PracticeStoreTest&)> damage;
    } cases[] = {
        {"garbage",
         [](PracticeStoreTest& t) {
             std::string junk(5000, '\0');
             // The same bytes on each run: 0, 138, 25 and so on, since 7919 % 251 = 138. They do
             // not start with the text that opens an SQLite file.
             for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
             std::ofstream(t.path, std::ios::binary) << junk;
         }},
        {"another program's database", [](PracticeStoreTest& t) { t.exec("CREATE TABLE cards (x TEXT)"); }},
        {"the preferences' store", [](PracticeStoreTest& t) {
             // A readable SQLite file with a version number, but with a prefs table and no cards:
             // being a database is not enough to be taken as the practice store.
             t.exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
                    "PRAGMA user_version = 1");
         }},
        {"a page overwritten",
         [](PracticeStoreTest& t) {
             {
                 // The inner block closes the store before its file is overwritten, and 400
                 // results make the file long enough for the overwrite to land on stored pages.
                 SqlitePracticeStore s(t.path);
                 for (int i = 0; i < 400; ++i) s.add(result(i, Verdict::Right));
             }
             std::fstream f(t.path, std::ios::in | std::ios::out | std::ios::binary);
             // The overwrite covers bytes 4196 to 10195 and leaves the first 4096, with the SQLite
             // header, as they were, so the file still looks like a database from its start.
             f.seekp(4096 + 100);
             const std::string junk(6000, '\x5a');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest calls these once per test, so they are called by hand to give each case an empty
        // folder; otherwise files moved aside in earlier cases would be counted too.
        TearDown();
        SetUp();
        c.damage(*this);
        SqlitePracticeStore store(path);
        const StoreTrouble t = store.trouble();
        EXPECT_EQ(t.kind, StoreTrouble::Kind::MovedAside);
        EXPECT_FALSE(t.why.empty());
        ASSERT_EQ(movedAside(), std::vector<std::string>{t.path});
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.since(0).empty());
        EXPECT_TRUE(store.add(result(5, Verdict::Late)));
        // A second opening while the first is still in use shows that the result is in the new
        // file, and that this file is not itself taken as damaged.
        SqlitePracticeStore again(path);
        EXPECT_EQ(again.since(0).size(), 1u);
        EXPECT_EQ(again.trouble().kind, StoreTrouble::Kind::None);
        EXPECT_EQ(movedAside().size(), 1u);
    }
}

// Another program holds the file locked: what it holds is read and used, this run's results
// last until the app quits, and the file is neither moved aside nor changed.
TEST_F(PracticeStoreTest, AFileLockedByAnotherProgramKeepsThisRunsResultsInMemory) {
    {
        SqlitePracticeStore first(path);
        first.add(result(1, Verdict::Right));
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // In write-ahead-log mode BEGIN EXCLUSIVE alone still lets others read, so the exclusive
    // locking mode is set too. That lock lasts until the connection closes, not just to the
    // COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        SqlitePracticeStore store(path);
        EXPECT_EQ(store.trouble().kind, StoreTrouble::Kind::NotKept);
        EXPECT_FALSE(store.persistent());
        // false means not on the disk; the result still counts in since() for this run.
        EXPECT_FALSE(store.add(result(2, Verdict::Wrong)));
        EXPECT_EQ(store.since(0).size(), 2u) << "what was kept before, and this run's";
    }
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(movedAside().empty());
    SqlitePracticeStore after(path);
    EXPECT_TRUE(after.persistent());
    EXPECT_EQ(after.since(0).size(), 1u);
}

// The disk takes no more writes after the store opened: the results kept stay in use, with
// the one the disk refused.
TEST_F(PracticeStoreTest, AResultTheDiskRefusesIsKeptForTheRun) {
    SqlitePracticeStore store(path);
    ASSERT_TRUE(store.add(result(1, Verdict::Right)));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Takes the write lock and holds it, so the store's own writes fail while the file stays
    // readable.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store.add(result(2, Verdict::Late)));
    EXPECT_EQ(store.trouble().kind, StoreTrouble::Kind::NotKept);
    EXPECT_FALSE(store.add(result(3, Verdict::Right)));
    EXPECT_EQ(store.since(0).size(), 3u);
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(PracticeStoreTest, AFolderThatCannotBeMadeKeepsResultsInMemory) {
    // A regular file sits where a folder is needed. This stops root as well, which a lack of write
    // permission would not.
    std::ofstream(dir / "blocker") << "x";
    SqlitePracticeStore store((dir / "blocker" / SqlitePracticeStore::kFileName).string());
    EXPECT_EQ(store.trouble().kind, StoreTrouble::Kind::NotKept);
    EXPECT_FALSE(store.add(result(1, Verdict::Right)));
    EXPECT_EQ(store.since(0).size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(dir / "blocker"));
}

TEST_F(PracticeStoreTest, RowsDamagedInTheTableAreLeftOutAndTextIsDataNotSql) {
    CardResult quoted = result(1, Verdict::Right);
    {
        SqlitePracticeStore store(path);
        store.add(quoted);
        store.add(result(2, Verdict::Right));
    }
    // Each of the first five rows has one bad column and the sixth is whole, so each check on a
    // row is tested by itself.
    exec("INSERT INTO cards (at, day, instrument, key, family, type, disposition, bar, input, tempo, rule, verdict, "
         "reaction_ms, played) VALUES "
         "(3, '2024-05-17', 9, 0, 4, 5, 2, 8, 2, 84, 2, 'right', 1, ''),"          // no such instrument
         "(4, '2024-05-17', 1, 0, 4, 5, 2, 8, 2, 84, 2, 'splendid', 1, ''),"       // no such verdict
         "(5, 'Tuesday', 1, 0, 4, 5, 2, 8, 2, 84, 2, 'right', 1, ''),"             // no date
         "(6, '2024-05-17', 1, 0, 4, 5, 2, 8, 2, 84, 2, 'right', 'soon', ''),"     // no time
         "(7, '2024-05-17', 1, 0, 4, 5, 2, 8, 2, 84, 2, 'right', 1, '60 x 64'),"  // no notes
         "(8, '2024-05-17', 1, 0, 4, 5, 2, 8, 2, 84, 2, 'right', 1, '60 64')");    // whole
    // The doubled quote is how SQL writes one quote inside a text, so the stored day holds the
    // rest as plain characters. It is no date, and row 2 is left out.
    exec("UPDATE cards SET day = '2024-05-17''); DROP TABLE cards; --' WHERE at = 2");
    SqlitePracticeStore store(path);
    // Bad rows are skipped one by one, and the file as a whole does not count as damaged. Of the
    // times 1 to 8, only 1 and 8 come back.
    EXPECT_EQ(store.trouble().kind, StoreTrouble::Kind::None);
    const auto back = store.since(0);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], quoted);
    EXPECT_EQ(back[1].atMs, 8);
    EXPECT_EQ(back[1].played, (std::vector<int>{60, 64}));
}

TEST_F(PracticeStoreTest, TheReadOnlyReaderReadsWithoutWriting) {
    std::string why;
    // A missing file gives an empty list; nullopt is for a file that cannot be read, with the
    // reason in why.
    auto none = readPracticeFile(path, why);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(fs::exists(path)) << "a missing store is not made";
    {
        SqlitePracticeStore store(path);
        store.add(result(1, Verdict::Right));
        store.add(result(2, Verdict::Missed));
    }
    // Taken after the block above has closed the store, as closing can itself write to the file.
    const auto before = fs::last_write_time(path);
    const auto rows = readPracticeFile(path, why);
    ASSERT_TRUE(rows.has_value()) << why;
    EXPECT_EQ(rows->size(), 2u);
    EXPECT_EQ(fs::last_write_time(path), before);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a database at all, just words";
    EXPECT_FALSE(readPracticeFile(path, why).has_value());
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(movedAside().empty()) << "the reader moves nothing";
}

}  // namespace
