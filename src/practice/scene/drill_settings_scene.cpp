/*
 * Builds the panel where the player edits the drill's choice: chord types on one page; keys,
 * judging and pace on the other. create loads the stored choice when there is a store, builds both
 * pages, then fills the controls from that choice. Each press writes into choice_ and, where boxes
 * or texts depend on it, a sync method redraws them from choice_, so the choice leads and the
 * controls follow. Nothing reaches the store until the overlay is about to hide. At least one
 * chord type and one key stay chosen: a press that would remove the last is refused with a status
 * text.
 */
#include "practice/scene/drill_settings_scene.h"

#include <algorithm>

#include "harmony/chordsmap.h"
#include "looks/button_styles.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/overlay_panel.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/stepper.h"
#include "platform/ui/display.h"
#include "practice/cards.h"
#include "practice/scene/drill_texts.h"
#include "practice/scene/looks.h"
#include "rhythm/patterns.h"
#include "state/colors.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"

namespace hm {

using practice::TypeRef;

namespace {

constexpr double kFadeMs = 400;
constexpr float kBox = 26;
const Color kWhite{1, 1, 1, 1};
const Color kTabOn{0.55f, 0.42f, 0, 1};
const Color kTabOff{0.2f, 0.2f, 0.2f, 1};
const Color kProblem{1, 0.3f, 0.25f, 1};

// The ceiling's stepper counts tens of bpm from 30.
constexpr int kTopStep = 10;

}  // namespace

// The cast only lets a const method call ctx(); nothing but the language is read through it.
std::string DrillSettingsScene::t(const std::string& key) const {
    return text(key, const_cast<DrillSettingsScene*>(this)->ctx().myapp->language);
}

// Order matters here: the sync calls and showPage dereference the boxes, texts, tabs and pages
// made above them, so they come last. Without a store choice_ keeps the values it already has.
void DrillSettingsScene::create(const SceneParams&) {
    if (ctx().store) choice_ = practice::loadDrillChoice(*ctx().store);
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    OverlayPanelOptions po;
    po.name = "drill_settings";
    po.x = W / 2;
    po.y = H / 2;
    po.width = W - 40;
    po.height = H - 40;
    po.fill = Color{0.16f, 0.16f, 0.18f, 1};
    po.borderWidth = 6;
    po.blocksTouches = true;
    po.title = t("DrillSettingsTitle");
    po.titleStyle = practice::textStyle(26, kGold, TextAlign::Center);
    po.titleY = -(H - 40) / 2 + 32;
    po.onClose = [this] { pressClose(); };
    Group& box = view().add<OverlayPanel>(std::move(po))->content();
    const ButtonStyles st = buttonStyles(*ctx().myapp);
    ButtonStyle tab = st.black;
    tab.fontSize = 20;
    const char* tabKeys[] = {"DrillTabChords", "DrillTabPace"};
    for (int i = 0; i < 2; ++i) {
        // The tab positions are middles: left margin 40 plus half the width 150, then 320 apart,
        // so 190 and 510 with a gap of 20 between the tabs. The callback passes page numbers from
        // 1, while the arrays count from 0.
        tabs_[static_cast<size_t>(i)] = box.add<Button>(tab, "drill_settings.tab." + std::to_string(i + 1), t(tabKeys[i]),
                                                          40 + 150 + 320 * static_cast<float>(i), 100, 300, 44,
                                                          [this, i](Button&) { showPage(i + 1); });
        pages_[static_cast<size_t>(i)] = box.addGroup();
        pages_[static_cast<size_t>(i)]->setName("drill_settings.page." + std::to_string(i + 1));
    }
    buildTypes(*pages_[0], 50, 140, W - 100, H - 230);
    buildKeysAndPace(*pages_[1], 50, 140, W - 100);
    status_ = box.addText("", 50, H - 52, practice::textStyle(18, kProblem));
    status_->setAnchor(0, 0.5f);
    status_->setName("drill_settings.status");
    syncTypes();
    syncValues();
    showPage(1);
}

// Clears the guard of pressClose, so an overlay shown again can be closed again.
void DrillSettingsScene::show(ScenePhase phase, const SceneParams&) {
    if (phase == ScenePhase::Will) closing_ = false;
}

void DrillSettingsScene::hide(ScenePhase phase) {
    // Stored as the overlay closes, however it closes (its close image, Escape).
    if (phase == ScenePhase::Will && ctx().store) practice::saveDrillChoice(*ctx().store, choice_);
}

// closing_ swallows further presses while the fade of 400 ms runs, so hideOverlay is asked for
// once per showing. The choice isn't saved here but in hide, which also covers the ways out that
// don't pass through this method.
void DrillSettingsScene::pressClose() {
    if (closing_) return;
    closing_ = true;
    scenes().hideOverlay(Transition::Fade, kFadeMs);
}

// Pages count from 1. Both pages stay built and only their visibility changes, so the sync methods
// can write to the controls of the hidden one.
void DrillSettingsScene::showPage(int page) {
    for (int i = 0; i < 2; ++i) {
        pages_[static_cast<size_t>(i)]->setVisible(i + 1 == page);
        tabs_[static_cast<size_t>(i)]->setFillColors(i + 1 == page ? kTabOn : kTabOff, Color{0.5f, 0.5f, 0.5f, 1});
    }
}

void DrillSettingsScene::setStatus(const std::string& text) { status_->setText(text); }

// Anchored at the left edge and vertical middle: x is where the text starts, and y can be the same
// as that of the control beside it.
Text* DrillSettingsScene::label(Group& parent, const std::string& s, float x, float y, float size) {
    Text* l = parent.addText(s, x, y, practice::textStyle(size, kWhite));
    l->setAnchor(0, 0.5f);
    return l;
}

// Makes a box with its text and returns the box. x is the left edge of the whole: the box's middle
// lies at x + 13 and the text starts at x + 34. The text is named after the box with ".label"
// added, and the page builders find it by that name to restyle it, so the suffix must stay the
// same in all three places.
SheetSwitch* DrillSettingsScene::option(Group& parent, const std::string& name, const std::string& text, float x,
                                        float y, bool on, bool radio, std::function<void(bool)> changed) {
    SwitchOptions o;
    o.name = name;
    o.x = x + kBox / 2;
    o.y = y;
    o.width = o.height = kBox;
    o.on = on;
    o.onChange = [changed](SheetSwitch&, bool v) { changed(v); };
    // The two branches need one common pointer type, hence the cast of the first to the base
    // class.
    SheetSwitch* box = radio ? static_cast<SheetSwitch*>(parent.add<RadioButton>(o)) : parent.add<CheckBox>(o);
    Text* l = label(parent, text, x + kBox + 8, y, 17);
    l->setName(name + ".label");
    // The label is a touch target too: it acts as a release on its box.
    l->setTouchHandler([box, radio, changed](DisplayObject&, const TouchEvent& e) {
        // Earlier phases are consumed without effect; only the release acts.
        if (e.phase != TouchPhase::Ended) return true;
        // A radio button that is on stays on: tapping its text neither switches it off nor reports
        // a change.
        if (radio && box->isOn()) return true;
        box->setOn(radio ? true : !box->isOn());
        changed(box->isOn());
        return true;
    });
    return box;
}

// Steppers work on whole numbers from lo to hi. The clamp concerns only the control's starting
// value; a stored value outside the range stays in choice_ until a press reports a new one.
Stepper* DrillSettingsScene::stepper(Group& parent, const std::string& name, float x, float y, int lo, int hi,
                                     int value, std::function<void(int)> changed) {
    StepperOptions o;
    o.name = name;
    o.x = x;
    o.y = y;
    o.width = 100;
    o.height = 36;
    o.minimum = lo;
    o.maximum = hi;
    o.value = std::clamp(value, lo, hi);
    o.onPress = [changed](Stepper&, const StepperEvent& e) {
        // Only a real step up or down is passed on; other kinds of event leave the choice alone.
        if (e.kind == StepperEvent::Kind::Increment || e.kind == StepperEvent::Kind::Decrement) changed(e.value);
    };
    return parent.add<Stepper>(std::move(o));
}

// ---- chord types ----

void DrillSettingsScene::buildTypes(Group& page, float left, float top, float width, float height) {
    // Names come from the map of the player's language, while a type is identified by family and
    // number, which is what choice_ stores.
    const ChordMap& map = chordsmap(ctx().myapp->language);
    // Four columns: major, minor, dominant, and the three small families one under another.
    const std::vector<std::vector<int>> columns = {{3}, {4}, {5}, {6, 7, 8}};
    const float colW = width / static_cast<float>(columns.size());
    // Rows shrink to fit a low page and are capped at 30: a height of 550 gives (550 - 40) / 17 =
    // 30, a height of 380 gives 20.
    const float row = std::min(30.0f, (height - 40) / 17);
    for (size_t c = 0; c < columns.size(); ++c) {
        float y = top + 20;
        const float x = left + colW * static_cast<float>(c);
        for (int f : columns[c]) {
            // Family and type boxes start off whatever the choice says; syncTypes sets them once
            // they all exist.
            familyBoxes_[f] = option(page, "drill_settings.family." + std::to_string(f), map.family(f)->name, x, y, false,
                                     false, [this, f](bool on) { toggleFamily(f, on); });
            if (Text* l = dynamic_cast<Text*>(page.find("drill_settings.family." + std::to_string(f) + ".label"))) {
                l->setColor(kGold);
                l->setFontSize(19);
            }
            // y runs on through the families of a column, which is how 6, 7 and 8 come to stand
            // one under another.
            y += row + 4;
            const int n = static_cast<int>(map.family(f)->types.size());
            for (int ty = 1; ty <= n; ++ty) {
                const TypeRef ref{f, ty};
                typeBoxes_[ref] = option(page, "drill_settings.type." + std::to_string(f) + "." + std::to_string(ty),
                                         map.type(f, ty)->name, x + 20, y, false, false,
                                         [this, ref](bool on) { toggleType(ref, on); });
                y += row;
            }
            y += 10;
        }
    }
}

// Adding a type already there or removing one that is absent changes nothing in the list.
// push_back may invalidate the iterator, but the removal branch tests on first and so never uses
// it after an insertion.
void DrillSettingsScene::toggleType(TypeRef type, bool on) {
    std::vector<TypeRef>& types = choice_.types;
    const auto it = std::find(types.begin(), types.end(), type);
    if (on && it == types.end()) types.push_back(type);
    if (!on && it != types.end()) {
        if (types.size() == 1) {
            setStatus(t("DrillOneType"));
            // The pressed box already shows off; syncing from the unchanged choice puts it on
            // again.
            syncTypes();
            return;
        }
        types.erase(it);
    }
    // Sorted, so the stored list doesn't depend on the order in which the boxes were pressed.
    std::sort(types.begin(), types.end());
    setStatus("");
    syncTypes();
}

// Works on a copy without the family, then adds all its types or none. Dropping the old entries
// first avoids duplicates: with 4.1 and 4.3 chosen, switching family 4 on yields 4.1 to 4.n once
// each. choice_ is replaced only after the check for an empty list.
void DrillSettingsScene::toggleFamily(int family, bool on) {
    std::vector<TypeRef>& types = choice_.types;
    std::vector<TypeRef> rest;
    for (TypeRef r : types)
        if (r.family != family) rest.push_back(r);
    if (on) {
        // Only the count is needed, so the English map serves. This relies on every language's map
        // having the same number of types in a family, as the boxes were built from the player's
        // language.
        const int n = static_cast<int>(chordsmap("en").family(family)->types.size());
        for (int ty = 1; ty <= n; ++ty) rest.push_back({family, ty});
    } else if (rest.empty()) {
        setStatus(t("DrillOneType"));
        syncTypes();
        return;
    }
    std::sort(rest.begin(), rest.end());
    types = rest;
    setStatus("");
    syncTypes();
}

void DrillSettingsScene::syncTypes() {
    // Type boxes go first, because the family boxes below are worked out from their state.
    for (auto& [ref, box] : typeBoxes_)
        box->setOn(std::find(choice_.types.begin(), choice_.types.end(), ref) != choice_.types.end());
    for (auto& [f, box] : familyBoxes_) {
        // A family's box is on only when all its types are; a partly chosen family shows off, so
        // pressing it completes the family.
        bool all = true;
        for (auto& [ref, b] : typeBoxes_)
            if (ref.family == f && !b->isOn()) all = false;
        box->setOn(all);
    }
}

// ---- keys, judging and pace ----

void DrillSettingsScene::buildKeysAndPace(Group& page, float left, float top, float width) {
    const std::string& lang = ctx().myapp->language;
    constexpr float kLabels = 270;  // the column of the rows' names
    const float valueX = left + kLabels;
    auto rowName = [&](const std::string& s, float at) { practice::fitText(label(page, s, left, at), 20, kLabels - 14); };
    float y = top + 24;
    rowName(t("DrillKeys"), y);
    // Twelve keys share the width right of the row names, at most 78 each: a width of 1206 gives
    // exactly (1206 - 270) / 12 = 78.
    const float keyW = std::min(78.0f, (width - kLabels) / 12);
    for (int k = 0; k < 12; ++k) {
        const std::string name = "drill_settings.key." + std::to_string(k);
        keyBoxes_[static_cast<size_t>(k)] = option(page, name, practice::keyName(k, lang), valueX + keyW * static_cast<float>(k),
                                                   y, choice_.hasKey(k), false, [this, k](bool on) { toggleKey(k, on); });
        // A cell of 78 leaves 78 - 26 - 12 = 40 for the name: 8 of the 12 is the gap after the
        // box, 4 the space before the next key.
        if (auto* l = dynamic_cast<Text*>(page.find(name + ".label"))) practice::fitText(l, 17, keyW - kBox - 12);
    }

    // One row of radio buttons in a group of its own. Values are the label's position counted from
    // 1, cast straight to and from the enums, so labels must keep the order of the enumerators'
    // numbers.
    auto radios = [&](const std::string& title, const std::string& name, const std::vector<std::string>& labels, int on,
                      std::function<void(int)> chosen) {
        y += 56;
        rowName(title, y);
        Group* set = page.addGroup();
        // Divides by at least three, so rows of three share the same columns; the four orders get
        // a quarter each.
        const float w = (width - kLabels) / static_cast<float>(std::max<size_t>(labels.size(), 3));
        for (size_t i = 0; i < labels.size(); ++i) {
            const int v = static_cast<int>(i) + 1;
            option(*set, name + "." + std::to_string(v), labels[i], valueX + w * static_cast<float>(i), y, v == on, true,
                   [chosen, v](bool isOn) {
                       // Only the button that goes on reports; one going off must not overwrite
                       // the choice.
                       if (isOn) chosen(v);
                   });
        }
    };
    radios(t("DrillOrder"), "drill_settings.order",
           {t("DrillOrderFifths"), t("DrillOrderChromatic"), t("DrillOrderRandom"), t("DrillOrderTwoFive")},
           static_cast<int>(choice_.order), [this](int v) { choice_.order = static_cast<practice::KeyOrder>(v); });
    radios(t("DrillRule"), "drill_settings.rule", {t("DrillRuleExact"), t("DrillRuleAny"), t("DrillRuleGuide")},
           static_cast<int>(choice_.rule), [this](int v) { choice_.rule = static_cast<practice::Rule>(v); });
    radios(t("DrillInput"), "drill_settings.input", {t("DrillTouch"), t("DrillMidi"), t("DrillMic")},
           static_cast<int>(choice_.input), [this](int v) { choice_.input = static_cast<practice::DrillInput>(v); });

    y += 60;
    rowName(t("DrillTempo"), y);
    SliderOptions so;
    so.name = "drill_settings.tempo";
    so.x = valueX + 180;
    so.y = y;
    so.length = 360;
    so.value = sliderForBpm(choice_.bpm);
    // Slider and stepper both write bpm. syncValues then sets both from it, so they agree and the
    // slider rests at the place of a whole bpm value.
    so.onChange = [this](Slider&, const SliderEvent& e) {
        choice_.bpm = bpmForSlider(e.value);
        syncValues();
    };
    tempo_ = page.add<Slider>(std::move(so));
    tempoFine_ = stepper(page, "drill_settings.tempoStep", valueX + 440, y, 30, 200, choice_.bpm, [this](int v) {
        choice_.bpm = v;
        syncValues();
    });
    tempoValue_ = label(page, "", valueX + 510, y);
    tempoValue_->setName("drill_settings.tempoValue");
    option(page, "drill_settings.wait", t("DrillWait"), valueX + 640, y, choice_.wait, false, [this](bool on) {
        choice_.wait = on;
    });

    y += 56;
    rowName(t("DrillFind"), y);
    stepper(page, "drill_settings.find", valueX + 50, y, 1, 4, choice_.findBeats, [this](int v) {
        choice_.findBeats = v;
        syncValues();
    });
    findValue_ = label(page, "", valueX + 112, y);
    findValue_->setName("drill_settings.findValue");
    label(page, t("DrillStrike"), valueX + 200, y);
    stepper(page, "drill_settings.strike", valueX + 450, y, 1, 3, choice_.strikeBeats, [this](int v) {
        choice_.strikeBeats = v;
        syncValues();
    });
    strikeValue_ = label(page, "", valueX + 512, y);
    strikeValue_->setName("drill_settings.strikeValue");
    option(page, "drill_settings.click", t("DrillClick"), valueX + 640, y, choice_.click, false, [this](bool on) {
        choice_.click = on;
    });

    y += 56;
    rowName(t("DrillBeatBox"), y);
    // 0 stands for no beat box; factory patterns count from 1, so the upper limit is the pattern
    // count itself.
    stepper(page, "drill_settings.pattern", valueX + 50, y, 0, factoryPatternCount(), choice_.pattern, [this](int v) {
        choice_.pattern = v;
        syncValues();
    });
    patternValue_ = label(page, "", valueX + 112, y);
    patternValue_->setName("drill_settings.patternValue");

    y += 56;
    rowName(t("DrillRamp"), y);
    stepper(page, "drill_settings.rampStep", valueX + 50, y, 0, 10, choice_.rampStep, [this](int v) {
        choice_.rampStep = v;
        syncValues();
    });
    rampValue_ = label(page, "", valueX + 112, y);
    rampValue_->setName("drill_settings.rampValue");
    label(page, t("DrillRampTop"), valueX + 280, y);
    // Steps 0 to 17 map to 30 to 200 bpm: a ceiling of 160 becomes step 13, and 30 + 13 * 10 gives
    // 160 back. The division drops any remainder, so 125 starts at step 9, and one press up gives
    // 130.
    stepper(page, "drill_settings.rampTop", valueX + 450, y, 0, (200 - 30) / kTopStep, (choice_.rampTop - 30) / kTopStep,
            [this](int v) {
                choice_.rampTop = 30 + v * kTopStep;
                syncValues();
            });
    topValue_ = label(page, "", valueX + 512, y);
    topValue_->setName("drill_settings.rampTopValue");

    y += 56;
    rowName(t("DrillHints"), y);
    option(page, "drill_settings.hintNotes", t("DrillHintNotes"), valueX, y, choice_.hintNotes, false,
           [this](bool on) { choice_.hintNotes = on; });
    option(page, "drill_settings.hintMallets", t("DrillHintMallets"), valueX + 320, y, choice_.hintMallets, false,
           [this](bool on) { choice_.hintMallets = on; });
}

// keys is a mask with bit k for key k, 0 to 11. With keys 0 and 2 chosen it is 5; switching key 2
// off leaves 1, and switching key 0 off as well would give 0, which is refused and the box put on
// again.
void DrillSettingsScene::toggleKey(int key, bool on) {
    const int keys = on ? (choice_.keys | (1 << key)) : (choice_.keys & ~(1 << key));
    if (keys == 0) {
        setStatus(t("DrillOneKey"));
        keyBoxes_[static_cast<size_t>(key)]->setOn(true);
        return;
    }
    choice_.keys = keys;
    setStatus("");
}

// The value texts are created empty and get their content here, so a callback that changes a shown
// number must call this afterwards. Only the tempo's controls are set as well, since two of them
// share one value; the other steppers keep their own.
void DrillSettingsScene::syncValues() {
    const std::string& lang = ctx().myapp->language;
    tempo_->setValue(sliderForBpm(choice_.bpm));
    tempoFine_->setValue(choice_.bpm);
    tempoValue_->setText(practice::fill(text("DrillBpm", lang), {std::to_string(choice_.bpm)}));
    findValue_->setText(std::to_string(choice_.findBeats));
    strikeValue_->setText(std::to_string(choice_.strikeBeats));
    patternValue_->setText(choice_.pattern == 0 ? t("DrillNoBeatBox") : factoryPatternName(choice_.pattern));
    rampValue_->setText(practice::fill(t("DrillRampBy"), {std::to_string(choice_.rampStep)}));
    topValue_->setText(practice::fill(text("DrillBpm", lang), {std::to_string(choice_.rampTop)}));
}

}  // namespace hm
