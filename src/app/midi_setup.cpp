#include "app/midi_setup.h"

#include "state/settings.h"

namespace hm {

namespace {

std::string remembered(PreferenceStore* store, const char* key, const std::optional<std::string>& given,
                       const char* nothing) {
    if (given) {
        const std::string v = *given == nothing ? "" : *given;
        if (store) writeText(*store, key, v);
        return v;
    }
    return store ? readText(*store, key) : "";
}

}  // namespace

MidiChoice resolveMidiChoice(PreferenceStore* store, const std::optional<std::string>& in,
                             const std::optional<std::string>& out, std::optional<bool> drums) {
    MidiChoice c;
    c.in = remembered(store, "midiIn", in, "all");
    c.out = remembered(store, "midiOut", out, "none");
    if (drums) {
        c.drums = *drums;
        if (store) writeFlagSetting(*store, "midiDrums", c.drums);
    } else {
        c.drums = store && readFlagSetting(*store, "midiDrums");
    }
    return c;
}

}  // namespace hm
