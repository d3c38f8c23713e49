#pragma once
// AppState: the one shared application state ("myapp"). The application owns one instance and
// hands it to every scene; tests make their own. Indices that the player sees (pickIndex,
// timeSign, presetIndx, drumSetIdx, ...) keep their 1-based values; the tables are 0-based
// vectors, so row i of a table is table[i - 1].
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/value.h"
#include "platform/audio.h"
#include "platform/touch.h"

namespace hm {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

constexpr Color kTouchColor{0.98f, 0.19f, 0.039f, 1};  // red-orange: the touched bar
constexpr Color kGold{0.96f, 0.721f, 0.0f, 1};         // chord notes, titles, readouts

// A Rotator preset body: parallel interval and two four-step rotating voices, semitones.
struct PresetBody {
    int parallel = 0;
    std::array<int, 4> voice1{};
    std::array<int, 4> voice2{};
    bool operator==(const PresetBody&) const = default;
};
struct Preset {
    std::string name;
    PresetBody body;
    bool operator==(const Preset&) const = default;
};
// Stored form: (name, (parallel, (4 numbers), (4 numbers))).
Value presetToValue(const Preset& p);
std::optional<Preset> presetFromValue(const Value& v);  // nullopt when malformed
Value presetsToValue(const std::vector<Preset>& list);
std::optional<std::vector<Preset>> presetsFromValue(const Value& v);

struct BarSignature {
    std::string id;  // "4/ 4"
    int beats;
    int subdivisions;  // 1: the beat is a quarter, 2: an eighth
    int slots;         // sixteenth-note drum steps per bar
};
struct QuantizeRow {
    std::string label;
    int grid;  // ticks
};

constexpr int kDrums = 8;
using DrumStep = std::array<int, kDrums>;  // 0 silent, > 0 a hit, in drumSources order
using DrumGrid = std::vector<DrumStep>;
Value drumGridToValue(const DrumGrid& g);
std::optional<DrumGrid> drumGridFromValue(const Value& v);

// A Beat Box step cell or run marker, painted by the running clock.
class StepLamp {
public:
    virtual ~StepLamp() = default;
    virtual void setColor(Color c) = 0;
    virtual void setVisible(bool v) = 0;
};
using StepLampPtr = std::shared_ptr<StepLamp>;

// playRotor(note, parallel, voice1, voice2, phase, fromKeyboard): note is a bar position 1..37.
using RotorPlay = std::function<void(int note, int parallel, const std::array<int, 4>& voice1,
                                     const std::array<int, 4>& voice2, TouchPhase phase,
                                     bool fromKeyboard)>;

struct AppState {
    // Platform, language and look
    std::string language = "en";
    std::string device;
    std::string platformName;
    std::string fontName = "Digitalism";
    std::string fontSymb = "LL_Record";
    double version = 1.2;
    Color labelColorNormal{1, 1, 1, 1}, labelColorPressed{0, 0, 0, 1};    // labelColorTable
    Color labelColor2Normal{1, 1, 1, 1}, labelColor2Pressed{1, 1, 1, 1};  // labelColorTable2
    Color pickerColor = kGold;
    std::string appStore = "google";

    // Button and icon images
    std::string defButtonFileName = "widget_ios/button/blackLarge/default.png";
    std::string overButtonFileName = "widget_ios/button/blackLarge/over.png";
    std::string defButtonRedFileName = "widget_ios/button/redLarge/default.png";
    std::string overButtonRedFileName = "widget_ios/button/redLarge/over.png";
    std::string defRepeatBtnIcon = "widget_ios/button/HLLarge/default.png";
    std::string overRepeatBtnIcon = "widget_ios/button/HLLarge/over.png";
    std::string defMetroBtnIcon = "widget_ios/button/HLLarge/defMetro.png";
    std::string overMetroBtnIcon = "widget_ios/button/HLLarge/overMetro.png";
    std::string defMetroSetIcon = "widget_ios/button/HLLarge/defMetroSet.png";
    std::string overMetroSetIcon = "widget_ios/button/HLLarge/overMetroSet.png";
    std::string defBBPlayOnOff = "widget_ios/button/HLLarge/defBBOnOff.png";
    std::string overBBPlayOnOff = "widget_ios/button/HLLarge/overBBOnOff.png";
    std::string defPlayBtn = "widget_ios/button/blackLargeGreen/default.png";
    std::string overPlayBtn = "widget_ios/button/blackLargeGreen/over.png";
    std::string fbDef = "images/fb_default.png", fbOver = "images/fb_over.png";
    std::string twDef = "images/tw_default.png", twOver = "images/tw_over.png";

