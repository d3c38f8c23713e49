#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/log.h"
#include "platform/store/sqlite_files.h"

namespace hm {

namespace fs = std::filesystem;
using nlohmann::json;

// ---- value codec ----
// Whole numbers, flags, texts and lists map onto JSON's own kinds; a real is tagged
// ({"r": 1.0}) so that 1.0 never comes back as 1, and so that NaN and infinities survive.

namespace {

constexpr int kMaxDepth = 200;

json encodeInto(const Value& v, std::unordered_set<const List*>& open) {
    switch (v.kind()) {
        case Value::Kind::Nil: return nullptr;
        case Value::Kind::Int: return v.asInt();
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Text: return v.asText();
        case Value::Kind::Real: {
            double d = v.asReal();
            if (std::isnan(d)) return json{{"r", "nan"}};
            if (std::isinf(d)) return json{{"r", d > 0 ? "inf" : "-inf"}};
            return json{{"r", d}};
        }
        case Value::Kind::List: {
            const List* l = &v.asList();
            if (!open.insert(l).second) throw std::invalid_argument("a list that holds itself cannot be stored");
            json arr = json::array();
            for (const Value& item : *l) arr.push_back(encodeInto(item, open));
            open.erase(l);
            return arr;
        }
    }
    return nullptr;
}

std::optional<Value> decodeFrom(const json& j, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    switch (j.type()) {
        case json::value_t::null: return Value();
        case json::value_t::boolean: return Value(j.get<bool>());
        case json::value_t::number_integer: return Value(j.get<int64_t>());
        case json::value_t::number_unsigned: {
            auto u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return Value(static_cast<int64_t>(u));
        }
        case json::value_t::number_float: return Value(j.get<double>());
        case json::value_t::string: return Value(j.get<std::string>());
        case json::value_t::array: {
            List items;
            items.reserve(j.size());
            for (const json& e : j) {
                auto item = decodeFrom(e, depth + 1);
                if (!item) return std::nullopt;
                items.push_back(std::move(*item));
            }
            return Value::list(std::move(items));
        }
        case json::value_t::object: {
            if (j.size() != 1 || !j.contains("r")) return std::nullopt;
            const json& r = j["r"];
            if (r.is_number()) return Value(r.get<double>());
            if (r == "nan") return Value(std::numeric_limits<double>::quiet_NaN());
            if (r == "inf") return Value(std::numeric_limits<double>::infinity());
            if (r == "-inf") return Value(-std::numeric_limits<double>::infinity());
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

}  // namespace

std::string encodeValue(const Value& v) {
    std::unordered_set<const List*> open;
    return encodeInto(v, open).dump();
}

std::optional<Value> decodeValue(const std::string& text) {
    json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return decodeFrom(j, 0);
}

// ---- the store ----

namespace {
constexpr int kSchemaVersion = 1;
// The table and the version in one transaction: a store killed while it is made is either
// empty (and made again) or whole.
constexpr const char* kCreate =
    "BEGIN IMMEDIATE;"
    "DROP TABLE IF EXISTS prefs;"
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
constexpr const char* kPrefsShape = "key:TEXT:1,value:TEXT:0";
// How long a retried save waits for a lock held by another program: the UI thread waits.
constexpr int kRetryBusyMs = 50;
constexpr int kBusyMs = 2000;
}  // namespace

struct SqliteStore::Impl {
    std::string path;
    std::string movedAside;
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* get = nullptr;
    bool onDisk = false;
    bool readOnly = false;  // living in memory with what the disk held
    // Changes the disk refused, by key, as stored text: read from here, and written with the
    // next change that the disk takes.
    std::map<std::string, std::string> unsaved;
    std::string refusal;  // what the player was told when the disk refused
    // An open batch: how deep, whether it is one transaction, and its saves (which the disk
    // may still refuse at its end).
    int batchDepth = 0;
    bool batchOpen = false;
    std::vector<std::pair<std::string, std::string>> batched;

    ~Impl() { close(); }

    void close() {
        sqlite3_finalize(put);
        sqlite3_finalize(get);
        put = get = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Set when the file itself is bad (not a database, corrupt, foreign schema), as opposed to
    // a passing trouble (locked, no permission) that must not cost the player's settings.
    bool damaged = false;

    void noteError(int rc) {
        int primary = rc & 0xff;
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) damaged = true;
    }

    // Single-value query; nullopt when the statement fails.
    std::optional<std::string> scalar(const char* sql) {
        sqlite3_stmt* st = nullptr;
        int prc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (prc != SQLITE_OK) {
            noteError(prc);
            return std::nullopt;
        }
        std::optional<std::string> out;
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) noteError(rc);
        if (rc == SQLITE_ROW) {
            auto* t = sqlite3_column_text(st, 0);
            out = t ? reinterpret_cast<const char*>(t) : "";
        } else if (rc == SQLITE_DONE) {
            out = "";
        }
        sqlite3_finalize(st);
        return out;
    }

    // Opens path and checks it; on success leaves db open with statements ready. why = reason.
    bool openChecked(const std::string& file, std::string& why) {
        damaged = false;
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        if (int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr); rc != SQLITE_OK) {
            noteError(rc);
            why = db ? sqlite3_errmsg(db) : "cannot open";
            close();
            return false;
        }
        sqlite3_busy_timeout(db, kBusyMs);
        auto check = scalar("PRAGMA integrity_check");
        if (!check || *check != "ok") {
            if (check) damaged = true;
            why = check ? "integrity check failed: " + *check : sqlite3_errmsg(db);
            close();
            return false;
        }
        auto version = scalar("PRAGMA user_version");
        auto tables = scalar("SELECT count(*) FROM sqlite_master WHERE type='table'");
        auto prefsCols = scalar(
            "SELECT group_concat(name || ':' || type || ':' || pk, ',') FROM pragma_table_info('prefs')");
        if (!version || !tables || !prefsCols) {
            why = sqlite3_errmsg(db);
            close();
            return false;
        }
        // Version 0: nothing was ever stored, unless the file holds something else. An empty
        // table of ours without its version is a first start that was cut short.
        bool fresh = *version == "0" && *tables == "0";
        if (*version == "0" && *tables == "1" && *prefsCols == kPrefsShape) {
            auto rowsThere = scalar("SELECT count(*) FROM prefs");
            fresh = rowsThere && *rowsThere == "0";
        }
        static_assert(kSchemaVersion == 1, "kCreate sets the version");
        if (fresh) {
            if (!exec(kCreate)) {
                why = std::string("cannot create the table: ") + sqlite3_errmsg(db);
                exec("ROLLBACK");
                close();
                return false;
            }
        } else if (*version != std::to_string(kSchemaVersion) || *prefsCols != kPrefsShape) {
            why = "not a preference store (schema " + *version + ")";
            damaged = true;
            close();
            return false;
        }
        // WAL with FULL sync: each autocommit save is on disk when save() returns.
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
        if (sqlite3_prepare_v3(db,
                               "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               -1, SQLITE_PREPARE_PERSISTENT, &put, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db, "SELECT value FROM prefs WHERE key = ?1", -1,
                               SQLITE_PREPARE_PERSISTENT, &get, nullptr) != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            close();
            return false;
        }
        return true;
    }

    // Every row of an open store (empty when it cannot be read).
    std::vector<std::pair<std::string, std::string>> rows() {
        std::vector<std::pair<std::string, std::string>> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) return out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto* k = sqlite3_column_text(st, 0);
            auto* v = sqlite3_column_text(st, 1);
            if (k && v) out.emplace_back(reinterpret_cast<const char*>(k), reinterpret_cast<const char*>(v));
        }
        sqlite3_finalize(st);
        return out;
    }

