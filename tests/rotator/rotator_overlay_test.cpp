// The Rotator settings overlay over the Coach, through real touches in the headless harness:
// every control, the preview on the keyboard beneath, the alerts, the close and what the Coach
// stores and shows then; and the overlay over a parent that is not the Coach.
#include <gtest/gtest.h>

#include "overlay_world.h"

namespace hm {
namespace {

using test::OverlayWorld;
using Strings = std::vector<std::string>;

// Texts in the order of OverlayWorld::displays(): parallel first, then voice 1 steps 1 to 4, then
// voice 2 steps 1 to 4. Positive values carry a sign. User_1 has the same body, so tests in user
// mode compare against this list too.
const Strings kRotator1{"+4", "+2", "+7", "-7", "+7", "-9", "+7", "+5", "+7"};

// Fills the store the Coach reads when it opens, so a test must call this before openCoach() or
// open(). The first number is the picker's family; tests that pass 3 start away from the Rotator,
// which is family 2.
void storeSelection(test::MemoryStore& s, int f, int t, int d) {
    s.values["pickIndex"] = Value(f);
    s.values["pickIndex2"] = Value(t);
    s.values["pickIndex3"] = Value(d);
}
// A stored user list of `n` presets: "User_1" (Rotator 1's body) and then User_2.. with bodies
// whose parallel is the preset's number.
void storeUserPresets(test::MemoryStore& s, int n, int selected) {
    // User_1 comes from the built-in defaults and the loop starts at 2, so a preset's number
    // equals its 1-based place in the list. An n of 1 or less still gives one entry.
    std::vector<Preset> list{RotatorState().userPresetsDef[0]};
    // The body makes each display easy to predict: User_3 shows +3, then +1 +2 +3 +4, then -1 -2
    // -3 -4. Voice 1 is positive and voice 2 negative, so swapped voices would show up.
    for (int i = 2; i <= n; ++i) list.push_back(Preset{"User_" + std::to_string(i), PresetBody{i, {1, 2, 3, 4}, {-1, -2, -3, -4}}});
    s.values["userPresets"] = presetsToValue(list);
    // The selection is 1-based, as in userPresetIndx.
    s.values["userPresetIndx"] = Value(selected);
    // This leaves the world in user mode. A test that wants factory mode must set isFactory to
    // true after this call and before the Coach opens.
    s.values["isFactory"] = Value(false);
}

// Shared edges count as inside, so an item flush with the panel's border still passes.
bool inside(const Bounds& inner, const Bounds& outer) {
    return inner.xMin >= outer.xMin && inner.xMax <= outer.xMax && inner.yMin >= outer.yMin &&
           inner.yMax <= outer.yMax;
}
// Boxes must overlap by more than half a unit on both axes, which forgives rounding and touching
// edges. With a ending at x = 100, a neighbour starting at 99.6 does not overlap (99.6 is not
// below 99.5), while one starting at 99 does if they also meet vertically.
bool overlap(const Bounds& a, const Bounds& b) {
    return a.xMin < b.xMax - 0.5f && b.xMin < a.xMax - 0.5f && a.yMin < b.yMax - 0.5f && b.yMin < a.yMax - 0.5f;
}

TEST(RotatorOverlay, RFadesItInOverTheCoachShowingTheWorkingPresetInFactoryMode) {
    OverlayWorld w;
    w.openCoach();
    // A nonzero rotor count is planted here so that the zero checked further down can only come
    // from opening the overlay.
    w.app.rotorCnt = 3;
    w.tap("coach.rotator");
    w.frames(12);
    EXPECT_TRUE(w.overlayShown());
    const float mid = w.h.opacityOf("rotator");
    EXPECT_GT(mid, 0.2f);
    EXPECT_LT(mid, 0.8f) << "a fade of 400 ms is under way";
    w.h.stepMs(300);
    EXPECT_FLOAT_EQ(w.h.opacityOf("rotator"), 1);
    // The overlay lies over the Coach's scene and does not replace it, so the current scene id
    // stays the same.
    EXPECT_EQ(w.h.scenes().currentId(), "vibe");

    EXPECT_EQ(w.app.rotorCnt, 0);
    EXPECT_EQ(w.textOf("rotator.title"), "Rotator Settings and Presets");
    EXPECT_TRUE(w.ticked("rotator.factory"));
    EXPECT_FALSE(w.ticked("rotator.user"));
    EXPECT_EQ(w.textOf("rotator.presetCaption"), "Factory Preset");
    EXPECT_EQ(w.textOf("rotator.presetName"), "Rotator 1");
    EXPECT_EQ(w.displays(), kRotator1);
    EXPECT_FALSE(w.h.isVisible("rotator.save"));
    EXPECT_FALSE(w.h.isVisible("rotator.delete"));
    for (const char* box : {"rotator.mute.par", "rotator.mute.v1", "rotator.mute.v2"}) EXPECT_FALSE(w.ticked(box)) << box;
    for (int i = 0; i < RotatorEditor::kValues; ++i) {
        // Red at full opacity is the resting state: green marks the step being previewed, and a
        // reduced opacity marks a muted voice.
        EXPECT_TRUE(w.isRed(RotatorOverlay::displayName(i))) << i;
        EXPECT_FLOAT_EQ(w.h.opacityOf(RotatorOverlay::displayName(i)), 1) << i;
    }
    EXPECT_TRUE(w.isRed("rotator.presetName"));
    for (const char* label : {"rotator.title", "rotator.label.parallel", "rotator.label.v1", "rotator.label.v2",
                              "rotator.label.mute.par", "rotator.label.factory", "rotator.label.user",
                              "rotator.presetCaption"}) {
        // The channels are compared one by one so that alpha plays no part in the match.
        Color c = w.colorOf(label);
        EXPECT_TRUE(c.r == kGold.r && c.g == kGold.g && c.b == kGold.b) << label;
    }
    EXPECT_EQ(w.textOf("rotator.label.parallel"), "Parallel Voice");
    EXPECT_EQ(w.textOf("rotator.label.v2"), "Rotate Voice 2");
    EXPECT_EQ(w.textOf("rotator.label.mute.v1"), "Mute");
    EXPECT_EQ(w.textOf("rotator.label.factory"), "Factory");
    EXPECT_EQ(w.textOf("rotator.label.user"), "User");
    EXPECT_EQ(w.buttonLabel("rotator.play"), "Play");
    EXPECT_EQ(w.buttonLabel("rotator.plus.v2.4"), "+");
    EXPECT_EQ(w.buttonLabel("rotator.minus.par"), "-");

    // The check boxes and radio buttons are drawn from the two-frame sheet; the close image.
    auto* sheet = dynamic_cast<Image*>(w.display.find("rotator.mute.v1.sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->file(), "images/checkSheet.png");
    EXPECT_EQ(sheet->frameCount(), 2);
    auto* closeFace = dynamic_cast<Image*>(w.display.find("rotator.close.default"));
    ASSERT_NE(closeFace, nullptr);
    EXPECT_EQ(closeFace->file(), "images/closebtn.png");

    // Every text the overlay shows is in the display font.
    int texts = 0;
    // The lambda calls itself for nested groups, so it needs a std::function to capture by
    // reference; a plain auto lambda could not name itself. Empty texts are skipped because they
    // show nothing.
    std::function<void(DisplayObject&)> walk = [&](DisplayObject& o) {
        if (auto* t = dynamic_cast<Text*>(&o); t && !t->text().empty()) {
            ++texts;
            EXPECT_EQ(t->style().font, w.app.fontName) << t->name() << " \"" << t->text() << "\"";
        }
        if (auto* g = dynamic_cast<Group*>(&o))
            for (const auto& c : g->children()) walk(*c);
    };
    walk(w.overlay()->view());
    // Without a lower bound, a walk that found no texts would pass the font check without testing
    // anything.
    EXPECT_GE(texts, 30);
}

TEST(RotatorOverlay, ThePanelFitsEveryDrawingAreaWithNothingOverlapping) {
    struct Size {
        int w, h;
    };
    // The three shapes are 3:2, about 16:9 and 4:3, so both a wider and a taller area than the
    // first are laid out.
    for (Size s : {Size{1200, 800}, Size{1423, 800}, Size{1200, 900}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        OverlayWorld w(false, "en", s.w, s.h);
        // The store must be filled before open(), which creates the Coach. User mode is the fuller
        // layout, since factory mode hides Save and Delete.
        storeUserPresets(w.store, 2, 2);  // user mode: Save and Delete shown too
        w.open();
        ASSERT_EQ(w.display.contentWidth(), s.w);
        ASSERT_EQ(w.display.contentHeight(), s.h);
        const Bounds screen{0, 0, static_cast<float>(s.w), static_cast<float>(s.h)};
        const Bounds panel = w.display.find("rotator.panel")->stageBounds();
        EXPECT_TRUE(inside(panel, screen));
        // The keyboard scene's chord name and notes lines stay in view above the panel.
        EXPECT_GT(panel.yMin, w.display.find("coach.notesLine")->y() + 20);

        // Every control and text of the panel, in the panel, apart from each other.
        std::vector<std::pair<std::string, Bounds>> items;
        auto collect = [&](Group& g) {
            for (const auto& c : g.children()) {
                // Backing shapes and the two nested groups span other items and would overlap them
                // by design. The groups' children are collected by their own calls instead.
                if (c->kind() == ObjectKind::RoundedRect || c->name() == "rotator.modes" ||
                    c->name() == "rotator.content")
                    continue;
                if (auto* t = dynamic_cast<Text*>(c.get()); t && t->text().empty()) continue;
                items.emplace_back(c->name(), c->stageBounds());
            }
        };
        for (const char* group : {"rotator.group", "rotator.content", "rotator.modes"})
            collect(*dynamic_cast<Group*>(w.display.find(group)));
        // This guards the loops below: if the collecting missed a group, the checks would run on
        // too few items and still pass.
        EXPECT_GE(items.size(), 45u);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(inside(items[i].second, panel)) << items[i].first;
            // Starting at i + 1 compares each pair once and never an item with itself; 45 items
            // make 990 pairs.
            for (size_t j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(overlap(items[i].second, items[j].second)) << items[i].first << " / " << items[j].first;
        }
        // The close image sits in the panel's top-right corner; Play is the large square.
        const Bounds close = w.display.find("rotator.close")->stageBounds();
        EXPECT_LT(panel.xMax - close.xMax, 20);
        EXPECT_LT(close.yMin - panel.yMin, 20);
        const Bounds play = w.display.find("rotator.play")->stageBounds();
        EXPECT_FLOAT_EQ(play.width(), play.height());
        EXPECT_GT(play.width(), 2 * w.display.find("rotator.save")->stageBounds().height());
    }
}

// The nine "-" and "+" act on release, stop at -12 and +12, and each press rebuilds the working
// preset from the nine displays and restarts the rotation.
TEST(RotatorOverlay, IntervalButtonsEditTheWorkingPresetWithinTwelveSemitones) {
    struct Case {
        int factoryIndex;  // the preset selected when the overlay opens
        const char* button;
        int times;
        const char* display;
        const char* want;
    };
    // The factory preset sets the starting value. Rotator 1's voice 2 step 1 is -9, so nine
    // presses of plus give 0, shown without a sign. Its voice 1 step 4 is +7: five presses reach
    // +12 and the other three leave it there.
    const Case cases[] = {
        {1, "rotator.plus.par", 1, "rotator.parallel", "+5"},
        {1, "rotator.minus.v1.1", 2, "rotator.v1.1", "0"},
        {1, "rotator.minus.v1.1", 3, "rotator.v1.1", "-1"},
        {1, "rotator.plus.v2.1", 9, "rotator.v2.1", "0"},
        {15, "rotator.plus.par", 1, "rotator.parallel", "+12"},  // HLRotor 8 stands at +12
        {4, "rotator.minus.v2.4", 1, "rotator.v2.4", "-12"},     // Sorvek 1 stands at -12
        {1, "rotator.plus.v1.4", 8, "rotator.v1.4", "+12"},      // +7 runs into the top
    };
    OverlayWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " x" + std::to_string(c.times));
        // Refilling the working preset from the factory list keeps the edits of one case out of
        // the next.
        w.reopenAt(true, c.factoryIndex);
        // This has to be a copy. A reference into factoryPresets would be compared with itself
        // below and could never reveal a changed list.
        const Preset factory = w.app.factoryPresets[static_cast<size_t>(c.factoryIndex - 1)];
        for (int i = 0; i < c.times; ++i) {
            w.play();  // the rotor moves on, so the restart shows
            ASSERT_GT(w.app.rotorCnt, 0);
            w.down(c.button);
            w.frame();
            if (i == 0) {
                EXPECT_NE(w.app.rotorCnt, 0) << "nothing happens before the release";
            }
            w.up(c.button);
            w.frame();
            // The restart happens on each release, also when the value is already at its limit and
            // does not move, as in the two cases that start at +12 and -12.
            EXPECT_EQ(w.app.rotorCnt, 0);
        }
        EXPECT_EQ(w.textOf(c.display), c.want);
        // The working preset is exactly what the nine displays show.
        const PresetBody& p = w.app.rotCurrentPreset;
        // The expected texts are built from the working preset in display order, so a value
        // written to the wrong voice or step makes the lists differ.
        Strings shown{intervalText(p.parallel)};
        for (int v : p.voice1) shown.push_back(intervalText(v));
        for (int v : p.voice2) shown.push_back(intervalText(v));
        EXPECT_EQ(w.displays(), shown);
        // Only the working preset changed: the factory list and the name stay.
        EXPECT_EQ(w.app.factoryPresets[static_cast<size_t>(c.factoryIndex - 1)], factory);
        EXPECT_EQ(w.textOf("rotator.presetName"), factory.name);
    }
}

TEST(RotatorOverlay, MuteBoxesSetTheVoiceFieldsDimTheirDisplaysAndRestartTheRotation) {
    struct Case {
        const char* box;
        // A pointer to member lets one loop check three different flags. The flag means the voice
        // plays while the ticked box means it is muted, so the two are opposites.
        bool RotatorState::*field;
        std::vector<int> displays;
    };
    const Case cases[] = {
        {"rotator.mute.par", &RotatorState::playPar, {0}},
        {"rotator.mute.v1", &RotatorState::playIntv1, {1, 2, 3, 4}},
        {"rotator.mute.v2", &RotatorState::playIntv2, {5, 6, 7, 8}},
    };
    OverlayWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        w.reopenAt(true, 1);
        w.play();
        // The rotor was moved on just before, so the zero below shows that the mute itself
        // restarts the rotation. The second round does the same for unmuting.
        w.tap(c.box);
        EXPECT_TRUE(w.ticked(c.box));
        EXPECT_FALSE(w.app.*c.field);
        EXPECT_EQ(w.app.rotorCnt, 0);
        for (int i = 0; i < RotatorEditor::kValues; ++i) {
            // Display 0 is the parallel, 1 to 4 are voice 1 and 5 to 8 are voice 2. The other
            // displays must stay at full opacity, so each index is checked and not just the dimmed
            // ones.
            const bool dimmed = std::find(c.displays.begin(), c.displays.end(), i) != c.displays.end();
            EXPECT_FLOAT_EQ(w.h.opacityOf(RotatorOverlay::displayName(i)), dimmed ? 0.3f : 1.0f) << i;
        }
        w.play();
        w.tap(c.box);
        EXPECT_FALSE(w.ticked(c.box));
        EXPECT_TRUE(w.app.*c.field);
        EXPECT_EQ(w.app.rotorCnt, 0);
        for (int i = 0; i < RotatorEditor::kValues; ++i)
            EXPECT_FLOAT_EQ(w.h.opacityOf(RotatorOverlay::displayName(i)), 1.0f) << i;
    }
}

TEST(RotatorOverlay, OpeningTakesTheMutesFromMyappAndTheyOutliveTheOverlay) {
    OverlayWorld w;
    w.openCoach();
    // The flag is set on the shared state after the Coach is up and before the overlay opens, so
    // the ticked box can only have been read from there.
    w.app.playIntv2 = false;
    w.open();
    EXPECT_FALSE(w.ticked("rotator.mute.par"));
    EXPECT_FALSE(w.ticked("rotator.mute.v1"));
    EXPECT_TRUE(w.ticked("rotator.mute.v2"));
    EXPECT_FLOAT_EQ(w.h.opacityOf("rotator.v2.3"), 0.3f);
    EXPECT_FLOAT_EQ(w.h.opacityOf("rotator.v1.3"), 1.0f);
    w.tap("rotator.mute.par");
    w.close();
    EXPECT_FALSE(w.app.playPar);
    EXPECT_FALSE(w.app.playIntv2);
    // count() looks without touching the map; operator[] would insert the missing key.
    EXPECT_EQ(w.store.values.count("playPar"), 0u) << "mutes are never stored";
    // The keyboard plays with them: C at step 1 of Rotator 1 keeps only voice 1's D.
    w.press(8);
    // Bar 8 is C. With the parallel (+4) and voice 2 (-9) muted, only voice 1's +2 is added,
    // giving bar 10, which is D.
    EXPECT_EQ(w.textOf("coach.notesLine"), "C - D");
}

TEST(RotatorOverlay, FactoryAndUserRadioButtonsSwitchTheModeAndWhatIsShown) {
    OverlayWorld w;
    storeUserPresets(w.store, 3, 3);
    // This overrides the user mode that storeUserPresets has just written. The user selection of 3
    // stays in the store and is what the User button brings up later.
    w.store.values["isFactory"] = Value(true);
    w.store.values["presetIndx"] = Value(2);
    w.open();
    EXPECT_EQ(w.textOf("rotator.presetName"), "Rotator 2");
    EXPECT_EQ(w.displays(), (Strings{"-1", "+6", "+9", "-8", "+4", "+7", "+3", "-5", "+3"}));

    // Playing first makes the rotor count nonzero, so the zero after the tap proves that the mode
    // switch restarts the rotation.
    w.play();
    w.tap("rotator.user");
    EXPECT_FALSE(w.app.isFactory);
    EXPECT_EQ(w.app.rotorCnt, 0);
    EXPECT_TRUE(w.ticked("rotator.user"));
    EXPECT_FALSE(w.ticked("rotator.factory"));
    EXPECT_EQ(w.textOf("rotator.presetCaption"), "User Preset");
    EXPECT_EQ(w.textOf("rotator.presetName"), "User_3");
    EXPECT_EQ(w.displays(), (Strings{"+3", "+1", "+2", "+3", "+4", "-1", "-2", "-3", "-4"}));
    // The selection is 1-based and the vector 0-based, so User_3 is element 2. The switch refills
    // the working preset as well as the displays.
    EXPECT_EQ(w.app.rotCurrentPreset, w.app.userPresets[2].body);
    EXPECT_TRUE(w.h.isVisible("rotator.save"));
    EXPECT_TRUE(w.h.isVisible("rotator.delete"));

    // A radio button does not toggle: a tap on the chosen one must not untick it and leave neither
    // mode on.
    w.tap("rotator.user");  // the one already on: nothing
    EXPECT_TRUE(w.ticked("rotator.user"));
    EXPECT_FALSE(w.app.isFactory);

    w.play();
    w.tap("rotator.factory");
    EXPECT_TRUE(w.app.isFactory);
    EXPECT_EQ(w.app.rotorCnt, 0);
    EXPECT_TRUE(w.ticked("rotator.factory"));
    EXPECT_EQ(w.textOf("rotator.presetCaption"), "Factory Preset");
    EXPECT_EQ(w.textOf("rotator.presetName"), "Rotator 2") << "each mode keeps its own index";
    EXPECT_EQ(w.app.rotCurrentPreset, w.app.factoryPresets[1].body);
    EXPECT_FALSE(w.h.isVisible("rotator.save"));
    EXPECT_FALSE(w.h.isVisible("rotator.delete"));
}

TEST(RotatorOverlay, PresetStepsStopAtBothEndsOfEitherList) {
    struct Case {
        bool factory;
        int start;
        const char* button;
        const char* wantName;
    };
    // Index 16 is the last factory preset and 3 the last of the stored user presets. Each list is
    // tried at both ends in both directions; a step past an end stays put and does not wrap
    // around.
    const Case cases[] = {
        {true, 1, "rotator.plus.preset", "Rotator 2"},  {true, 1, "rotator.minus.preset", "Rotator 1"},
        {true, 16, "rotator.plus.preset", "HLRotor 9"}, {true, 16, "rotator.minus.preset", "HLRotor 8"},
        {false, 1, "rotator.minus.preset", "User_1"},   {false, 1, "rotator.plus.preset", "User_2"},
        {false, 3, "rotator.plus.preset", "User_3"},    {false, 3, "rotator.minus.preset", "User_2"},
    };
    OverlayWorld w;
    // The user list must be in the store before the first reopenAt, which opens the Coach. Later
    // rounds reuse that Coach and set the mode and index directly.
    storeUserPresets(w.store, 3, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.factory ? "factory " : "user ") + std::to_string(c.start) + " " + c.button);
        w.reopenAt(c.factory, c.start);
        // The edit must be gone even where the step cannot move: at Rotator 1 a press of minus
        // keeps the name, but the working preset is filled from the list again, so the parallel
        // goes back from +5 to +4.
        w.tap("rotator.plus.par");  // an edit, dropped by the step
        w.play();
        w.down(c.button);
        w.frame();
        EXPECT_NE(w.app.rotorCnt, 0) << "nothing happens before the release";
        w.up(c.button);
        w.frame();
        EXPECT_EQ(w.app.rotorCnt, 0);
        EXPECT_EQ(w.textOf("rotator.presetName"), c.wantName);
        EXPECT_EQ(w.app.rotCurrentPreset, w.app.selectedPreset().body);
        EXPECT_EQ(w.app.selectedPreset().name, c.wantName);
        // The first and the last of the nine displays are compared with the list, next to the
        // check of the whole body above.
        EXPECT_EQ(w.textOf("rotator.parallel"), intervalText(w.app.selectedPreset().body.parallel));
        EXPECT_EQ(w.textOf("rotator.v2.4"), intervalText(w.app.selectedPreset().body.voice2[3]));
    }
}

