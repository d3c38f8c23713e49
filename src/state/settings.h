#pragma once
// The settings the app keeps between runs: one table of every stored key with its kind,
// default, range and owner, and the reads and writes that go through it. A read takes the
// default when the key is absent or its value is damaged (wrong kind, outside the range), and
// then stores that default at once, so after a screen's first opening all of its keys exist.
#include <cstdint>
#include <string>
#include <vector>

#include "state/drum_grid.h"
#include "state/preset.h"
#include "core/store.h"

namespace hm {

enum class SettingKind {
    Whole,    // a whole number in [lo, hi]
    Switch,   // the number 0 or 1
    Flag,     // true or false
    Presets,  // a list of Rotator presets starting with "User_1"
    Pattern,  // a drum grid
    Text,     // a line of text of at most `hi` bytes, with no control characters
};

struct SettingSpec {
    const char* key;
    SettingKind kind;
    int64_t def;     // Whole, Switch, Flag (0/1); lists take their defaults below
    int64_t lo, hi;  // Whole and Switch
    const char* owner;  // who writes it: "Coach", "Sequencer", "Rotator", "Beat Box", "MIDI", "Drill"
};

// The MIDI ports and the drums' echo: remembered from the command line, beyond the 23 keys of
// the screens.
inline constexpr const char* kMidiOwner = "MIDI";
inline constexpr const char* kAudioInOwner = "Audio input";
// The chord drill's choices, set on its settings overlay.
inline constexpr const char* kDrillOwner = "Drill";

// Every key, in the order the table of stored settings lists them.
const std::vector<SettingSpec>& settingsTable();
// The row of a key; throws std::out_of_range for a key that is not in the table.
const SettingSpec& settingSpec(const std::string& key);

// The list defaults: the default user presets ("User_1" with the body of "Rotator 1") and
// the grid of the first factory pattern ("4/4 Beat").
const std::vector<Preset>& defaultUserPresets();
const DrumGrid& defaultBeat();

// Reads. `hi` narrows the table's upper bound where the valid range depends on other values
// (a chord type within its family, a user preset within the stored list).
int64_t readWhole(PreferenceStore& store, const std::string& key);
int64_t readWhole(PreferenceStore& store, const std::string& key, int64_t hi);
bool readSwitch(PreferenceStore& store, const std::string& key);
bool readFlagSetting(PreferenceStore& store, const std::string& key);
// A damaged list keeps what can be read of it: unreadable presets are dropped and the list
// always starts with "User_1"; the repaired list is stored back.
std::vector<Preset> readPresets(PreferenceStore& store, const std::string& key);
DrumGrid readPattern(PreferenceStore& store, const std::string& key);
std::string readText(PreferenceStore& store, const std::string& key);

// Writes, each one save of the store. Switches are stored as the number 0 or 1, flags as
// true or false, as the stored kind of each key has always been.
void writeWhole(PreferenceStore& store, const std::string& key, int64_t v);
void writeSwitch(PreferenceStore& store, const std::string& key, bool on);
void writeFlagSetting(PreferenceStore& store, const std::string& key, bool on);
void writePresets(PreferenceStore& store, const std::string& key, const std::vector<Preset>& list);
void writePattern(PreferenceStore& store, const std::string& key, const DrumGrid& grid);
// A text too long or with control characters is refused (false) and nothing is stored.
bool writeText(PreferenceStore& store, const std::string& key, const std::string& text);

}  // namespace hm
