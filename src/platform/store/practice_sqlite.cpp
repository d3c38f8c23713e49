/*
 * Stores finished practice cards in an SQLite file and falls back to memory when the file cannot
 * be used. The first call that needs data runs Impl::open, which picks the file, a fresh one after
 * a damaged one was moved aside, or memory. Connection checks a file's shape, prepares the
 * statements, and turns cards into rows and back. A refused insert later on also leads to memory,
 * taking along the rows that can still be read. readPracticeFile uses a read-only Connection
 * without a store object.
 */
#include "platform/store/practice_sqlite.h"

#include <sqlite3.h>

#include <filesystem>
#include <sstream>

#include "platform/store/sqlite_files.h"

namespace hm {

namespace fs = std::filesystem;
using practice::CardResult;
using practice::StoreTrouble;

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kApplicationId = 0x486d5072;  // "HmPr"
// Compared as text with what Connection::open reads from the table, so names, types and order must
// match kCreate. If only one of the two changed, a file created here would be refused as foreign
// at the next start.
constexpr const char* kColumns =
    "id:INTEGER,at:INTEGER,day:TEXT,instrument:INTEGER,key:INTEGER,family:INTEGER,type:INTEGER,"
    "disposition:INTEGER,bar:INTEGER,input:INTEGER,tempo:INTEGER,rule:INTEGER,verdict:TEXT,"
    "reaction_ms:INTEGER,played:TEXT";
constexpr const char* kCreate =
    "CREATE TABLE cards (id INTEGER PRIMARY KEY, at INTEGER NOT NULL, day TEXT NOT NULL, "
    "instrument INTEGER NOT NULL, key INTEGER NOT NULL, family INTEGER NOT NULL, type INTEGER NOT NULL, "
    "disposition INTEGER NOT NULL, bar INTEGER NOT NULL, input INTEGER NOT NULL, tempo INTEGER NOT NULL, "
    "rule INTEGER NOT NULL, verdict TEXT NOT NULL, reaction_ms INTEGER, played TEXT NOT NULL);"
    "CREATE INDEX cards_at ON cards (at);";
constexpr const char* kInsert =
    "INSERT INTO cards (at, day, instrument, key, family, type, disposition, bar, input, tempo, rule, verdict, "
    "reaction_ms, played) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
// rowOf reads these columns by position, counting from 0, so both must change together. Cards with
// equal times are ordered by id.
constexpr const char* kSelect =
    "SELECT at, day, instrument, key, family, type, disposition, bar, input, tempo, rule, verdict, reaction_ms, "
    "played FROM cards WHERE at >= ?1 ORDER BY at, id";

std::optional<practice::Verdict> verdictOf(const std::string& name) {
    using practice::Verdict;
    for (Verdict v : {Verdict::Right, Verdict::OtherVoicing, Verdict::Wrong, Verdict::Late, Verdict::Missed})
        if (name == practice::verdictName(v)) return v;
    return std::nullopt;
}

std::string notesText(const std::vector<int>& notes) {
    std::string out;
    for (int n : notes) out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

// Inverse of notesText: "60 64 67" gives {60, 64, 67}, and empty text an empty list. One word that
// is not all digits, or is longer than three, voids the whole list; the length limit also keeps
// std::stoi from overflowing.
std::optional<std::vector<int>> notesOf(const std::string& text) {
    std::vector<int> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        if (w.size() > 3 || w.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        out.push_back(std::stoi(w));
    }
    return out;
}

std::string columnText(sqlite3_stmt* st, int i) {
    // The text is fetched before its length, because the fetch may convert the value. The pointer
    // lasts only until the next step, hence the copy; NULL becomes "".
    const auto* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, i))) : "";
}

