#pragma once
// The persistent key-value preference store: each key gives back exactly the value and kind
// last saved under it, across restarts.
#include <cstdint>
#include <optional>
#include <string>

#include "core/value.h"

namespace hm {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual void save(const std::string& key, const Value& value) = 0;
    virtual std::optional<Value> read(const std::string& key) const = 0;
};

// Reads a key; when absent, saves the default under it at once and returns it.
Value readWithDefault(PreferenceStore& store, const std::string& key, const Value& def);
// As readWithDefault, but a stored value of the wrong kind or outside [lo, hi] gives the
// default (which is then saved), so a damaged store never crashes a scene.
int64_t readInt(PreferenceStore& store, const std::string& key, int64_t def, int64_t lo, int64_t hi);
bool readFlag(PreferenceStore& store, const std::string& key, bool def);

}  // namespace hm
