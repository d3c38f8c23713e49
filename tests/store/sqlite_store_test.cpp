#include "platform/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/log.h"
#include "state/settings.h"
#include "text/translations.h"

namespace fs = std::filesystem;
using namespace hm;

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // What the store tells the player, in English words.
        setPlayerTexts(textsIn("en"));
        dir = fs::temp_directory_path() /
              ("hm_store_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / SqliteStore::kFileName).string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Lists the damaged databases the store has set aside. The rfind call with position 0 is a
    // starts-with test. Directory order is unspecified, so callers rely on the count, or on the
    // one entry when there is exactly one.
    std::vector<std::string> movedAsideFiles() {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("preferences.sqlite3.corrupt-", 0) == 0)
                out.push_back(e.path().string());
        return out;
    }
    // Writes a raw value text under key, behind the store's back.
    void putRaw(const std::string& key, const std::string& text) {
        // The INSERT needs the prefs table to exist, so a store must have been opened on this path
        // before. An ASSERT here leaves just this helper, and the calling test goes on.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES (?1, ?2)", -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        // EXPECT rather than ASSERT, so that the statement is finalized and the connection closed
        // even when the insert fails; a connection left open could keep the file locked for the
        // store opened next.
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    fs::path dir;
    std::string path;
};

// Equality that also tells 1 from 1.0 (Value's == already does) and NaN from NaN.
void expectSame(const Value& a, const Value& b) {
    ASSERT_EQ(a.kind(), b.kind()) << a.debugString() << " vs " << b.debugString();
    // NaN never equals itself, so it has to be settled before the == further down.
    if (a.isReal() && std::isnan(a.asReal())) {
        EXPECT_TRUE(std::isnan(b.asReal()));
        return;
    }
    // -0.0 == 0.0 holds, so a lost sign would pass the plain comparison; only signbit shows it.
    if (a.isReal()) {
        EXPECT_EQ(std::signbit(a.asReal()), std::signbit(b.asReal()));
    }
    // Lists are walked element by element so that the NaN and sign rules also reach reals nested
    // at any depth.
    if (!a.isList()) {
        EXPECT_EQ(a, b);
        return;
    }
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) expectSame(a[i], b[i]);
}

// One value for each kind plus the pairs that are easily confused: 1 with 1.0, 0 with false, the
// number 1 with the text "1", and nil with empty text or an empty list. Built once, so the
// returned reference stays valid for the whole run.
const std::vector<std::pair<std::string, Value>>& kindCases() {
    static const std::vector<std::pair<std::string, Value>> cases = {
        {"int", Value(1)},
        {"real_whole", Value(1.0)},
        {"real", Value(0.1)},
        {"neg_zero", Value(-0.0)},
        {"nan", Value(std::numeric_limits<double>::quiet_NaN())},
        {"inf", Value(-std::numeric_limits<double>::infinity())},
        {"int_max", Value(std::numeric_limits<int64_t>::max())},
        {"int_min", Value(std::numeric_limits<int64_t>::min())},
        {"flag_true", Value(true)},
        {"flag_false", Value(false)},
        {"zero_not_false", Value(0)},
        {"text", Value("User_1 \"quoted\" \xc3\xa8 \n")},
        {"text_number", Value("1")},
        {"empty_text", Value("")},
        {"nil", Value()},
        {"empty_list", Value::list()},
        {"preset_list", Value::list({Value::list({"User_1", Value::list({4, Value::list({2, 7, -7, 7}),
                                                                         Value::list({-9, 7, 5, 7})})})})},
        {"mixed", Value::list({1, 1.0, true, "x", Value::list({Value::list({2.5})})})},
    };
    return cases;
}

TEST_F(StoreTest, EveryKindRoundTripsAcrossReopening) {
    {
        // The inner block destroys this store before the second one opens, so the later reads must
        // come from the file and not from anything held in memory.
        SqliteStore store(path);
        EXPECT_TRUE(store.persistent());
        for (auto& [key, v] : kindCases()) {
            store.save(key, v);
            SCOPED_TRACE(key);
            auto back = store.read(key);
            ASSERT_TRUE(back);
            expectSame(v, *back);
        }
    }
    SqliteStore again(path);
    // Opening a healthy file must not be mistaken for finding a damaged one.
    EXPECT_TRUE(movedAsideFiles().empty());
    for (auto& [key, v] : kindCases()) {
        SCOPED_TRACE(key);
        auto back = again.read(key);
        ASSERT_TRUE(back);
        expectSame(v, *back);
    }
    EXPECT_FALSE(again.read("never_saved"));
}

