/*
 * Converts Rotator presets to nested Value lists and back, singly or as a whole list. The list
 * functions go through the single-preset ones, and reading is all or nothing: one bad element
 * turns the whole result into nullopt. A caller that wants to rescue part of a damaged list calls
 * presetFromValue on each element itself.
 */
#include "state/preset.h"

#include <cmath>

namespace hm {

Value presetToValue(const Preset& p) {
    auto four = [](const std::array<int, 4>& a) { return Value::list({a[0], a[1], a[2], a[3]}); };
    return Value::list({p.name, Value::list({p.body.parallel, four(p.body.voice1), four(p.body.voice2)})});
}

std::optional<Preset> presetFromValue(const Value& v) {
    auto interval = [](const Value& x) -> std::optional<int> {
        if (x.isInt()) {
            int64_t n = x.asInt();
            if (n < -12 || n > 12) return std::nullopt;
            return static_cast<int>(n);
        }
        if (!x.isReal()) return std::nullopt;
        // A real stands only for the whole number it equals; NaN, infinities and fractions
        // are damage.
        double d = x.asReal();
        // 12.0 passes and 3.5 is refused, since it differs from its floor 3. The range test has to
        // precede the cast below, because casting a double outside int's range is undefined.
        if (!std::isfinite(d) || d != std::floor(d) || d < -12 || d > 12) return std::nullopt;
        return static_cast<int>(d);
    };
    // May leave out half filled on failure; the preset being read is then dropped.
    auto four = [&](const Value& x, std::array<int, 4>& out) {
        if (!x.isList() || x.size() != 4) return false;
        for (size_t i = 0; i < 4; ++i) {
            auto n = interval(x[i]);
            if (!n) return false;
            out[i] = *n;
        }
        return true;
    };
    if (!v.isList() || v.size() != 2 || !v[0].isText() || !v[1].isList() || v[1].size() != 3)
        return std::nullopt;
    Preset p;
    p.name = v[0].asText();
    auto par = interval(v[1][0]);
    if (!par || !four(v[1][1], p.body.voice1) || !four(v[1][2], p.body.voice2)) return std::nullopt;
    p.body.parallel = *par;
    return p;
}

Value presetsToValue(const std::vector<Preset>& list) {
    Value out = Value::list();
    for (const auto& p : list) out.push(presetToValue(p));
    return out;
}

std::optional<std::vector<Preset>> presetsFromValue(const Value& v) {
    // An empty list counts as damage, so a caller may take front() of a returned list.
    if (!v.isList() || v.size() == 0) return std::nullopt;
    std::vector<Preset> out;
    for (size_t i = 0; i < v.size(); ++i) {
        auto p = presetFromValue(v[i]);
        if (!p) return std::nullopt;
        out.push_back(*p);
    }
    return out;
}

}  // namespace hm
