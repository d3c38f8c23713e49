#pragma once
// The practice store in an SQLite file of its own, "practice.sqlite3" in the documents folder:
// one row a card in its table "cards". Every result is its own durable transaction, on disk
// when add() returns, so none is lost when the app is killed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "practice/practice_store.h"

namespace hm {

class SqlitePracticeStore : public practice::PracticeStore {
public:
    static constexpr const char* kFileName = "practice.sqlite3";

    // Nothing is opened until the first use. A file that is not a practice store is then moved
    // aside ("<path>.corrupt-<timestamp>") and a fresh one started; a file that cannot be
    // written (read-only, locked, a full disk) is read into memory, and the results of this run
    // last until the app quits. trouble() tells which. Never throws.
    explicit SqlitePracticeStore(std::string path);
    ~SqlitePracticeStore() override;
    SqlitePracticeStore(const SqlitePracticeStore&) = delete;
    SqlitePracticeStore& operator=(const SqlitePracticeStore&) = delete;

    bool add(const practice::CardResult& r) override;
    std::vector<practice::CardResult> since(int64_t fromMs) override;
    practice::StoreTrouble trouble() override;
    // False once the store lives in memory.
    bool persistent();
    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Every result of a practice file, oldest first, read without writing to it or creating it; a
// missing file has none. nullopt, with the reason in `why`, for a file that is not a practice
// store.
std::optional<std::vector<practice::CardResult>> readPracticeFile(const std::string& path, std::string& why);

}  // namespace hm