TEST_F(StoreTest, SaveReplacesTheKindToo) {
    SqliteStore store(path);
    store.save("isHold", Value(1));
    // An integer gives way to a flag under the same key. The kind is checked as well as the value,
    // since a row that kept its old kind would come back as the number 0.
    store.save("isHold", Value(false));
    ASSERT_TRUE(store.read("isHold"));
    EXPECT_TRUE(store.read("isHold")->isBool());
    EXPECT_FALSE(store.read("isHold")->asBool());
}

TEST_F(StoreTest, KeysWithQuotesAreDataNotSql) {
    SqliteStore store(path);
    // Pasted into a quoted SQL string, this key would close the string and the bracket and then
    // drop the table. Reading both keys back shows that it was bound as data and that the table is
    // still there.
    std::string key = "x'); DROP TABLE prefs; --";
    store.save(key, Value(5));
    store.save("other", Value(6));
    EXPECT_EQ(store.read(key), Value(5));
    EXPECT_EQ(store.read("other"), Value(6));
}

TEST_F(StoreTest, SaveJustBeforeAKillIsKept) {
    // The child opens its own store after the fork, because an SQLite connection must not be
    // carried across one. SIGKILL cannot be caught, so the value survives only if save had handed
    // it to the system before returning.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqliteStore store(path);
        store.save("bpm", Value(97));
        raise(SIGKILL);  // no destructor, no close
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Confirms that the child died by the signal; had it reached _exit, the test would prove
    // nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    SqliteStore store(path);
    EXPECT_EQ(store.read("bpm"), Value(97));
}

// Saves in a batch are read back at once and reach the disk together when it ends: a process
// killed inside the batch leaves none of them, one killed after it leaves all.
TEST_F(StoreTest, ABatchIsKeptWholeOrNotAtAll) {
    for (bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "killed after the batch" : "killed inside the batch");
        fs::remove_all(dir);
        fs::create_directories(dir);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SqliteStore store(path);
            store.save("bpm", Value(90));
            store.beginBatch();
            store.save("bpm", Value(97));
            store.save("timeSign", Value(8));
            store.beginBatch();  // nested: the outer one decides
            store.save("isHold", Value(1));
            store.endBatch();
            if (store.read("bpm") != Value(97) || store.read("isHold") != Value(1)) _exit(3);
            if (ended) store.endBatch();
            raise(SIGKILL);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the batch's saves read back";
        SqliteStore store(path);
        EXPECT_EQ(store.read("bpm"), Value(ended ? 97 : 90));
        EXPECT_EQ(store.read("timeSign").has_value(), ended);
        EXPECT_EQ(store.read("isHold").has_value(), ended);
    }
}

// A batch the disk refuses (another program holds the write lock) is kept as a refused change
// is: the stored settings and every save of the batch stay in use, the player is told once, and
// the next change the disk takes writes them all.
TEST_F(StoreTest, ABatchTheDiskRefusesIsKeptAndWrittenLater) {
    SqliteStore store(path);
    store.save("bpm", Value(97));
    store.save("timeSign", Value(8));
    takePlayerMessages();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        StoreBatch batch(store);
        store.save("bpm", Value(150));
        store.save("isHold", Value(1));
    }
    EXPECT_TRUE(store.readOnly());
    EXPECT_EQ(store.read("bpm"), Value(150));
    EXPECT_EQ(store.read("isHold"), Value(1));
    EXPECT_EQ(store.read("timeSign"), Value(8));
    EXPECT_EQ(takePlayerMessages().size(), 1u);
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store.save("playClick", Value(true));
    EXPECT_FALSE(store.readOnly());
    SqliteStore again(path);
    EXPECT_EQ(again.read("bpm"), Value(150));
    EXPECT_EQ(again.read("isHold"), Value(1));
    EXPECT_EQ(again.read("playClick"), Value(true));
}