TEST(RotatorOverlay, SaveAsksAndYesAppendsTheEditedPresetUnderTheNextNumber) {
    OverlayWorld w;
    storeUserPresets(w.store, 3, 1);
    w.open();
    // The edit makes the preset to be saved differ from User_1, so an append that copied the
    // stored body and not the working preset would be caught.
    w.tap("rotator.plus.v1.2");  // +7 -> +8
    w.tap("rotator.save");
    w.frame();
    ASSERT_TRUE(w.alertShown());
    EXPECT_EQ(w.textOf("alert.title"), "Do you want to SAVE preset: ");
    EXPECT_EQ(w.textOf("alert.message"), "User_4");
    EXPECT_EQ(w.alertButtons(), (Strings{"YES", "NO"}));

    // answer() asserts inside a helper, so a failure there ends only the helper and the test goes
    // on. The checks that follow must therefore stand on their own.
    w.answer("NO");
    EXPECT_FALSE(w.alertShown());
    EXPECT_EQ(w.app.userPresets.size(), 3u);
    EXPECT_EQ(w.textOf("rotator.presetName"), "User_1");
    EXPECT_EQ(w.textOf("rotator.v1.2"), "+8") << "NO keeps the edit";

    w.tap("rotator.save");
    w.frame();
    w.answer("YES");
    ASSERT_EQ(w.app.userPresets.size(), 4u);
    EXPECT_EQ(w.app.userPresets[3].name, "User_4");
    // This is User_1's body with one change, voice 1 step 2 raised from 7 to 8. The parallel stays
    // 4, which happens to equal the new number.
    EXPECT_EQ(w.app.userPresets[3].body, (PresetBody{4, {2, 8, -7, 7}, {-9, 7, 5, 7}}));
    EXPECT_EQ(w.app.userPresets[0], RotatorState().userPresetsDef[0]) << "User_1 never changes";
    // Saving also moves the selection to the new last entry, so the name, the displays and any
    // later Delete refer to User_4.
    EXPECT_EQ(w.app.userPresetIndx, 4);
    EXPECT_EQ(w.textOf("rotator.presetName"), "User_4");
    EXPECT_EQ(w.displays(), (Strings{"+4", "+2", "+8", "-7", "+7", "-9", "+7", "+5", "+7"}));
    EXPECT_TRUE(w.h.isVisible("rotator.delete"));
    // The overlay is still open here, so the list in the store was written by the answer and not
    // by closing.
    EXPECT_EQ(w.storedNames("userPresets").size(), 4u) << "a confirmed save is stored at once";
}

