#pragma once
// What an opener hands the MIDI library's overlays, as their scene parameters: the file list
// gets its mode and the opener's status line, the file name editor the interface language and
// the save operation. The overlays write their results into myapp (isShared, midiFile2Play,
// midiFile2Share) and the opener acts on them in its overlayEnded.
#include <optional>
#include <string>

#include "core/color.h"
#include "core/value.h"

namespace hm::library {

// ---- the file list ----
constexpr const char* kMode = "mode";  // 1: share mode; anything else: play mode
constexpr int kShareMode = 1;
constexpr int kPlayMode = 2;
// Operation: (status line value) -> nil. Writes the opener's status line.
constexpr const char* kStatusLine = "pageText";

// ---- the file name editor ----
constexpr const char* kLanguage = "language";  // "en" or "it"
// Operation: (name text, or nil when no name was ever accepted) -> true.
constexpr const char* kSave = "saveMidiFile";

// A status line message as one value: a list of the text and the colour's four channels.
struct StatusText {
    std::string text;
    Color color{1, 1, 1, 1};
};

inline Value statusValue(const std::string& text, Color c) {
    return Value::list({Value(text), Value(static_cast<double>(c.r)), Value(static_cast<double>(c.g)),
                        Value(static_cast<double>(c.b)), Value(static_cast<double>(c.a))});
}

// nullopt unless the value is a list of a text and four numbers.
inline std::optional<StatusText> statusFromValue(const Value& v) {
    if (!v.isList() || v.size() != 5 || !v[0].isText()) return std::nullopt;
    for (size_t i = 1; i < 5; ++i)
        if (!v[i].isNumber()) return std::nullopt;
    auto ch = [&](size_t i) { return static_cast<float>(v[i].asReal()); };
    return StatusText{v[0].asText(), Color{ch(1), ch(2), ch(3), ch(4)}};
}

}  // namespace hm::library