TEST_F(StoreTest, GarbageFileIsMovedAsideAndStoreWorks) {
    std::string garbage(5000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) % 251);
    std::ofstream(path, std::ios::binary) << garbage;

    SqliteStore store(path);
    EXPECT_TRUE(store.persistent());
    auto moved = movedAsideFiles();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(store.movedAsidePath(), moved[0]);
    // The damaged file is kept byte for byte, for whoever wants to look at it.
    std::ifstream in(moved[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);

    EXPECT_FALSE(store.read("bpm"));
    EXPECT_EQ(readWhole(store, "bpm"), 120);
    SqliteStore again(path);
    EXPECT_EQ(again.read("bpm"), Value(120));
    EXPECT_EQ(movedAsideFiles().size(), 1u);
}

TEST_F(StoreTest, DatabaseOfAnotherShapeIsMovedAside) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // This is a valid SQLite file with a table of the right name, so the store has to look at the
    // columns to see that it is not its own.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (k INTEGER, v BLOB)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    SqliteStore store(path);
    EXPECT_EQ(movedAsideFiles().size(), 1u);
    store.save("timeSign", Value(4));
    EXPECT_EQ(store.read("timeSign"), Value(4));
}

TEST_F(StoreTest, TruncatedDatabaseIsMovedAside) {
    {
        SqliteStore store(path);
        // 400 values of 200 characters make at least 80,000 bytes, so the junk written below lands
        // well inside the file instead of lengthening it.
        for (int i = 0; i < 400; ++i) store.save("key" + std::to_string(i), Value(std::string(200, 'x')));
    }
    ASSERT_GT(fs::file_size(path), 8192u);
    // Damage the middle of the file: pages of the table are overwritten.
    {
        // Opening for both in and out keeps the contents; out alone would empty the file.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // The junk covers bytes 4196 to 10195. The 100-byte header at the start stays whole, so
        // the file still looks like a database and the damage has to be found further in.
        f.seekp(4096 + 100);
        std::string junk(6000, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    SqliteStore store(path);
    EXPECT_EQ(movedAsideFiles().size(), 1u);
    EXPECT_TRUE(store.persistent());
    EXPECT_FALSE(store.read("key1"));
}

TEST_F(StoreTest, UnwritableFolderRunsInMemory) {
    // The store's path is under a regular file, so it can never be created.
    std::ofstream(dir / "blocker") << "x";
    SqliteStore store((dir / "blocker" / SqliteStore::kFileName).string());
    EXPECT_FALSE(store.persistent());
    store.save("bpm", Value(100));
    EXPECT_EQ(store.read("bpm"), Value(100));
    EXPECT_TRUE(fs::is_regular_file(dir / "blocker"));
}

// Another program holds the store locked while the app starts: the saved settings are still
// the player's, so they are read and used, changes last for this run, and the file is neither
// moved aside nor changed.
TEST_F(StoreTest, AStoreLockedByAnotherProgramIsReadAndLeftAlone) {
    const std::string path = (dir / SqliteStore::kFileName).string();
    {
        SqliteStore first(path);
        first.save("bpm", Value(97));
        first.save("isLoop", Value(0));
    }
    // Takes away messages told so far, so that the count below covers the locked store alone.
    takePlayerMessages();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // In exclusive locking mode the connection keeps its locks even after COMMIT, until it is
    // closed. That is why it is closed below before the last store opens.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        // This store is destroyed while the lock is still held, so it gets no chance to write 140
        // into the file on its way out.
        SqliteStore store(path);
        EXPECT_TRUE(store.readOnly());
        EXPECT_EQ(store.read("bpm"), Value(97));
        EXPECT_EQ(store.read("isLoop"), Value(0));
        store.save("bpm", Value(140));
        EXPECT_EQ(store.read("bpm"), Value(140)) << "a change lasts for the run";
        auto told = takePlayerMessages();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("cannot be saved"), std::string::npos) << told[0];
    }
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(movedAsideFiles().empty());
    SqliteStore after(path);
    EXPECT_TRUE(after.persistent());
    EXPECT_EQ(after.read("bpm"), Value(97)) << "the file kept what was saved before";
}

