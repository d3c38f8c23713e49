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
};

}  // namespace hm
