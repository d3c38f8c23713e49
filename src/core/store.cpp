#include "core/store.h"

namespace hm {

Value readWithDefault(PreferenceStore& store, const std::string& key, const Value& def) {
    if (auto v = store.read(key)) return *v;
    store.save(key, def);
    return def;
}

int64_t readInt(PreferenceStore& store, const std::string& key, int64_t def, int64_t lo, int64_t hi) {
    auto v = store.read(key);
    if (v && v->isNumber()) {
        double d = v->asReal();
        if (d >= static_cast<double>(lo) && d <= static_cast<double>(hi) &&
            d == static_cast<double>(v->asInt()))
            return v->asInt();
    }
    // Absent or damaged: fall back to the default and store it, so the next read is clean.
    store.save(key, Value(def));
    return def;
}

bool readFlag(PreferenceStore& store, const std::string& key, bool def) {
    auto v = store.read(key);
    if (v && v->isBool()) return v->asBool();
    store.save(key, Value(def));
    return def;
}

}  // namespace hm
