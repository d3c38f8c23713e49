#pragma once
// The practice store: every card's result, kept in the documents folder so that none is lost
// when the app is killed. The backend keeps it in SQLite (platform/store/practice_sqlite.h);
// tests bring one in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "practice/record.h"

namespace hm::practice {

// What the store had to do when it opened, for the player to be told.
struct StoreTrouble {
    enum class Kind {
        None,
        MovedAside,  // the file was damaged: moved to `path`, a fresh store started
        NotKept,     // the file cannot be written: results last until the app quits
    } kind = Kind::None;
    std::string path;  // MovedAside: where the damaged file went; NotKept: the store's file
    std::string why;
};

class PracticeStore {
public:
    virtual ~PracticeStore() = default;
    // Keeps a result; true when it is on disk when this returns.
    virtual bool add(const CardResult& r) = 0;
    // Every result since a moment (milliseconds since 1970), oldest first.
    virtual std::vector<CardResult> since(int64_t fromMs) = 0;
    // What opening the store met (it opens at the first use).
    virtual StoreTrouble trouble() = 0;
};

}  // namespace hm::practice
