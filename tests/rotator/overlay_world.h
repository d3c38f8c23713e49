#pragma once
// The Rotator overlay over the Coach in the headless harness, with the helpers its tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "keyboard/coach_world.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/radio_button.h"
#include "rotator/rotator_overlay.h"

namespace hm::test {

struct OverlayWorld : CoachWorld {
    using CoachWorld::CoachWorld;

    // Opens the Coach, then the overlay with its "R", and lets both fades finish.
    RotatorOverlay& open() {
        if (!coach()) openCoach();
        tap("coach.rotator");
        h.stepMs(500);
        return *overlay();
    }
    // Selects a preset as the parent would have left it (the working preset filled from it)
    // and opens the overlay again, without fades: one world serves a table of starting points.
    void reopenAt(bool factory, int index) {
        if (!coach()) openCoach();
        h.scenes().hideOverlay(Transition::None, 0);
        app.isFactory = factory;
        (factory ? app.presetIndx : app.userPresetIndx) = index;
        fillWorkingPreset(app);
        app.playPar = app.playIntv1 = app.playIntv2 = true;
        h.scenes().showOverlay(RotatorOverlay::kId, Transition::None, 0);
        frame();
    }
    RotatorOverlay* overlay() { return dynamic_cast<RotatorOverlay*>(h.scenes().find("rotator")); }
    bool overlayShown() { return h.scenes().overlayId() == "rotator"; }
    // The close image, and the fade out.
    void close() {
        tap("rotator.close");
        h.stepMs(500);
    }

    // The nine displays: parallel, voice 1 steps 1..4, voice 2 steps 1..4.
    std::vector<std::string> displays() {
        std::vector<std::string> out;
        for (int i = 0; i < RotatorEditor::kValues; ++i) out.push_back(textOf(RotatorOverlay::displayName(i)));
        return out;
    }
    Color colorOf(const std::string& name) { return h.colorOf(name).value_or(Color{-1, -1, -1, -1}); }
    bool isGreen(const std::string& name) {
        Color c = colorOf(name);
        return c.r == 0 && c.g == 1 && c.b == 0;
    }
    bool isRed(const std::string& name) {
        Color c = colorOf(name);
        return c.r == 1 && c.g == 0 && c.b == 0;
    }
    SheetSwitch* sheetSwitch(const std::string& name) { return dynamic_cast<SheetSwitch*>(display.find(name)); }
    bool ticked(const std::string& name) {
        SheetSwitch* s = sheetSwitch(name);
        return s && s->isOn() && s->frame() == SheetSwitch::kOn;
    }

    // A press held on a named object, and its lift.
    void down(const std::string& name) {
        Point p = centre(name);
        touch(TouchPhase::Began, p.x, p.y);
    }
    void up(const std::string& name) {
        Point p = centre(name);
        touch(TouchPhase::Ended, p.x, p.y);
    }
    // One whole press of "Play".
    void play() {
        down("rotator.play");
        frame();
        up("rotator.play");
        frame();
    }

    // The alert on top: its texts, and an answer by its button's label, once it has faded in
    // (then a few frames for the result to arrive).
    bool alertShown() { return currentAlert(display) != nullptr; }
    std::vector<std::string> alertButtons() {
        Alert* a = currentAlert(display);
        return a ? a->options().buttons : std::vector<std::string>{};
    }
    void answer(const std::string& label) {
        h.stepMs(200);
        Alert* a = currentAlert(display);
        ASSERT_NE(a, nullptr) << "no alert to answer with " << label;
        const auto& b = a->options().buttons;
        for (size_t i = 0; i < b.size(); ++i)
            if (b[i] == label) {
                ASSERT_TRUE(h.tapObject("alert.button" + std::to_string(i + 1)));
                frames(3);
                return;
            }
        FAIL() << "the alert has no button " << label;
    }

    // The bars whose samples started since the last clearSounds.
    std::vector<int> soundedBars() {
        std::vector<int> bars;
        for (const auto& s : h.sounded())
            for (int b = 1; b <= 37; ++b)
                if (coach()->keyboard()->sample(b) == s.sample) bars.push_back(b);
        std::sort(bars.begin(), bars.end());
        return bars;
    }
    std::vector<std::string> storedNames(const std::string& key) {
        std::vector<std::string> names;
        auto it = store.values.find(key);
        if (it == store.values.end()) return names;
        if (auto list = presetsFromValue(it->second))
            for (const Preset& p : *list) names.push_back(p.name);
        return names;
    }
};

}  // namespace hm::test
