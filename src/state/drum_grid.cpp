/*
 * Converts a drum grid to nested lists for storage and back; reading is all or nothing, as one
 * malformed row refuses the whole grid.
 */
#include "state/drum_grid.h"

#include <cmath>

namespace hm {

Value drumGridToValue(const DrumGrid& g) {
    List rows;
    rows.reserve(g.size());
    for (const auto& step : g) {
        List row(step.begin(), step.end());
        rows.push_back(Value::list(std::move(row)));
    }
    return Value::list(std::move(rows));
}

std::optional<DrumGrid> drumGridFromValue(const Value& v) {
    if (!v.isList()) return std::nullopt;
    DrumGrid g;
    for (size_t i = 0; i < v.size(); ++i) {
        const Value& row = v[i];
        if (!row.isList() || row.size() != kDrums) return std::nullopt;
        DrumStep s{};
        for (size_t j = 0; j < kDrums; ++j) {
            if (!row[j].isNumber() || !std::isfinite(row[j].asReal())) return std::nullopt;
            // Hit strength is not kept: 0.5 and 100 both read back as 1, and a negative number as
            // 0.
            s[j] = row[j].asReal() > 0 ? 1 : 0;
        }
        g.push_back(s);
    }
    return g;
}

}  // namespace hm