TEST(RotatorOverlay, DeleteAsksRemovesTheSelectedPresetAndHidesItselfAtTheLastOne) {
    OverlayWorld w;
    storeUserPresets(w.store, 3, 3);
    w.open();
    EXPECT_TRUE(w.h.isVisible("rotator.delete"));
    w.tap("rotator.delete");
    w.frame();
    ASSERT_TRUE(w.alertShown());
    EXPECT_EQ(w.textOf("alert.title"), "Do you want to DELETE preset: ");
    EXPECT_EQ(w.textOf("alert.message"), "User_3");
    EXPECT_EQ(w.alertButtons(), (Strings{"YES", "NO"}));
    w.answer("NO");
    EXPECT_EQ(w.app.userPresets.size(), 3u);
    EXPECT_EQ(w.textOf("rotator.presetName"), "User_3");

    w.tap("rotator.delete");
    w.frame();
    w.answer("YES");
    EXPECT_EQ(w.app.userPresets.size(), 2u);
    // Deleting the selected last entry moves the index from 3 to 2, which keeps it inside the
    // shortened list. The working preset follows: User_2's parallel is 2.
    EXPECT_EQ(w.app.userPresetIndx, 2);
    EXPECT_EQ(w.textOf("rotator.presetName"), "User_2") << "the one before is selected";
    EXPECT_EQ(w.textOf("rotator.parallel"), "+2");
    EXPECT_TRUE(w.h.isVisible("rotator.delete"));

    w.tap("rotator.delete");
    w.frame();
    EXPECT_EQ(w.textOf("alert.message"), "User_2");
    w.answer("YES");
    EXPECT_EQ(w.app.userPresets.size(), 1u);
    EXPECT_EQ(w.textOf("rotator.presetName"), "User_1");
    EXPECT_EQ(w.displays(), kRotator1);
    // Delete is hidden by the deletion that leaves one preset, not by the list's length alone.
    // Opening the overlay or switching to user mode shows the button even with only User_1.
    EXPECT_FALSE(w.h.isVisible("rotator.delete")) << "only one preset left";
    EXPECT_TRUE(w.h.isVisible("rotator.save"));

    // A mode switch offers it again; pressing it then is refused.
    w.tap("rotator.factory");
    w.tap("rotator.user");
    // Because the button can be visible with a single preset, the refusal has to happen when it is
    // pressed; hiding it is not enough.
    EXPECT_TRUE(w.h.isVisible("rotator.delete"));
}

