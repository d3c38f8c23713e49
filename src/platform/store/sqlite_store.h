#pragma once
// The preference store kept in an SQLite file: one row per key, the value as JSON that keeps
// its kind. Every save is its own durable transaction.
#include <memory>
#include <string>

#include "core/store.h"

namespace hm {

class SqliteStore : public PreferenceStore {
public:
    static constexpr const char* kFileName = "preferences.sqlite3";

    // Opens (or creates) the store at path. A file that is not a usable store is renamed to
    // "<path>.corrupt-<timestamp>" and a fresh store is started. A store that can be read but
    // not written (read-only, locked by another program, a full disk) is read into memory:
    // the saved settings are used and changes last for this run. When nothing works the store
    // lives in memory, empty. The player is told on screen in each of these cases. Never throws.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void save(const std::string& key, const Value& value) override;
    std::optional<Value> read(const std::string& key) const override;
    // One transaction: a first run's defaults stored as they are read cost one commit, not one
    // each. A batch the disk refuses is kept in memory as a refused save is.
    void beginBatch() override;
    void endBatch() override;

    // Where a damaged file was moved this run ("" when none was).
    const std::string& movedAsidePath() const;
    // False when the store could not be kept on disk and lives in memory.
    bool persistent() const;
    // True when the store lives in memory starting from what the disk held, because the
    // disk could not take changes (read-only, locked, full): saved settings stay in use.
    bool readOnly() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The value codec, exposed for tests: JSON text that gives back exactly the kind saved.
std::string encodeValue(const Value& v);          // throws std::invalid_argument on a cycle
std::optional<Value> decodeValue(const std::string& text);  // nullopt when damaged

}  // namespace hm