// A row of the select as a result; nullopt for a row that is not a whole result.
std::optional<CardResult> rowOf(sqlite3_stmt* st) {
    // SQLite column types are only affinities, so an INTEGER column can hold text such as "abc",
    // which would read as 0. Column 12, the reaction time, may be NULL and is tested further down.
    for (int i : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        if (sqlite3_column_type(st, i) != SQLITE_INTEGER) return std::nullopt;
    // Narrows to int without wrapping: 4294967297 would otherwise turn into 1, but becomes -1
    // here.
    auto small = [&](int i) {
        const int64_t v = sqlite3_column_int64(st, i);
        return v < -1000000 || v > 1000000 ? -1 : static_cast<int>(v);
    };
    CardResult r;
    r.atMs = sqlite3_column_int64(st, 0);
    r.day = columnText(st, 1);
    r.instrument = small(2);
    r.key = small(3);
    r.type = {small(4), small(5)};
    r.disposition = small(6);
    r.bar = small(7);
    const int input = small(8), rule = small(10);
    if (input < 1 || input > 3 || rule < 1 || rule > 3) return std::nullopt;
    r.input = static_cast<practice::DrillInput>(input);
    r.tempo = small(9);
    r.rule = static_cast<practice::Rule>(rule);
    const auto v = verdictOf(columnText(st, 11));
    if (!v) return std::nullopt;
    r.verdict = *v;
    if (sqlite3_column_type(st, 12) == SQLITE_INTEGER) r.reactionMs = small(12);
    else if (sqlite3_column_type(st, 12) != SQLITE_NULL) return std::nullopt;
    const auto notes = notesOf(columnText(st, 13));
    if (!notes) return std::nullopt;
    r.played = *notes;
    if (!practice::plausible(r)) return std::nullopt;
    return r;
}

// One open connection to a practice file, its statements ready.
struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    bool damaged = false;  // the file itself is bad, not a passing trouble
    std::string why;

    ~Connection() { close(); }
    // Statements go first, since sqlite3_close refuses while one is still open. The pointers are
    // cleared, so a second call, such as the destructor's after fail(), does nothing.
    void close() {
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        insert = select = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }
    bool fail(const std::string& reason) {
        why = reason;
        close();
        return false;
    }
    // Extended result codes carry the primary one in their low byte: 267 & 0xff is 11,
    // SQLITE_CORRUPT. Locks and missing permissions leave damaged unset, which decides whether
    // Impl::open may move the file away.
    void note(int rc) {
        const int primary = rc & 0xff;
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) damaged = true;
    }
    // Gives the first column of the first row. No row or a NULL gives "", so nullopt means only
    // that the statement failed; the column query on a file with no cards table thus yields "",
    // not an error.
    std::optional<std::string> scalar(const char* sql) {
        sqlite3_stmt* st = nullptr;
        const int prc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (prc != SQLITE_OK) {
            note(prc);
            return std::nullopt;
        }
        std::optional<std::string> out;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) out = columnText(st, 0);
        else if (rc == SQLITE_DONE) out = "";
        else note(rc);
        sqlite3_finalize(st);
        return out;
    }
    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Opens `file` (a path, or a URI with `uri`) and checks it is a practice store, creating the
    // table in a new, empty file when `create`.
    bool open(const std::string& file, int flags, bool create) {
        damaged = false;
        if (const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr); rc != SQLITE_OK) {
            note(rc);
            return fail(db ? sqlite3_errmsg(db) : "cannot open");
        }
        sqlite3_busy_timeout(db, 2000);
        // A healthy file answers "ok", and any other answer marks it damaged. A check that could
        // not run does so only if note() saw a damage code, so a locked file is not taken for a
        // broken one.
        const auto check = scalar("PRAGMA quick_check");
        if (!check || *check != "ok") {
            if (check) damaged = true;
            return fail(check ? "integrity check failed: " + *check : std::string(sqlite3_errmsg(db)));
        }
        const auto version = scalar("PRAGMA user_version");
        const auto app = scalar("PRAGMA application_id");
        const auto tables = scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table'");
        const auto columns = scalar("SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('cards')");
        if (!version || !app || !tables || !columns) return fail(sqlite3_errmsg(db));
        // No tables, version 0 and id 0 mean a new file, which gets the table and both marks.
        // Anything else must match version, id and columns exactly. An empty file opened without
        // create takes neither branch and fails below, where kSelect finds no cards table.
        if (*tables == "0" && *version == "0" && *app == "0" && create) {
            const std::string made = std::string(kCreate) + "PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                                     "; PRAGMA application_id = " + std::to_string(kApplicationId) + ";";
            if (!exec(made.c_str())) return fail(std::string("cannot create the table: ") + sqlite3_errmsg(db));
        } else if (*tables != "0" || *version != "0" || *app != "0") {
            if (*version != std::to_string(kSchemaVersion) || *app != std::to_string(kApplicationId) ||
                *columns != kColumns) {
                damaged = true;
                return fail("not a practice store");
            }
        }
        if (create) {
            // WAL with FULL sync: each result is on disk when its insert returns.
            exec("PRAGMA journal_mode = WAL");
            exec("PRAGMA synchronous = FULL");
            if (sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr) != SQLITE_OK)
                return fail(sqlite3_errmsg(db));
        }
        if (sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &select, nullptr) != SQLITE_OK)
            return fail(sqlite3_errmsg(db));
        return true;
    }

    bool insertRow(const CardResult& r) {
        sqlite3_stmt* st = insert;
        sqlite3_bind_int64(st, 1, r.atMs);
        sqlite3_bind_text(st, 2, r.day.data(), static_cast<int>(r.day.size()), SQLITE_TRANSIENT);
        const int ints[] = {r.instrument,  r.key, r.type.family, r.type.type, r.disposition, r.bar,
                            static_cast<int>(r.input), r.tempo, static_cast<int>(r.rule)};
        for (int i = 0; i < 9; ++i) sqlite3_bind_int(st, 3 + i, ints[i]);
        const std::string verdict = practice::verdictName(r.verdict);
        sqlite3_bind_text(st, 12, verdict.data(), static_cast<int>(verdict.size()), SQLITE_TRANSIENT);
        if (r.reactionMs) sqlite3_bind_int(st, 13, *r.reactionMs);
        else sqlite3_bind_null(st, 13);
        const std::string notes = notesText(r.played);
        sqlite3_bind_text(st, 14, notes.data(), static_cast<int>(notes.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE) why = sqlite3_errmsg(db);
        return rc == SQLITE_DONE;
    }

    // Includes cards at fromMs itself and skips rows that rowOf rejects. The reset ends the read,
    // which would otherwise stay open on the file.
    std::vector<CardResult> rowsSince(int64_t fromMs) {
        std::vector<CardResult> out;
        if (!select) return out;
        sqlite3_bind_int64(select, 1, fromMs);
        while (sqlite3_step(select) == SQLITE_ROW)
            if (auto r = rowOf(select)) out.push_back(std::move(*r));
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
        return out;
    }
};