TEST(RotatorOverlay, OpeningInUserModeWithOnlyUser1ShowsDeleteAndRefusesIt) {
    OverlayWorld w;
    storeUserPresets(w.store, 1, 1);
    w.open();
    EXPECT_TRUE(w.h.isVisible("rotator.save"));
    ASSERT_TRUE(w.h.isVisible("rotator.delete"));
    w.tap("rotator.delete");
    w.frame();
    ASSERT_TRUE(w.alertShown());
    EXPECT_EQ(w.textOf("alert.title"), "Sorry! You can not DELETE the first user preset: ");
    EXPECT_EQ(w.textOf("alert.message"), "User_1");
    // A refusal offers a single button, so there is no answer that could delete User_1.
    EXPECT_EQ(w.alertButtons(), (Strings{"OK"}));
    w.answer("OK");
    EXPECT_FALSE(w.alertShown());
    EXPECT_EQ(w.app.userPresets.size(), 1u);
    EXPECT_EQ(w.textOf("rotator.presetName"), "User_1");
    EXPECT_TRUE(w.h.isVisible("rotator.delete"));
    EXPECT_TRUE(w.overlayShown());
}

// The preview plays F (bar 13) on the Coach's keyboard beneath; its step's displays are green
// while the press lasts.
TEST(RotatorOverlay, PlayPreviewsTheStepsOnTheKeyboardBeneath) {
    OverlayWorld w;
    w.open();
    struct Step {
        int step;
        const char* notes;
        std::vector<int> bars;
        std::vector<const char*> green;
    };
    // The base note is bar 13 and voice 2 counts from the parallel, not from the base. Step 1:
    // parallel 13 + 4 = 17 (A), voice 1 13 + 2 = 15 (G), voice 2 17 - 9 = 8 (C). Notes are listed
    // as base, parallel, voice 1, voice 2, bars in ascending order. The fifth row shows the rotor
    // wrapping from step 4 to step 1.
    const Step steps[] = {
        {1, "F - A - G - C", {8, 13, 15, 17}, {"rotator.parallel", "rotator.v1.1", "rotator.v2.1"}},
        {2, "F - A - C - E", {13, 17, 20, 24}, {"rotator.parallel", "rotator.v1.2", "rotator.v2.2"}},
        {3, "F - A - A# - D", {6, 13, 17, 22}, {"rotator.parallel", "rotator.v1.3", "rotator.v2.3"}},
        {4, "F - A - C - E", {13, 17, 20, 24}, {"rotator.parallel", "rotator.v1.4", "rotator.v2.4"}},
        {1, "F - A - G - C", {8, 13, 15, 17}, {"rotator.parallel", "rotator.v1.1", "rotator.v2.1"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.step);
        // Sounds pile up in the harness, so the record is cleared before each press; otherwise
        // soundedBars() would also return the bars of earlier steps.
        w.h.clearSounds();
        w.down("rotator.play");
        // The counter moves on at the press, not at the release, and it already names the step
        // being heard. These checks run before any frame, so the press must do its work at once.
        EXPECT_EQ(w.app.rotorCnt, s.step);
        EXPECT_EQ(w.textOf("coach.chordLine"), std::to_string(s.step));
        EXPECT_EQ(w.textOf("coach.notesLine"), s.notes);
        EXPECT_EQ(w.coach()->keyboard()->litBars(), s.bars);
        for (int i = 0; i < RotatorEditor::kValues; ++i) {
            const std::string name = RotatorOverlay::displayName(i);
            const bool green = std::find(s.green.begin(), s.green.end(), name) != s.green.end();
            EXPECT_EQ(w.isGreen(name), green) << name;
            EXPECT_EQ(w.isRed(name), !green) << name;
        }
        // The samples get a few frames to start before they are counted, unlike the lit bars,
        // which are checked straight after the touch.
        w.frames(5);
        EXPECT_EQ(w.soundedBars(), s.bars);
        EXPECT_TRUE(w.isGreen("rotator.parallel")) << "green while the press lasts";
        w.up("rotator.play");
        for (int i = 0; i < RotatorEditor::kValues; ++i) EXPECT_TRUE(w.isRed(RotatorOverlay::displayName(i))) << i;
        EXPECT_TRUE(w.coach()->keyboard()->litBars().empty()) << "the release lets the chord go";
        EXPECT_EQ(w.textOf("coach.notesLine"), s.notes) << "the lines keep what they show";
        w.frame();
    }
}

TEST(RotatorOverlay, PlayTurnsRedAgainWhenTheFingerMovesAndACancelReleasesTheChord) {
    OverlayWorld w;
    w.open();
    w.down("rotator.play");
    EXPECT_TRUE(w.isGreen("rotator.v1.1"));
    Point p = w.centre("rotator.play");
    w.touch(TouchPhase::Moved, p.x + 3, p.y + 3);
    EXPECT_TRUE(w.isRed("rotator.v1.1"));
    EXPECT_TRUE(w.isRed("rotator.parallel"));
    // Colours and chord end at different times: any move turns the displays red, but the bars stay
    // lit until the touch ends or is cancelled.
    EXPECT_EQ(w.coach()->keyboard()->litBars(), (std::vector<int>{8, 13, 15, 17})) << "a move only recolours";
    w.touch(TouchPhase::Cancelled, p.x + 3, p.y + 3);
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
    // Only the press advances the rotor. If a move or a cancel did so too, one touch would skip
    // steps.
    EXPECT_EQ(w.app.rotorCnt, 1);
}

TEST(RotatorOverlay, ZerosStayRedAndAMutedParallelStillLightsItsDisplayButIsSilent) {
    OverlayWorld w;
    w.store.values["presetIndx"] = Value(14);  // HLRotor 7: 4, (-2, 1, 0, 7), (2, 6, 3, 8)
    w.open();
    w.tap("rotator.mute.par");
    // Step 2 has no checks of its own; it is played only to bring the rotor to step 3, where voice
    // 1 is 0.
    for (int step = 1; step <= 3; ++step) {
        w.h.clearSounds();
        w.down("rotator.play");
        if (step == 1) {
            // The parallel is muted, yet its value of 4 still shifts voice 2. Leaving it out would
            // give 13 + 2 = 15 in place of 19.
            EXPECT_TRUE(w.isGreen("rotator.parallel")) << "mutes leave the colouring alone";
            // F, voice 1 at 13 - 2 = 11 (D#), voice 2 from the silent parallel: 13 + 4 + 2 = 19 (B).
            EXPECT_EQ(w.textOf("coach.notesLine"), "F - D# - B");
            w.frames(3);
            EXPECT_EQ(w.soundedBars(), (std::vector<int>{11, 13, 19}));
        }
        if (step == 3) {
            EXPECT_TRUE(w.isRed("rotator.v1.3")) << "a resting voice is not lit";
            EXPECT_TRUE(w.isGreen("rotator.v2.3"));
            // Voice 1's 0 means a rest, not a doubled base note, so it adds nothing to the line.
            // Voice 2 lands on bar 20, which is C.
            EXPECT_EQ(w.textOf("coach.notesLine"), "F - C");  // voice 2: 13 + 4 + 3
        }
        w.up("rotator.play");
        w.frame();
    }
    // A parallel of 0 stays red too.
    w.tap("rotator.mute.par");
    // The parallel of this preset is 4, so four presses bring it to 0, and each of them restarts
    // the rotation. That is why the next press is step 1 and not step 4.
    for (int i = 0; i < 4; ++i) w.tap("rotator.minus.par");
    EXPECT_EQ(w.textOf("rotator.parallel"), "0");
    w.down("rotator.play");
    EXPECT_EQ(w.app.rotorCnt, 1) << "the edit restarted the rotation";
    EXPECT_TRUE(w.isRed("rotator.parallel"));
    EXPECT_TRUE(w.isGreen("rotator.v1.1"));
    w.up("rotator.play");
}

TEST(RotatorOverlay, ThePreviewPlaysTheDisplayedValuesAfterEveryKindOfChange) {
    OverlayWorld w;
    storeUserPresets(w.store, 2, 1);
    // The user list is stored but the test starts in factory mode, so the mode switch further down
    // is itself one of the changes tried.
    w.store.values["isFactory"] = Value(true);
    w.open();
    // Presses Play, reads the step and the notes while it is down, and lets go. It advances the
    // rotor, so a result starting with 1 shows that the change before it restarted the rotation.
    auto firstStep = [&] {
        w.down("rotator.play");
        std::string notes = w.textOf("coach.notesLine");
        int step = w.app.rotorCnt;
        w.up("rotator.play");
        w.frame();
        return std::to_string(step) + " " + notes;
    };
    w.tap("rotator.plus.v1.1");  // +2 -> +3: G#
    EXPECT_EQ(firstStep(), "1 F - A - G# - C");
    w.tap("rotator.plus.preset");  // Rotator 2: -1, 6, 7 -> E, B, B
    // The parallel is 13 - 1 = 12 (E), voice 1 is 13 + 6 = 19 (B) and voice 2 is 12 + 7 = 19, the
    // same bar. Both voices are still listed. The G# edit is gone because the step refilled the
    // working preset.
    EXPECT_EQ(firstStep(), "1 F - E - B - B");
    w.tap("rotator.user");  // User_1
    EXPECT_EQ(firstStep(), "1 F - A - G - C");
    w.tap("rotator.plus.preset");  // User_2: 2, 1, -1 -> G, F#, F#
    // The parallel is 13 + 2 = 15 (G), voice 1 is 13 + 1 = 14 and voice 2 is 15 - 1 = 14, both F#.
    // With no change before the next press, step 2 follows: 13 + 2 = 15 (G) and 15 - 2 = 13 (F).
    EXPECT_EQ(firstStep(), "1 F - G - F# - F#");
    EXPECT_EQ(firstStep(), "2 F - G - G - F") << "and on from there";
}

TEST(RotatorOverlay, CloseImageFadesOutAndTheCoachStoresTheFactorySelection) {
    OverlayWorld w;
    w.open();
    w.tap("rotator.plus.preset");
    w.tap("rotator.plus.preset");
    w.play();
    // Mallets are put on the keyboard so that closing has something to clear; the check for a
    // hidden mallet would otherwise pass by itself.
    w.coach()->keyboard()->showMallets(4);
    // Forgetting the earlier writes leaves only those made by the close in writtenKeys().
    w.store.forget();
    w.h.scenes().clearLifecycleLog();

    w.tap("rotator.close");
    // The parent's handling runs as the overlay begins to hide.
    EXPECT_EQ(w.h.scenes().lifecycleLog(),
              (Strings{"rotator:hide:will", "vibe:overlayEnded:rotator"}));
    // In factory mode the close writes the mode and the factory index only. The user list and its
    // index are left as they are.
    EXPECT_EQ(w.store.writtenKeys(), (Strings{"isFactory", "presetIndx"}));
    EXPECT_EQ(w.store.values["presetIndx"], Value(3));
    EXPECT_EQ(w.store.values["isFactory"], Value(true));
    EXPECT_EQ(w.textOf("coach.selectionLine"), "ROTATOR Factory Preset: Rotator 3");
    EXPECT_EQ(w.app.rotorCnt, 0);
    EXPECT_FALSE(w.shown("mallet.1"));
    w.frames(12);
    // Storing and the new selection line are already done while the overlay is still fading, so
    // they do not depend on the fade finishing.
    EXPECT_GT(w.h.opacityOf("rotator"), 0.2f);
    EXPECT_LT(w.h.opacityOf("rotator"), 0.8f);
    w.h.stepMs(300);
    EXPECT_FALSE(w.overlayShown());
    EXPECT_FALSE(w.h.isVisible("rotator.panel"));

    // The keyboard plays the working preset as the overlay left it, from step 1.
    w.press(8);
    EXPECT_EQ(w.textOf("coach.chordLine"), "1");
    // Bar 8 is C: the parallel is 8 + 7 = 15 (G), voice 1 is 8 + 4 = 12 (E) and voice 2 is 15 + 4
    // = 19 (B).
    EXPECT_EQ(w.textOf("coach.notesLine"), "C - G - E - B");  // Rotator 3: +7, +4, +4 from G
}

TEST(RotatorOverlay, ClosingInUserModeStoresTheListAndTheNextVisitOffersTheSavedPreset) {
    OverlayWorld w;
    storeUserPresets(w.store, 1, 1);
    w.open();
    w.tap("rotator.minus.par");  // 4 -> 3
    w.tap("rotator.save");
    w.frame();
    w.answer("YES");
    // The confirmed save has already written to the store, so its record is dropped to see what
    // the close writes by itself.
    w.store.forget();
    w.close();
    EXPECT_EQ(w.store.writtenKeys(), (Strings{"isFactory", "userPresetIndx", "userPresets"}));
    EXPECT_EQ(w.store.values["isFactory"], Value(false));
    EXPECT_EQ(w.store.values["userPresetIndx"], Value(2));
    EXPECT_EQ(w.storedNames("userPresets"), (Strings{"User_1", "User_2"}));
    EXPECT_EQ(w.textOf("coach.selectionLine"), "ROTATOR User Preset: User_2");

    // The next visit reads the same store.
    OverlayWorld next;
    // The values must be copied before open(), because the new Coach reads its selection from them
    // as it starts.
    next.store.values = w.store.values;
    next.open();
    EXPECT_TRUE(next.ticked("rotator.user"));
    EXPECT_EQ(next.textOf("rotator.presetName"), "User_2");
    EXPECT_EQ(next.textOf("rotator.parallel"), "+3");
    EXPECT_EQ(next.textOf("coach.selectionLine"), "ROTATOR User Preset: User_2");
}

// A preset the player saved (or deleted) is in the store from the "YES" on: it does not wait
// for the overlay to close in user mode, so neither closing in factory mode nor the app ending
// with the overlay open loses it.
TEST(RotatorOverlay, ASavedOrDeletedUserPresetIsStoredAtOnceWhateverModeTheOverlayClosesIn) {
    OverlayWorld w;
    storeUserPresets(w.store, 2, 2);
    w.open();
    w.tap("rotator.plus.par");  // 2 -> 3
    w.tap("rotator.save");
    w.frame();
    w.answer("YES");
    EXPECT_EQ(w.storedNames("userPresets"), (Strings{"User_1", "User_2", "User_3"}));
    EXPECT_EQ(w.store.values["userPresetIndx"], Value(3));
    w.tap("rotator.factory");
    w.close();
    // A close in factory mode does not write the user list, so User_3 can be here only because the
    // answer stored it.
    EXPECT_EQ(w.storedNames("userPresets"), (Strings{"User_1", "User_2", "User_3"}));

    OverlayWorld next;
    next.store.values = w.store.values;
    next.open();
    // The first world closed in factory mode, and that mode was stored and read back. The user
    // selection has to survive independently of it.
    ASSERT_TRUE(next.ticked("rotator.factory"));
    next.tap("rotator.user");
    EXPECT_EQ(next.textOf("rotator.presetName"), "User_3");
    EXPECT_EQ(next.textOf("rotator.parallel"), "+3");

    // A delete likewise.
    next.tap("rotator.minus.preset");  // User_2
    next.tap("rotator.delete");
    next.frame();
    next.answer("YES");
    // The remaining presets keep their names: User_3 is not renumbered, so after a delete a name's
    // number may differ from its place in the list. Here User_3 is entry 2.
    EXPECT_EQ(next.storedNames("userPresets"), (Strings{"User_1", "User_3"}));
    EXPECT_EQ(next.store.values["userPresetIndx"], Value(1));
    next.tap("rotator.factory");
    next.close();
    EXPECT_EQ(next.storedNames("userPresets"), (Strings{"User_1", "User_3"}));

    // "NO" stores nothing.
    next.open();
    next.tap("rotator.user");
    // The record is cleared after the mode switch and just before Save, so an empty list of keys
    // speaks for the Save and its NO alone.
    next.store.forget();
    next.tap("rotator.save");
    next.frame();
    next.answer("NO");
    EXPECT_TRUE(next.store.writtenKeys().empty());
}

TEST(RotatorOverlay, AFactoryChoiceMadeButClosedInUserModeIsNotRemembered) {
    OverlayWorld w;
    storeUserPresets(w.store, 2, 2);
    w.store.values["isFactory"] = Value(true);
    w.store.values["presetIndx"] = Value(5);
    w.open();
    w.tap("rotator.plus.preset");  // factory 6, not stored...
    w.tap("rotator.user");         // ...because the overlay closes in user mode
    w.close();
    // The stored index is still the 5 planted at the start. The step to 6 changed only the shared
    // state, and a close in user mode leaves presetIndx out.
    EXPECT_EQ(w.store.values["presetIndx"], Value(5));
    EXPECT_EQ(w.store.values["isFactory"], Value(false));
}

TEST(RotatorOverlay, WithAnotherFamilyTheSelectionLineStaysAndEditsAreDroppedWhenRotatorIsChosen) {
    OverlayWorld w;
    storeSelection(w.store, 3, 1, 1);
    w.openCoach();
    // The line is captured before the overlay opens, since its text belongs to another family and
    // only has to stay the same.
    const std::string line = w.textOf("coach.selectionLine");
    w.open();
    w.tap("rotator.plus.preset");
    w.tap("rotator.plus.par");
    w.close();
    EXPECT_EQ(w.textOf("coach.selectionLine"), line);
    // The chosen preset is stored even though another family is selected, so it is ready when the
    // player turns to the Rotator.
    EXPECT_EQ(w.store.values["presetIndx"], Value(2));
    EXPECT_EQ(w.app.rotCurrentPreset.parallel, 0) << "Rotator 2's -1, raised once";

    w.openAndTurn("coach.families", 2);
    w.tap("coach.families");
    w.frames(30);
    ASSERT_EQ(w.coach()->picker()->family(), 2);
    // Choosing the Rotator family fills the working preset from the list again, so the parallel
    // returns from 0 to -1. Merely closing the overlay keeps the edit.
    EXPECT_EQ(w.app.rotCurrentPreset, w.app.factoryPresets[1].body);
    EXPECT_EQ(w.textOf("coach.selectionLine"), "ROTATOR Factory Preset: Rotator 2");
}

TEST(RotatorOverlay, ReopeningShowsTheEditedValuesUnderTheUnchangedFactoryName) {
    OverlayWorld w;
    w.open();
    w.tap("rotator.plus.v2.3");  // +5 -> +6
    w.tap("rotator.mute.v1");
    w.play();
    w.close();
    // The close has reset the counter, so a nonzero value is planted to show that opening resets
    // it as well.
    w.app.rotorCnt = 2;
    w.open();
    EXPECT_EQ(w.textOf("rotator.presetName"), "Rotator 1");
    // Opening shows the working preset as it stands and does not refill it from the factory list,
    // so the edit survives under the old name.
    EXPECT_EQ(w.textOf("rotator.v2.3"), "+6");
    EXPECT_TRUE(w.ticked("rotator.mute.v1"));
    EXPECT_FLOAT_EQ(w.h.opacityOf("rotator.v1.1"), 0.3f);
    EXPECT_EQ(w.app.rotorCnt, 0);
    for (int i = 0; i < RotatorEditor::kValues; ++i) EXPECT_TRUE(w.isRed(RotatorOverlay::displayName(i))) << i;
}

TEST(RotatorOverlay, OpeningWithThePickerOpenAppliesItsChoiceFirst) {
    OverlayWorld w;
    storeSelection(w.store, 3, 1, 1);
    // With hold on, the bars stay lit after the tap is over. That gives the opening a sounding
    // chord to release.
    w.store.values["isHold"] = Value(1);
    w.openCoach();
    w.tapBar(8);
    ASSERT_FALSE(w.coach()->keyboard()->litBars().empty());
    // The wheel is turned but the choice is not confirmed, so the picker is still open when the
    // overlay is asked for.
    w.openAndTurn("coach.families", 2);
    w.open();
    EXPECT_TRUE(w.overlayShown());
    EXPECT_FALSE(w.shown("picker.popup"));
    EXPECT_EQ(w.coach()->picker()->family(), 2);
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
    EXPECT_FALSE(w.shown("mallet.1"));
    // Touches on the panel and beside it reach nothing beneath.
    w.tapBar(8);
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
    w.tap("coach.hold");
    // Hold was on from the start, so a tap that reached the button beneath would have switched it
    // off.
    EXPECT_TRUE(w.coach()->hold());
}

TEST(RotatorOverlay, EscapeDismissesAnOpenAlertFirstThenClosesAsTheCloseImage) {
    OverlayWorld w;
    storeUserPresets(w.store, 1, 1);
    w.open();
    w.tap("rotator.save");
    w.frame();
    ASSERT_TRUE(w.alertShown());
    w.h.pressKey("Escape");
    w.frames(2);
    EXPECT_FALSE(w.alertShown());
    EXPECT_TRUE(w.overlayShown());
    EXPECT_EQ(w.app.userPresets.size(), 1u) << "a dismissed alert saves nothing";
    w.store.forget();
    // Alert::kKeyGuardMs covers a short time after the alert has gone. Without it the second half
    // of a double press would close the whole overlay.
    w.h.pressKey("Escape");  // at once: still the alert's
    w.frames(2);
    EXPECT_TRUE(w.overlayShown()) << "a double press dismisses the alert only";
    EXPECT_TRUE(w.store.writtenKeys().empty());
    w.h.stepMs(Alert::kKeyGuardMs);
    w.h.pressKey("Escape");
    // The keys are the same three as for a close by the image in user mode, and they are written
    // on the key press, before the fade is over.
    EXPECT_EQ(w.store.writtenKeys(), (Strings{"isFactory", "userPresetIndx", "userPresets"}));
    w.h.stepMs(500);
    EXPECT_FALSE(w.overlayShown());
    EXPECT_EQ(w.h.scenes().currentId(), "vibe") << "Escape closed the overlay only";
}

TEST(RotatorOverlay, EscapeWhilePlayIsHeldLetsTheChordGo) {
    OverlayWorld w;
    w.open();
    w.down("rotator.play");
    ASSERT_FALSE(w.coach()->keyboard()->litBars().empty());
    w.h.pressKey("Escape");
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
    w.h.stepMs(500);
    EXPECT_FALSE(w.overlayShown());
    // The finger lifts only after the overlay is gone. This late end must find nothing left to do,
    // neither relighting bars nor disturbing the Coach.
    w.up("rotator.play");
    w.frame();
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
}

// Any parent that installed myapp.playRotor: the Sequencer opens the same overlay.
class HostScene : public Scene {
public:
    // One list holds the generator's calls in order and the other the ids of overlays that ended,
    // so the test can check what a parent is told and when.
    std::vector<std::string> calls, ended;
    void create(const SceneParams&) override {
        // The callback captures this scene, so it must be replaced or cleared before the scene
        // goes away.
        ctx().myapp->playRotor = [this](int note, int parallel, const std::array<int, 4>& v1,
                                        const std::array<int, 4>& v2, TouchPhase phase, bool fromKeyboard) {
            // Each call becomes one line, such as "13 5 step 1 2,7" followed by the phase and the
            // source. Taking the first value of voice 1 and the last of voice 2 exposes swapped
            // arrays: Rotator 1 would then give -9 in place of 2.
            std::string c = std::to_string(note) + " " + std::to_string(parallel) + " step " +
                            std::to_string(ctx().myapp->rotorCnt) + " " + std::to_string(v1[0]) + "," +
                            std::to_string(v2[3]) + " " + std::to_string(static_cast<int>(phase)) +
                            (fromKeyboard ? " kbd" : " preview");
            calls.push_back(c);
        };
    }
    void overlayEnded(const std::string& id) override { ended.push_back(id); }
};

TEST(RotatorOverlay, WorksOverAnyParentThatInstalledPlayRotor) {
    HarnessOptions o;
    // No first scene is started, so the host is the only parent here and nothing of the Coach can
    // help the overlay along.
    o.firstScene = "";
    o.registerScenes = [](SceneManager& s) { s.registerScene("host", [] { return std::make_unique<HostScene>(); }); };
    Harness h(o);
    h.scenes().gotoScene("host", Transition::None, 0);
    h.step(2);
    auto* host = dynamic_cast<HostScene*>(h.scenes().find("host"));
    ASSERT_NE(host, nullptr);
    // Filling the working preset is the parent's job, and this host does not do it, so the test
    // supplies Rotator 1's body before the overlay opens.
    h.myapp().rotCurrentPreset = h.myapp().factoryPresets[0].body;
    ASSERT_TRUE(h.scenes().showOverlay("rotator", Transition::Fade, 400));
    h.stepMs(500);
    ASSERT_TRUE(h.tapObject("rotator.plus.par"));
    const Bounds b = h.find("rotator.play")->stageBounds();
    // The centre of Play is kept in plain numbers because it is used again after the overlay has
    // been closed and reopened.
    const float x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    h.touch(x, y, TouchPhase::Began);
    h.touch(x + 2, y, TouchPhase::Moved);
    h.touch(x + 2, y, TouchPhase::Ended);
    const std::string began = std::to_string(static_cast<int>(TouchPhase::Began));
    const std::string moved = std::to_string(static_cast<int>(TouchPhase::Moved));
    const std::string ended = std::to_string(static_cast<int>(TouchPhase::Ended));
    // All three phases reach the parent with the same step, since only the press advances the
    // counter. The parallel is 5 because the tap on plus raised Rotator 1's 4.
    EXPECT_EQ(host->calls, (Strings{"13 5 step 1 2,7 " + began + " preview", "13 5 step 1 2,7 " + moved + " preview",
                                    "13 5 step 1 2,7 " + ended + " preview"}));
    ASSERT_TRUE(h.tapObject("rotator.close"));
    // The parent is told as the closing starts; the overlay is gone only after the fade that
    // follows.
    EXPECT_EQ(host->ended, (Strings{"rotator"}));
    h.stepMs(500);
    EXPECT_EQ(h.scenes().overlayId(), "");

    // With no generator installed the preview is silent and nothing breaks.
    h.myapp().playRotor = nullptr;
    ASSERT_TRUE(h.scenes().showOverlay("rotator", Transition::Fade, 400));
    h.stepMs(500);
    h.touch(x, y, TouchPhase::Began);
    EXPECT_EQ(h.colorOf("rotator.parallel")->g, 1);
    h.touch(x, y, TouchPhase::Ended);
    EXPECT_EQ(h.colorOf("rotator.parallel")->r, 1);
    // The overlay advances the counter itself, so it reaches 1 even with no generator to call.
    // Opening again had set it back to 0.
    EXPECT_EQ(h.myapp().rotorCnt, 1);
}

}  // namespace
}  // namespace hm
