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
    // "<path>.corrupt-<timestamp>" and a fresh store is started; an empty one (a first start
    // cut short) is simply made again. A store that can be read but not opened for writing
    // (read-only, locked by another program) is read into memory: the saved settings are used
    // and changes last for this run. When nothing can be read (a folder in its place, say) the
    // store lives in memory, empty. A write the disk refuses later (full, locked) is kept and
    // written with the next change the disk takes. The player is told on screen in each of
    // these cases, and when saving works again. Never throws.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void save(const std::string& key, const Value& value) override;
    std::optional<Value> read(const std::string& key) const override;
    // One transaction: a first run's defaults stored as they are read cost one commit, not one
    // each. A batch the disk refuses is kept, and written later, as a refused change is.
    void beginBatch() override;
    void endBatch() override;

    // Where a damaged file was moved this run ("" when none was).
    const std::string& movedAsidePath() const;
    // False when the store could not be kept on disk and lives in memory.
    bool persistent() const;
    // True while changes are not on disk because the disk does not take them (read-only,
    // locked, full): the saved settings and the changes stay in use.
    bool readOnly() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The value codec, exposed for tests: JSON text that gives back exactly the kind saved.
std::string encodeValue(const Value& v);          // throws std::invalid_argument on a cycle
std::optional<Value> decodeValue(const std::string& text);  // nullopt when damaged

}  // namespace hm
