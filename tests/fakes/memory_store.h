#pragma once
// A preference store in memory that keeps the order of reads and writes, for checking what
// was saved and when.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/store.h"

namespace hm::test {

class MemoryStore : public PreferenceStore {
public:
    std::map<std::string, Value> values;
    std::vector<std::pair<std::string, Value>> writes;
    std::vector<std::string> reads;

    void save(const std::string& key, const Value& value) override {
        values[key] = deepcopy(value);
        writes.emplace_back(key, deepcopy(value));
    }
    std::optional<Value> read(const std::string& key) const override {
        const_cast<MemoryStore*>(this)->reads.push_back(key);
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return deepcopy(it->second);
    }
    std::vector<std::string> writtenKeys() const {
        std::vector<std::string> out;
        for (const auto& w : writes) out.push_back(w.first);
        return out;
    }
    void forget() {
        writes.clear();
        reads.clear();
    }
};

}  // namespace hm::test
