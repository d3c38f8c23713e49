#include "charts/scene/handover.h"

namespace hm::progression {

Value toValue(const ChartScore& s) {
    Value notes = Value::list();
    for (const ChartScore::Note& n : s.notes) notes.push(Value::list({Value(n.start), Value(n.duration), Value(n.pitch)}));
    return Value::list({Value(s.status), Value(s.endTick), notes});
}

std::optional<ChartScore> chartScoreFrom(const Value& v) {
    if (!v.isList() || v.size() != 3 || !v[0].isText() || !v[1].isInt() || !v[2].isList()) return std::nullopt;
    ChartScore s;
    s.status = v[0].asText();
    s.endTick = v[1].asInt();
    if (s.endTick <= 0) return std::nullopt;
    for (const Value& n : v[2].asList()) {
        if (!n.isList() || n.size() != 3 || !n[0].isInt() || !n[1].isInt() || !n[2].isInt()) return std::nullopt;
        ChartScore::Note note{n[0].asInt(), n[1].asInt(), static_cast<int>(n[2].asInt())};
        if (note.start < 0 || note.duration < 1 || note.start + note.duration > s.endTick || n[2].asInt() < 0 ||
            n[2].asInt() > 127)
            return std::nullopt;
        s.notes.push_back(note);
    }
    return s;
}

}  // namespace hm::progression