// The disk takes no more writes after the store opened: what was stored stays in use and the
// change is kept for the run, instead of being dropped.
TEST_F(StoreTest, AWriteTheDiskRefusesKeepsTheStoredSettingsAndTheChange) {
    const std::string path = (dir / SqliteStore::kFileName).string();
    SqliteStore store(path);
    store.save("bpm", Value(97));
    store.save("timeSign", Value(8));
    takePlayerMessages();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock but still lets others read. The store opened normally,
    // so its first refused write is the save of 150, and it has to turn read-only in mid-run while
    // timeSign still reads as 8.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    store.save("bpm", Value(150));
    EXPECT_TRUE(store.readOnly());
    EXPECT_EQ(store.read("bpm"), Value(150));
    EXPECT_EQ(store.read("timeSign"), Value(8));
    EXPECT_EQ(takePlayerMessages().size(), 1u);
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// A store whose first start was cut short holds nothing of the player's: it is new, not
// damaged, whatever moment the kill came at.
TEST_F(StoreTest, AnEmptyStoreOfVersionZeroIsNew) {
    struct Case {
        const char* what;
        const char* sql;  // run on a fresh file (nullptr: a file of zero bytes)
    };
    const Case cases[] = {
        {"zero bytes", nullptr},
        {"the table without its version",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.sql) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            std::ofstream(path, std::ios::binary).flush();
        }
        takePlayerMessages();
        {
            SqliteStore store(path);
            EXPECT_TRUE(store.persistent());
            EXPECT_EQ(store.movedAsidePath(), "");
            store.save("bpm", Value(88));
        }
        EXPECT_TRUE(movedAsideFiles().empty());
        EXPECT_TRUE(takePlayerMessages().empty());
        SqliteStore again(path);
        EXPECT_EQ(again.read("bpm"), Value(88));
    }
}

// Kills at moments all through a very first start: the next start never finds a damaged store.
TEST_F(StoreTest, AFirstStartKilledAtAnyMomentLeavesNoDamagedStore) {
    for (int delayUs = 0; delayUs <= 24000; delayUs += 400) {
        SCOPED_TRACE(delayUs);
        fs::remove_all(dir);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SqliteStore store(path);
            store.save("bpm", Value(97));
            _exit(0);
        }
        usleep(static_cast<useconds_t>(delayUs));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        takePlayerMessages();
        SqliteStore store(path);
        EXPECT_EQ(store.movedAsidePath(), "");
        EXPECT_TRUE(takePlayerMessages().empty());
        const auto bpm = store.read("bpm");
        EXPECT_TRUE(!bpm || *bpm == Value(97));
    }
}

// The disk refuses a change, then takes changes again (a lock let go, space freed): the next
// change writes what was refused with it, and the player hears that saving works again. A
// later refusal is told again.
TEST_F(StoreTest, AfterARefusedWriteTheNextChangeTriesAgain) {
    SqliteStore store(path);
    store.save("bpm", Value(97));
    takePlayerMessages();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    auto refuse = [&] { ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK); };
    auto allow = [&] { sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr); };
    auto told = [&](const std::string& part) {
        const std::vector<std::string> t = takePlayerMessages();
        return t.size() == 1 && t[0].find(part) != std::string::npos;
    };

    refuse();
    store.save("bpm", Value(150));
    EXPECT_TRUE(told("cannot be saved"));
    store.save("timeSign", Value(8));  // still refused: nothing more to say
    EXPECT_TRUE(takePlayerMessages().empty());
    EXPECT_EQ(store.read("bpm"), Value(150));
    EXPECT_EQ(store.read("timeSign"), Value(8));
    allow();

    store.save("isLoop", Value(1));
    EXPECT_TRUE(told("saved again"));
    EXPECT_FALSE(store.readOnly());
    {
        SqliteStore next(path);
        EXPECT_EQ(next.read("bpm"), Value(150));
        EXPECT_EQ(next.read("timeSign"), Value(8));
        EXPECT_EQ(next.read("isLoop"), Value(1));
    }

    refuse();
    store.save("bpm", Value(60));
    EXPECT_TRUE(told("cannot be saved")) << "a refusal after saving worked again is told again";
    allow();
    store.save("bpm", Value(61));
    EXPECT_TRUE(told("saved again"));
    sqlite3_close(other);
    EXPECT_EQ(SqliteStore(path).read("bpm"), Value(61));
}

