#pragma once
// The persistent key-value preference store: each key gives back exactly the value and kind
// last saved under it, across restarts.
#include <optional>
#include <string>

#include "core/value.h"

namespace hm {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual void save(const std::string& key, const Value& value) = 0;
    virtual std::optional<Value> read(const std::string& key) const = 0;
    // Saves made between the two reach the disk together, in one write, at the outermost
    // endBatch (each stays readable at once). A store that keeps each save at once ignores them.
    virtual void beginBatch() {}
    virtual void endBatch() {}
};

// A batch of saves for as long as it lives.
class StoreBatch {
public:
    explicit StoreBatch(PreferenceStore& store) : store_(store) { store_.beginBatch(); }
    ~StoreBatch() { store_.endBatch(); }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

private:
    PreferenceStore& store_;
};

}  // namespace hm