constexpr int kReadWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
constexpr int kReadOnly = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;

}  // namespace

struct SqlitePracticeStore::Impl {
    std::string path;
    Connection c;
    bool opened = false;
    bool onDisk = false;
    StoreTrouble trouble;

    // What a file this process cannot write holds, read without locks or side files if need be.
    std::vector<CardResult> readOnlyRows() {
        // Plain read-only mode comes first because it also sees rows still in the "-wal" file;
        // immutable skips locking and reads the main file alone. The first open that succeeds
        // wins, even with no rows.
        for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
            Connection ro;
            if (ro.open(sqlite_files::uriOf(path, query), kReadOnly, false)) return ro.rowsSince(INT64_MIN);
        }
        return {};
    }

    // From now on the results live in memory, beginning with `keep`.
    void liveInMemory(const std::vector<CardResult>& keep, const std::string& why) {
        // The rows in `keep` must be read out before this call, as the old connection ends here.
        // `why` may refer to c.why, as it does from add(); close() and a successful open() leave
        // that string alone.
        c.close();
        c.open(":memory:", kReadWrite, true);
        for (const CardResult& r : keep) c.insertRow(r);
        onDisk = false;
        trouble = {StoreTrouble::Kind::NotKept, path, why};
    }

    void open() {
        if (opened) return;
        // Set before the work, so the choice is made once per store, whatever its outcome.
        opened = true;
        std::error_code ec;
        if (const fs::path parent = fs::path(path).parent_path(); !parent.empty()) fs::create_directories(parent, ec);
        if (c.open(path, kReadWrite, true)) {
            // SQLite can grant a read-write request on a write-protected file as read-only, so a
            // successful open is not enough.
            if (!sqlite3_db_readonly(c.db, "main")) {
                onDisk = true;
                return;
            }
            liveInMemory(c.rowsSince(INT64_MIN), "read-only");
            return;
        }
        const std::string why = c.why;
        if (!c.damaged && fs::exists(path, ec)) {
            liveInMemory(readOnlyRows(), why);
            return;
        }
        if (c.damaged) {
            const std::string moved = sqlite_files::moveAside(path);
            if (!moved.empty() && c.open(path, kReadWrite, true)) {
                onDisk = true;
                trouble = {StoreTrouble::Kind::MovedAside, moved, why};
                return;
            }
        }
        liveInMemory({}, why);
    }
};

SqlitePracticeStore::SqlitePracticeStore(std::string path) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
}

SqlitePracticeStore::~SqlitePracticeStore() = default;

// True only when the result is on disk; one held in memory gives false, though since() returns it.
bool SqlitePracticeStore::add(const CardResult& r) {
    Impl& s = *impl_;
    s.open();
    if (!s.c.insert) return false;
    if (s.c.insertRow(r)) return s.onDisk;
    // The disk refused (full, gone read-only): what is stored stays in use, with this result.
    std::vector<CardResult> keep = s.c.rowsSince(INT64_MIN);
    // The refused result was never stored, so it is added by hand. The rows before it were read
    // first because liveInMemory closes the connection.
    keep.push_back(r);
    s.liveInMemory(keep, s.c.why);
    return false;
}

std::vector<CardResult> SqlitePracticeStore::since(int64_t fromMs) {
    impl_->open();
    return impl_->c.rowsSince(fromMs);
}

StoreTrouble SqlitePracticeStore::trouble() {
    impl_->open();
    return impl_->trouble;
}

bool SqlitePracticeStore::persistent() {
    impl_->open();
    return impl_->onDisk;
}

const std::string& SqlitePracticeStore::path() const { return impl_->path; }

// Unlike readOnlyRows, this makes no second try with immutable, so a file readable only that way
// gives nullopt. An empty file does too, as it has no cards table.
std::optional<std::vector<CardResult>> readPracticeFile(const std::string& path, std::string& why) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::vector<CardResult>{};
    Connection ro;
    if (!ro.open(sqlite_files::uriOf(path, "?mode=ro"), kReadOnly, false)) {
        why = ro.why;
        return std::nullopt;
    }
    return ro.rowsSince(INT64_MIN);
}

}  // namespace hm