    // Keyboard and chord selection (the Sequencer's; the Coach keeps its own)
    int kbdType = 1;  // 1 silver vibraphone, 2 gold vibraphone, 3 marimba
    double keyWidth = 47;
    int pickIndex = 2, pickIndex2 = 1, pickIndex3 = 1;

    // Rotator
    std::vector<Preset> factoryPresets;
    std::vector<Preset> userPresetsDef;
    std::vector<Preset> userPresets;
    bool isFactory = true;
    int presetIndx = 1;
    int userPresetIndx = 1;
    PresetBody rotCurrentPreset;
    int rotorCnt = 0;
    bool playPar = true, playIntv1 = true, playIntv2 = true;
    RotorPlay playRotor;

    // Tempo, recording and rhythm
    int bpm = 120;
    int res = 16;
    double tempoMS = 31.25;
    int64_t beat_len_ms = 500000;
    int timeSign = 3;
    std::vector<BarSignature> bar;
    int bar_slots = 16;
    std::vector<QuantizeRow> quantizeTab;
    int quantizeIdx = 2;
    int stopRecAfter = 4;
    std::string bbPath = "audio/beatbox/";
    std::vector<std::string> drumSources;
    std::vector<std::string> drumSets;
    std::vector<std::vector<SampleId>> drumSetSounds;  // [kit - 1][drum - 1]
    int drumSetIdx = 1;
    int drumPattIdx = 1;
    std::optional<DrumGrid> beat;
    int beatCnt = 0;
    bool playBB = false;
    bool isBBOn = false;
    std::vector<std::vector<StepLampPtr>> ledsGrid;  // [step - 1][drum - 1]
    std::vector<StepLampPtr> runLeds;                // [step - 1]
    std::vector<StepLampPtr> ledsOn;

    // MIDI library hand-over
    std::string midiFile2Play;
    std::string midiFile2Share;
    bool isShared = false;
    std::vector<std::pair<std::string, int>> midiHLFnames;  // demo file -> drum pattern, in order

    // Fills every field with its start-up value (tables, presets, derived tempo values).
    AppState();

    // bpm changed: recompute tempoMS and beat_len_ms.
    void setBpm(int newBpm);
    const BarSignature& signature() const;  // bar[timeSign - 1], clamped to the table
    int ticksPerBeat() const;
    int ticksPerBar() const;
    int quantizeGrid() const;  // quantizeTab[quantizeIdx - 1].grid, clamped
    // Body of the current preset (factory presetIndx or user userPresetIndx), clamped.
    PresetBody selectedPresetBody() const;
    const Preset& selectedPreset() const;
    // A demo file's drum pattern, or 0 when the name is not a demo file.
    int demoPatternFor(const std::string& fileName) const;
};

double tempoMsFor(int bpm, int res = 16);
int64_t beatLenFor(int bpm, int res = 16);

// The language the run uses: exactly "en" or "it" from the locale's code, else "en".
std::string chooseLanguage(const std::string& localeCode);

// Drawing area: the logical size from the screen's pixels (landscape: long side is the width).
struct LogicalSize {
    int width;
    int height;
};
LogicalSize drawingArea(int pixelsW, int pixelsH);

}  // namespace hm