    // The stored rows of a file this process may not write (a read-only folder or file, a
    // lock held by another program): read without taking locks or creating side files.
    // Nullopt when the file cannot be read at all.
    std::optional<std::vector<std::pair<std::string, std::string>>> readOnlySnapshot() {
        // Read-only first, which still sees changes not yet folded into the file; then, when
        // locks or side files are out of reach, the file alone.
        auto got = readOnlySnapshot("?mode=ro");
        if (got && !got->empty()) return got;
        auto alone = readOnlySnapshot("?mode=ro&immutable=1");
        return alone ? alone : got;
    }
    std::optional<std::vector<std::pair<std::string, std::string>>> readOnlySnapshot(const char* query) {
        const std::string uri = sqlite_files::uriOf(path, query);
        std::optional<std::vector<std::pair<std::string, std::string>>> out;
        sqlite3* ro = nullptr;
        if (sqlite3_open_v2(uri.c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(ro, 200);
            std::swap(db, ro);
            // A file that opens but holds no table of ours has nothing to read.
            if (scalar("SELECT count(*) FROM prefs")) out = rows();
            std::swap(db, ro);
        }
        if (ro) sqlite3_close(ro);
        return out;
    }

    // One row, as its own transaction. False when the file refused it.
    bool write(const std::string& key, const std::string& text) {
        sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(put, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(put);
        sqlite3_reset(put);
        sqlite3_clear_bindings(put);
        return rc == SQLITE_DONE;
    }
    // A change the disk refused: kept, read from here, and written with the next one it takes.
    void keepUnsaved(const std::string& key, const std::string& text) {
        unsaved[key] = text;
        tellRefused(sqlite3_errmsg(db));
    }
    void tellRefused(const std::string& why) {
        sqlite3_busy_timeout(db, kRetryBusyMs);
        tellPlayerAgain("SettingsRetrying", {why});
    }
    // The batch's transaction is gone (refused at its end, or rolled back by a refused write):
    // its saves are kept as refused changes are, behind any later change of the same key.
    void keepBatch() {
        for (const auto& [key, text] : batched) unsaved.try_emplace(key, text);
        batched.clear();
        batchOpen = false;
    }
    // Every refused change at once; nothing of them when the file still refuses.
    bool writeUnsaved() {
        if (!exec("BEGIN IMMEDIATE")) return false;
        for (const auto& [key, text] : unsaved)
            if (!write(key, text)) {
                exec("ROLLBACK");
                return false;
            }
        if (exec("COMMIT")) return true;
        exec("ROLLBACK");
        return false;
    }

    // From now on the store lives in memory, starting with `keep`: the player's settings as
    // they were on disk stay in use, and changes last until the app quits.
    void liveInMemory(const std::vector<std::pair<std::string, std::string>>& keep) {
        close();
        std::string ignored;
        openChecked(":memory:", ignored);
        onDisk = false;
        readOnly = true;
        for (const auto& [k, v] : keep) write(k, v);
    }

    // Renames the damaged file (and its journal files) out of the way.
    bool moveAside() {
        movedAside = sqlite_files::moveAside(path);
        return !movedAside.empty();
    }

    void open() {
        std::error_code ec;
        fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        std::string why;
        if (openChecked(path, why)) {
            if (!sqlite3_db_readonly(db, "main")) {
                onDisk = true;
                return;
            }
            // The file opened, but only for reading (its folder or the file is read-only).
            liveInMemory(rows());
            tellPlayer("SettingsReadOnly", {path});
            return;
        }
        if (!damaged && fs::is_directory(path, ec)) {
            tellPlayer("SettingsFolder", {path});
            liveInMemory({});
            return;
        }
        if (!damaged && fs::exists(path, ec)) {
            // A passing trouble (no permission, a lock held by another program): what is stored
            // is still the player's; use it, and keep changes for this run.
            if (auto stored = readOnlySnapshot()) {
                liveInMemory(*stored);
                tellPlayer("SettingsLocked", {why});
            } else {
                liveInMemory({});
                tellPlayer("SettingsUnreadable", {why});
            }
            return;
        }
        if (damaged && moveAside()) {
            tellPlayer("SettingsDamaged", {why, movedAside});
            if (openChecked(path, why)) {
                onDisk = true;
                return;
            }
        }
        tellPlayer("SettingsNotKept", {why});
        liveInMemory({});
    }
};

SqliteStore::SqliteStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->open();
}

SqliteStore::~SqliteStore() = default;

void SqliteStore::save(const std::string& key, const Value& value) {
    Impl& s = *impl_;
    if (!s.put) return;
    std::string text;
    try {
        text = encodeValue(value);
    } catch (const std::exception& e) {
        logLine("settings: not saving \"" + key + "\": " + e.what());
        return;
    }
    if (!s.onDisk) {
        s.write(key, text);  // in memory: it holds
        return;
    }
    if (s.unsaved.empty()) {
        if (s.write(key, text)) {
            if (s.batchOpen) s.batched.emplace_back(key, text);
            return;
        }
        // The disk refused (full, gone read-only, locked): the change is kept and written with
        // the next one the disk takes.
        if (s.batchOpen && sqlite3_get_autocommit(s.db)) s.keepBatch();
        s.keepUnsaved(key, text);
        return;
    }
    s.unsaved[key] = text;
    if (!s.writeUnsaved()) return;
    s.unsaved.clear();
    sqlite3_busy_timeout(s.db, kBusyMs);
    tellPlayerAgain("SettingsSavedAgain");
}

void SqliteStore::beginBatch() {
    Impl& s = *impl_;
    if (s.batchDepth++ > 0 || !s.db || !s.onDisk || !s.unsaved.empty()) return;
    s.batchOpen = s.exec("BEGIN");
}

void SqliteStore::endBatch() {
    Impl& s = *impl_;
    if (s.batchDepth == 0 || --s.batchDepth > 0 || !s.batchOpen) return;
    if (!sqlite3_get_autocommit(s.db) && s.exec("COMMIT")) {
        s.batched.clear();
        s.batchOpen = false;
        return;
    }
    // Refused at its end: none of it is on disk, all of it stays in use.
    const std::string why = sqlite3_errmsg(s.db);
    if (!sqlite3_get_autocommit(s.db)) s.exec("ROLLBACK");
    const bool any = !s.batched.empty();
    s.keepBatch();
    if (any) s.tellRefused(why);
}

std::optional<Value> SqliteStore::read(const std::string& key) const {
    Impl& s = *impl_;
    if (!s.get) return std::nullopt;
    if (auto it = s.unsaved.find(key); it != s.unsaved.end()) return decodeValue(it->second);
    sqlite3_bind_text(s.get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<std::string> text;
    if (sqlite3_step(s.get) == SQLITE_ROW) {
        auto* t = sqlite3_column_text(s.get, 0);
        if (t) text.emplace(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s.get, 0)));
    }
    sqlite3_reset(s.get);
    sqlite3_clear_bindings(s.get);
    if (!text) return std::nullopt;
    auto v = decodeValue(*text);
    if (!v) logLine("settings: the value of \"" + key + "\" is damaged; using the default");
    return v;
}

const std::string& SqliteStore::movedAsidePath() const { return impl_->movedAside; }
bool SqliteStore::persistent() const { return impl_->onDisk; }
bool SqliteStore::readOnly() const { return impl_->readOnly || !impl_->unsaved.empty(); }

}  // namespace hm