// A folder where the store's file should be: nothing could be read, and that is what is said.
TEST_F(StoreTest, AStoreThatIsAFolderIsToldAsUnreadable) {
    fs::create_directories(path);
    std::ofstream(fs::path(path) / "something") << "x";
    takePlayerMessages();
    SqliteStore store(path);
    EXPECT_FALSE(store.persistent());
    const std::vector<std::string> told = takePlayerMessages();
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find("could not be read"), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("are in use"), std::string::npos) << told[0];
    store.save("bpm", Value(100));
    EXPECT_EQ(store.read("bpm"), Value(100));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::exists(fs::path(path) / "something"));
    EXPECT_TRUE(movedAsideFiles().empty());
}

TEST_F(StoreTest, DamagedValuesReadAsAbsent) {
    { SqliteStore store(path); }
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"truncated", "[1, 2"},
        {"not_json", "hello"},
        {"unknown_object", "{\"x\": 1}"},
        {"bad_real_tag", "{\"r\": \"many\"}"},
        {"too_big", "18446744073709551615"},
        {"empty", ""},
        {"deep", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (auto& [key, text] : damaged) putRaw(key, text);
    putRaw("good", "[1, {\"r\": 2.0}]");
    putRaw("pickIndex", "[1, 2");
    SqliteStore store(path);
    for (auto& [key, text] : damaged) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.read(key));
    }
    ASSERT_TRUE(store.read("good"));
    EXPECT_EQ(*store.read("good"), Value::list({1, 2.0}));
    // The settings' readers then take and store their default.
    EXPECT_EQ(readWhole(store, "pickIndex"), 2);
    EXPECT_EQ(store.read("pickIndex"), Value(2));
}

// A setting read for the first time is stored at once, so it is there after a restart; a stored
// value wins over the default.
TEST_F(StoreTest, AFirstReadStoresTheDefaultAtOnce) {
    {
        SqliteStore store(path);
        EXPECT_EQ(readPresets(store, "userPresets"), defaultUserPresets());
        EXPECT_TRUE(readFlagSetting(store, "isFactory"));
        store.save("hasMallet", Value(0));
        EXPECT_FALSE(readSwitch(store, "hasMallet"));
    }
    SqliteStore again(path);
    ASSERT_TRUE(again.read("userPresets"));
    EXPECT_EQ(again.read("userPresets")->size(), defaultUserPresets().size());
    EXPECT_EQ(again.read("isFactory"), Value(true));
    EXPECT_EQ(again.read("hasMallet"), Value(0));
}

TEST_F(StoreTest, CyclicListIsRefusedAndEarlierValueKept) {
    SqliteStore store(path);
    store.save("beat", Value::list({1}));
    Value cyc = Value::list({1});
    // Lists share their storage, so cyc now contains itself and writing it out would never end.
    // The save must give up without touching the [1] stored before.
    cyc.push(cyc);
    store.save("beat", cyc);
    EXPECT_EQ(store.read("beat"), Value::list({1}));
    cyc.asList().clear();  // break the cycle so it is freed
}

TEST(ValueCodec, RealsAreTaggedWholeNumbersAreNot) {
    EXPECT_EQ(encodeValue(Value(1)), "1");
    EXPECT_EQ(encodeValue(Value(true)), "true");
    // A real is written as an object with an "r" key, as in {"r": 2.0}, while an integer is bare
    // digits. Without the tag 1.0 could come back as the integer 1.
    EXPECT_NE(encodeValue(Value(1.0)), encodeValue(Value(1)));
    EXPECT_TRUE(decodeValue(encodeValue(Value(1.0)))->isReal());
}

}  // namespace#include "core/log.h"

