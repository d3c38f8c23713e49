// The Sequencer scene on the headless display: its settings, texts, controls and their acting
// rules, the transport's readouts and glyphs, the switches, the ways to other screens, and its
// lifecycle, through real touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "text/translations.h"
#include "platform/ui/frame_loop.h"
#include "rhythm/metronome/metronome_scene.h"
#include "rhythm/beatbox/handover.h"
#include "state/scene_ids.h"
#include "sequencer_world.h"

namespace hm {
namespace {

using test::SequencerWorld;
using test::StandIn;
// Bar numbers run from 1 to 37. Bar 8 sounds a C, so a voice 7 semitones up lies on bar 15. Bar 37
// is the last bar, with nothing above it for a chord to use.
constexpr int kC = 8, kTopF = 37;

// Must run before open(), because the scene takes its selection from the store when it opens. The
// three numbers are the family, the type and the entry within it: 3, 1, 1 shows as "Major  Major
// Chord 1".
void seedSelection(test::MemoryStore& s, int f, int t, int d) {
    s.values["pickIndexSeq"] = Value(f);
    s.values["pickIndex2Seq"] = Value(t);
    s.values["pickIndex3Seq"] = Value(d);
}

// The comparisons are strict, so boxes that merely share an edge do not overlap: one ending at x
// 60 and another starting at x 60 gives false.
bool overlaps(const Bounds& a, const Bounds& b) {
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

// Walks the tree depth first. An unnamed object adds nothing, but its children are still visited.
// Repeated names are kept on purpose, so that a caller can count them and notice a control that
// was built twice.
void collectNames(DisplayObject& o, std::vector<std::string>& out) {
    if (!o.name().empty()) out.push_back(o.name());
    if (auto* g = dynamic_cast<Group*>(&o))
        for (const auto& c : g->children()) collectNames(*c, out);
}

TEST(SequencerScene, FirstVisitWritesItsKeysInTheirOrderAndShowsTheDefaults) {
    SequencerWorld w;
    w.open();
    // The comparison is of whole vectors, so a key that is missing, extra or written in another
    // place fails the test. A setting added to the scene's first visit has to be added here at its
    // position.
    const std::vector<std::string> order{"pickIndexSeq", "pickIndex2Seq", "pickIndex3Seq", "quantizeIdx",
                                         "bpm",          "timeSign",      "isLoop",        "playClick",
                                         "playBB",       "stopRecAfter",  "beat",          "isFactory",
                                         "userPresets",  "presetIndx",    "userPresetIndx", "drumSetIdx",
                                         "drumPattIdx"};
    EXPECT_EQ(w.store.writtenKeys(), order) << "each missing key stored once, the Coach's untouched";
    EXPECT_EQ(w.textOf("pageText"), "ROTATOR Factory Preset: Rotator 1");
    EXPECT_EQ(w.textOf("bpmText"), "120 bpm 4/ 4");
    EXPECT_TRUE(w.shown("loopBtn2")) << "the loop is on";
    EXPECT_FALSE(w.shown("loopBtn"));
    EXPECT_TRUE(w.shown("metroBtn2")) << "the click is off";
    EXPECT_FALSE(w.shown("metroBtn"));
    EXPECT_TRUE(w.shown("BBBtn")) << "the Beat Box sounds";
    EXPECT_FALSE(w.shown("BBBtn2"));
    EXPECT_TRUE(w.shown("metroSetBtn"));
    EXPECT_FALSE(w.shown("metroSetBtn2"));
    EXPECT_EQ(w.glyphOf("RECbtn"), "j");
    EXPECT_EQ(w.glyphOf("PLAYbtn"), "d");
    // These belong to a running transport or to a warning, so a scene that has just opened shows
    // none of them.
    for (const char* n : {"holdText", "barText", "beatText", "ledR", "ledG", "warning"}) EXPECT_FALSE(w.shown(n)) << n;
    EXPECT_EQ(w.buttonLabel("button1"), text("Families", "en"));
    EXPECT_EQ(w.buttonLabel("button3"), text("Disp", "en"));
    EXPECT_EQ(w.buttonLabel("backBtn"), "Back");
    EXPECT_EQ(w.buttonLabel("saveBtn"), "SAVE");
    EXPECT_EQ(w.buttonLabel("fileListBtn"), "PLAY");
    EXPECT_TRUE(static_cast<bool>(w.app.playRotor));
    // A bar counts in sixteenths: 4/4 gives 4 x 4 = 16 slots, while the 6/8 of the next test gives
    // 6 x 2 = 12.
    EXPECT_EQ(w.app.bar_slots, 16);
}

TEST(SequencerScene, StoredStatesShowOnTheSwitchesAndTextsFollowTheLanguage) {
    SequencerWorld::Options o;
    o.language = "it";
    SequencerWorld w(o);
    // The stored values go in before open(), so the scene has to read them rather than write its
    // defaults. The loop is kept as a number, the click and the Beat Box as flags.
    w.store.values["isLoop"] = Value(0);
    w.store.values["playClick"] = Value(true);
    w.store.values["playBB"] = Value(false);
    w.store.values["bpm"] = Value(90);
    // The stored value is a position in the list of time signatures, not a number of beats: 8
    // shows as 6/ 8.
    w.store.values["timeSign"] = Value(8);
    seedSelection(w.store, 3, 3, 1);  // Major, Major 7, Chord 1
    w.open();
    EXPECT_TRUE(w.shown("loopBtn"));
    EXPECT_FALSE(w.shown("loopBtn2"));
    EXPECT_TRUE(w.shown("metroBtn"));
    EXPECT_TRUE(w.shown("BBBtn2"));
    EXPECT_EQ(w.textOf("bpmText"), "90 bpm 6/ 8");
    EXPECT_EQ(w.app.bar_slots, 12);
    // One tick is a sixteenth of a beat. At 90 bpm a beat lasts 666.67 ms, so a tick lasts about
    // 41.67 ms.
    EXPECT_DOUBLE_EQ(w.app.tempoMS, 60000.0 / 90 / 16);
    EXPECT_EQ(w.buttonLabel("backBtn"), "Esci");
    EXPECT_EQ(w.buttonLabel("saveBtn"), "SALVA");
    EXPECT_EQ(w.buttonLabel("button1"), text("Families", "it"));
    EXPECT_EQ(w.textOf("pageText"), w.seq()->panel()->openingLine());
    EXPECT_NE(w.textOf("pageText").find("  "), std::string::npos) << "two blanks between the parts";
    // Playing a bar by hand must not start the transport. A touch begins a recording only once REC
    // has armed it.
    w.tapBar(kC);
    EXPECT_EQ(w.transport().state(), TransportState::Stopped);
}

TEST(SequencerScene, ControlsKeepTheirPlacesWithoutOverlapOnEveryDrawingArea) {
    // The shapes cover 3:2, a wider screen and 4:3. The last two cases have the same pixels and
    // differ in the device name alone, which proves that the iPad raises the bottom line from 100
    // to 150 units above the lower edge.
    struct Case {
        int pw, ph;
        const char* device;
        float bottom;
    } cases[] = {{1200, 800, "PC", 100}, {1423, 800, "PC", 100}, {1200, 900, "PC", 100}, {1200, 900, "iPad", 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " " + c.device);
        SequencerWorld::Options o;
        o.pixelsW = c.pw;
        o.pixelsH = c.ph;
        o.device = c.device;
        SequencerWorld w(o);
        w.open();
        const float W = w.width(), H = w.height();
        // The checks below use W and H in stage units but the cases give pixels, so the two must
        // be equal before any of the distances mean anything.
        ASSERT_EQ(W, static_cast<float>(c.pw));
        ASSERT_EQ(H, static_cast<float>(c.ph));

        // Starting at 0 makes the first button stand clear of the left edge. After that each
        // button must begin strictly to the right of the one before, so touching edges fail as
        // well.
        float lastRight = 0;
        for (const char* n : {"backBtn", "rotBtn", "drumBtn", "button1", "button2", "button3", "RECbtn", "PLAYbtn",
                              "fileListBtn"}) {
            SCOPED_TRACE(n);
            Bounds b = w.display.find(n)->stageBounds();
            EXPECT_FLOAT_EQ(b.yMin, 5);
            EXPECT_FLOAT_EQ(b.height(), 52);
            EXPECT_GT(b.xMin, lastRight) << "left to right, apart";
            lastRight = b.xMax;
        }
        // Together with the next check this leaves a gap of 0 to 10 units between the last button
        // and the right edge.
        EXPECT_LE(lastRight, W) << "the file list button at the right edge";
        EXPECT_GE(lastRight, W - 10);

        const Bounds list = w.display.find("fileListBtn")->stageBounds();
        float lastBottom = list.yMax;
        std::vector<Bounds> column;
        // For the three switches these are the faces shown by default: click off, Beat Box on,
        // loop on. Their hidden faces are compared with them further down, so the column need not
        // be measured twice.
        for (const char* n : {"saveBtn", "shareBtn", "metroSetBtn", "metroBtn2", "BBBtn", "loopBtn2"}) {
            SCOPED_TRACE(n);
            Bounds b = w.display.find(n)->stageBounds();
            EXPECT_GT(b.yMin, lastBottom) << "top to bottom under the file list button";
            // The column is centred under the file list button rather than aligned by an edge, so
            // controls of different widths may sit in it. The small tolerance absorbs float
            // rounding.
            EXPECT_NEAR((b.xMin + b.xMax) / 2, (list.xMin + list.xMax) / 2, 0.01);
            lastBottom = b.yMax;
            column.push_back(b);
        }
        // Each switch's two faces share their place.
        for (auto [a, b] : {std::pair{"metroSetBtn", "metroSetBtn2"}, std::pair{"metroBtn", "metroBtn2"},
                            std::pair{"BBBtn", "BBBtn2"}, std::pair{"loopBtn", "loopBtn2"}}) {
            Bounds ba = w.display.find(a)->stageBounds(), bb = w.display.find(b)->stageBounds();
            EXPECT_FLOAT_EQ(ba.xMin, bb.xMin) << a;
            EXPECT_FLOAT_EQ(ba.yMin, bb.yMin) << a;
        }
        // No control lies on a bar.
        for (int i = 1; i <= 37; ++i) {
            // The bar's image is measured, and against the whole column, so a control that grows
            // or moves on one of the shapes is caught on whichever bar it reaches.
            Bounds bar = w.display.find("bar." + std::to_string(i) + ".image")->stageBounds();
            for (const Bounds& b : column) EXPECT_FALSE(overlaps(b, bar)) << "bar " << i;
        }

        EXPECT_FLOAT_EQ(w.display.find("pageText")->y(), H - c.bottom);
        for (const char* n : {"ledR", "ledG", "warning"}) {
            EXPECT_FLOAT_EQ(w.display.find(n)->y(), H - c.bottom) << n;
            EXPECT_FLOAT_EQ(w.display.find(n)->stageBounds().width(), 60) << n;
        }
        const Bounds bpm = w.display.find("bpmText")->stageBounds();
        // The y axis runs downwards, so the readout's lower edge (yMax) has to be smaller than the
        // lamp's upper edge (yMin).
        EXPECT_LT(bpm.yMax, w.display.find("ledR")->stageBounds().yMin) << "the tempo readout above the lamps";
        EXPECT_LE(bpm.xMax, W);
        EXPECT_FLOAT_EQ(w.display.find("noteText")->y(), 0.1f * H);
        EXPECT_GT(w.display.find("noteText2")->y(), w.display.find("noteText")->y());

        // While running, the transport's readouts stand apart from the column and each other.
        w.tap("PLAYbtn");
        // The readouts are hidden while stopped, so they are measured with the clock running and
        // their texts filled in.
        w.ms(200);
        const Bounds hold = w.display.find("holdText")->stageBounds();
        const Bounds barB = w.display.find("barText")->stageBounds();
        const Bounds beatB = w.display.find("beatText")->stageBounds();
        EXPECT_GT(barB.yMin, hold.yMin) << "bar and beat under the label";
        EXPECT_FALSE(overlaps(barB, beatB));
        for (const Bounds& b : column) {
            EXPECT_FALSE(overlaps(hold, b));
            EXPECT_FALSE(overlaps(beatB, b));
        }
        // Stops the transport again so that the names are collected from a scene at rest.
        w.tap("PLAYbtn");
        w.frames(2);

        // Every documented name stands once on the stage.
        std::vector<std::string> names;
        // Searches the whole stage, not just the scene's top level. A lookup by name would return
        // one object and hide a duplicate, while counting the collected names reveals it.
        collectNames(w.display.stage(), names);
        for (const char* n : {"noteText", "noteText2", "holdText", "barText", "beatText", "pageText", "bpmText",
                              "backBtn", "rotBtn", "drumBtn", "button1", "button2", "button3", "RECbtn", "PLAYbtn",
                              "metroSetBtn", "metroSetBtn2", "metroBtn", "metroBtn2", "BBBtn", "BBBtn2", "loopBtn",
                              "loopBtn2"})
            EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << n;
    }
}

TEST(SequencerScene, TextsHaveTheirFontsSizesAndColours) {
    SequencerWorld w;
    w.open();
    w.tap("RECbtn");  // a status line that fits at its size
    w.frames(1);
    struct Case {
        const char* name;
        std::string font;
        float size;
    } cases[] = {{"noteText", "system", 30},      {"noteText2", w.app.fontName, 44}, {"holdText", w.app.fontName, 46},
                 {"barText", w.app.fontName, 52}, {"beatText", w.app.fontName, 52},  {"pageText", w.app.fontName, 40},
                 {"bpmText", w.app.fontName, 46}};
    // The cast fails if a name belongs to something other than a text, and the assertion then ends
    // the test before the null pointer is used.
    for (const Case& c : cases) {
        auto* t = dynamic_cast<Text*>(w.display.find(c.name));
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->style().font, c.font) << c.name;
        EXPECT_FLOAT_EQ(t->style().size, c.size) << c.name;
    }
    EXPECT_EQ(w.colorOf("noteText2"), (Color{1, 0.019f, 0.039f, 1}));
    EXPECT_EQ(w.colorOf("bpmText"), (Color{1, 0, 0, 1}));
    // Leaves the armed state, so the scene is torn down with its transport stopped.
    w.tap("RECbtn");
}

TEST(SequencerScene, ALongStatusLineIsDrawnSmallerToStayClearOfTheLamps) {
    SequencerWorld w;
    w.open();
    auto* page = dynamic_cast<Text*>(w.display.find("pageText"));
    // A run of 23 capital W is close to the widest name a proportional font can give, so shorter
    // or narrower names fit if this one does.
    w.seq()->panel()->setBottomLine("Ready to Play: " + std::string(23, 'W') + ".mid");
    EXPECT_LT(page->style().size, 40);
    // 200 units are kept free for the lamps even while they are hidden, so the line does not have
    // to change size when playback starts. The extra 1 allows for rounding of the fitted size.
    EXPECT_LE(page->width(), w.width() - 200 + 1);
    w.tap("PLAYbtn");
    ASSERT_TRUE(w.h.stepUntil([&] { return w.shown("ledR"); }, 10));
    // Starting playback writes its own status line, so the long one is set again in order to
    // measure it beside a visible lamp.
    w.seq()->panel()->setBottomLine("Ready to Play: " + std::string(23, 'W') + ".mid");
    EXPECT_LT(page->stageBounds().xMax, w.display.find("ledR")->stageBounds().xMin);
    w.tap("PLAYbtn");
    // The size must be worked out from 40 for each new line. If it were shrunk from the last size
    // used, a short line after a long one would stay small.
    w.seq()->panel()->setBottomLine("SAVED");
    EXPECT_FLOAT_EQ(page->style().size, 40) << "a short line at its own size again";
}

// Back, the file list, SAVE and SHARE ignore presses unless the transport is stopped.
TEST(SequencerScene, BackFileListSaveAndShareActOnlyWhileStopped) {
    SequencerWorld w;
    w.open();
    w.record(kC);  // an unsaved score, so SAVE would act
    ASSERT_TRUE(w.transport().score().has_value());
    // Each entry takes a stopped transport into one running state. The loop below relies on that
    // start and brings the transport back to stopped before the next entry.
    struct Run {
        const char* name;
        std::function<void(SequencerWorld&)> into;
    } runs[] = {
        {"armed", [](SequencerWorld& x) { x.tap("RECbtn"); }},
        {"recording", [](SequencerWorld& x) { x.tap("RECbtn"); x.frames(2); x.tapBar(kC); }},
        {"playing", [](SequencerWorld& x) { x.tap("PLAYbtn"); }},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        w.frames(2);
        r.into(w);
        w.frames(2);
        // Without this guard a transition that failed would leave the transport stopped, and the
        // buttons would then act for a reason that has nothing to do with this test.
        ASSERT_NE(w.state(), TransportState::Stopped);
        for (const char* n : {"backBtn", "fileListBtn", "saveBtn", "shareBtn"}) {
            w.tap(n);
            // Waits long enough for a scene change or an overlay to finish, so that one which
            // starts late is noticed too.
            w.ms(500);
            EXPECT_EQ(w.h.scenes().currentId(), "vibe_midi") << n;
            EXPECT_EQ(w.overlay(), "") << n;
        }
        // Calls the scene's handler directly, since the key must obey the same rule as the button:
        // no way out while the transport runs.
        w.seq()->onBack();  // Escape is Back
        w.ms(500);
        EXPECT_EQ(w.h.scenes().currentId(), "vibe_midi");
        // Stop again: REC in recording mode, PLAY while playing.
        w.tap(w.state() == TransportState::Playing ? "PLAYbtn" : "RECbtn");
        w.frames(2);
        ASSERT_EQ(w.state(), TransportState::Stopped);
    }
    w.record(kC);  // the recordings above replaced the score; a fresh one to save
    // Both buttons open the same overlay. The isShared flag tells it which of the two was pressed,
    // so each must set it and neither may rely on the value left by the other.
    for (auto [n, mode] : {std::pair{"fileListBtn", false}, std::pair{"shareBtn", true}}) {
        w.tap(n);
        w.ms(500);
        EXPECT_EQ(w.overlay(), "filelist") << n;
        EXPECT_EQ(w.app.isShared, mode) << n;
        w.h.scenes().hideOverlay();
        w.ms(500);
    }
    w.tap("saveBtn");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "filenamedit");
    w.h.scenes().hideOverlay();
    w.ms(500);
    // Once the transport is stopped and no overlay is left, the button refused in every state
    // above does leave the scene.
    w.tap("backBtn");
    w.ms(600);
    EXPECT_EQ(w.h.scenes().currentId(), "menu");
}

// The overlays that open only while stopped keep the transport stopped: Space (PLAY from the
// computer keyboard) beneath them does nothing, and acts again once they are closed.
TEST(SequencerScene, SpaceStartsNothingUnderTheFileListOrTheFileNameEditor) {
    SequencerWorld w;
    w.open();
    w.record(kC);
    struct Case {
        const char* button;
        const char* overlay;
    } cases[] = {{"fileListBtn", "filelist"}, {"shareBtn", "filelist"}, {"saveBtn", "filenamedit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        w.tap(c.button);
        w.ms(500);
        ASSERT_EQ(w.overlay(), c.overlay);
        if (std::string(c.overlay) == "filenamedit") {
            // While the field has the keyboard, Space would be typed into it and would prove
            // nothing about the transport. The first Escape takes the keyboard away from the
            // field, and the one after the Space check closes the editor.
            w.h.typeText("Take");
            w.h.pressKey("Escape");  // the field lets go of the keys; the editor stays open
            ASSERT_EQ(w.overlay(), c.overlay);
        }
        w.h.pressKey("space");
        w.frames(3);
        // The check comes after a few frames, so a start that takes effect with the next frame
        // would also be seen.
        EXPECT_EQ(w.state(), TransportState::Stopped);
        w.h.pressKey("Escape");
        w.ms(500);
        ASSERT_EQ(w.overlay(), "");
    }
    // The counter-check: the same key does start playback here, so the silence under the overlays
    // came from the overlays and not from a key that is never handled.
    w.h.pressKey("space");
    w.frames(3);
    EXPECT_EQ(w.state(), TransportState::Playing) << "with no overlay, Space is PLAY";
    w.h.pressKey("space");
    w.frames(3);
    EXPECT_EQ(w.state(), TransportState::Stopped);
}

TEST(SequencerScene, TransportStatesShowTheirReadoutsGlyphsAndStatusLine) {
    SequencerWorld::Options o;
    o.realStore = true;
    SequencerWorld w(o);
    w.open();
    // The running clock is one frame listener. Comparing with the count at rest shows that each
    // start adds exactly one and each stop removes it, so no clock is left ticking or doubled.
    const size_t listenersAtRest = w.h.app().frames().frameListenerCount();

    w.tap("RECbtn");
    w.frames(1);
    EXPECT_EQ(w.state(), TransportState::Armed);
    EXPECT_EQ(w.textOf("holdText"), "ARM");
    EXPECT_EQ(w.colorOf("holdText"), kGold);
    // An armed transport already shows bar 1, beat 1, the position at which the recording will
    // begin.
    EXPECT_EQ(w.textOf("barText"), "1");
    EXPECT_EQ(w.textOf("beatText"), "1");
    EXPECT_TRUE(w.shown("holdText") && w.shown("barText") && w.shown("beatText"));
    EXPECT_EQ(w.textOf("pageText"), "ARM ready to record...");
    EXPECT_EQ(w.colorOf("pageText"), kGold);
    EXPECT_EQ(w.glyphOf("RECbtn"), "i");
    EXPECT_TRUE(w.shown("metroBtn")) << "arming switches the click on";
    // The switch made by arming is stored like one made by hand, which is why stopping the
    // recording has to store it again below.
    EXPECT_EQ(w.h.stored("playClick"), Value(true));
    EXPECT_EQ(w.h.app().frames().frameListenerCount(), listenersAtRest + 1) << "one clock";

    w.tap("PLAYbtn");
    w.frames(1);
    EXPECT_EQ(w.state(), TransportState::Armed) << "PLAY while armed does nothing";

    w.ms(600);
    // The first bar touched turns Armed into Recording, not the REC button. The touch is held here
    // so that the state can be examined before the bar is let go.
    w.press(kC);
    EXPECT_EQ(w.state(), TransportState::Recording);
    EXPECT_EQ(w.textOf("holdText"), "REC");
    EXPECT_EQ(w.colorOf("holdText"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(w.textOf("pageText"), "RECORDING");
    EXPECT_EQ(w.colorOf("pageText"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(w.colorOf("beatText"), (Color{1, 0, 0, 1}));
    w.ms(300);
    w.release(kC);
    // PLAY is refused while recording as it was while armed, so a take can be ended by REC alone.
    w.tap("PLAYbtn");
    EXPECT_EQ(w.state(), TransportState::Recording);

    w.tap("RECbtn");
    w.frames(1);
    EXPECT_EQ(w.state(), TransportState::Stopped);
    EXPECT_EQ(w.glyphOf("RECbtn"), "j");
    // Stopping clears the status line, so the word RECORDING cannot remain beside a stopped
    // transport.
    EXPECT_EQ(w.textOf("pageText"), "");
    for (const char* n : {"holdText", "barText", "beatText", "ledR", "ledG"}) EXPECT_FALSE(w.shown(n)) << n;
    EXPECT_TRUE(w.shown("metroBtn2")) << "stopping a recording switches the click off";
    EXPECT_EQ(w.h.stored("playClick"), Value(false));
    EXPECT_EQ(w.h.app().frames().frameListenerCount(), listenersAtRest);

    w.tap("PLAYbtn");
    w.frames(1);
    EXPECT_EQ(w.state(), TransportState::Playing);
    EXPECT_EQ(w.textOf("holdText"), "PLAY");
    EXPECT_EQ(w.colorOf("holdText"), (Color{0, 1, 0, 1}));
    // The text depends on what is played: the take just recorded gives this line, while playback
    // started from the Beat Box names that instead.
    EXPECT_EQ(w.textOf("pageText"), "Playing NEW Sequence...");
    EXPECT_EQ(w.colorOf("pageText"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(w.glyphOf("PLAYbtn"), "i");
    EXPECT_EQ(w.h.app().frames().frameListenerCount(), listenersAtRest + 1);
    w.tap("RECbtn");
    EXPECT_EQ(w.state(), TransportState::Playing) << "REC while playing does nothing";

    w.tap("PLAYbtn");
    w.frames(1);
    EXPECT_EQ(w.state(), TransportState::Stopped);
    EXPECT_EQ(w.glyphOf("PLAYbtn"), "d");
    EXPECT_EQ(w.h.app().frames().frameListenerCount(), listenersAtRest);
}

TEST(SequencerScene, GlyphsAreDrawnShapesThatFollowTheTransport) {
    SequencerWorld w;
    w.open();
    auto* rec = dynamic_cast<GlyphButton*>(w.display.find("RECbtn"));
    auto* play = dynamic_cast<GlyphButton*>(w.display.find("PLAYbtn"));
    ASSERT_TRUE(rec && play);
    EXPECT_EQ(rec->shapeShown(), "record");
    EXPECT_EQ(play->shapeShown(), "play");
    EXPECT_EQ(rec->label(), "") << "no letters of a font";
    // Each symbol is a child object named after its button and its shape. Both exist all the time
    // and the button shows one of them, so the hidden one can be checked as well.
    EXPECT_TRUE(w.shown("RECbtn.record"));
    EXPECT_FALSE(w.shown("RECbtn.stop"));
    // The triangle is narrower than tall and stays inside its button.
    const Bounds tri = w.display.find("PLAYbtn.play")->stageBounds(), btn = play->stageBounds();
    EXPECT_LT(tri.width(), tri.height());
    EXPECT_TRUE(tri.xMin > btn.xMin && tri.xMax < btn.xMax && tri.yMin > btn.yMin && tri.yMax < btn.yMax);
    w.tap("PLAYbtn");
    EXPECT_EQ(play->shapeShown(), "stop");
    EXPECT_TRUE(w.shown("PLAYbtn.stop"));
    w.tap("PLAYbtn");
    w.tap("RECbtn");
    EXPECT_EQ(rec->shapeShown(), "stop");
    w.tap("RECbtn");
    EXPECT_EQ(rec->shapeShown(), "record");
    // A pressed button draws its symbol in the pressed label colour.
    Point p = w.centre("PLAYbtn");
    w.touch(TouchPhase::Began, p.x, p.y);
    EXPECT_EQ(w.colorOf("PLAYbtn.stop"), (Color{0, 0, 0, 1}));
    // Cancelled rather than Ended: a touch the system takes away must also give the symbol its
    // normal colour back.
    w.touch(TouchPhase::Cancelled, p.x, p.y);
    EXPECT_EQ(w.colorOf("PLAYbtn.stop"), (Color{0, 1, 0, 1}));
}

TEST(SequencerScene, SwitchesToggleTheirStateAndStoreItAtEachPress) {
    SequencerWorld w;
    w.open();
    // Opening the scene wrote the first-visit keys. Dropping that log leaves only the writes made
    // by the presses below.
    w.store.forget();
    // The name tapped is that of the face showing now. Each press swaps the two faces, so the way
    // back further down has to tap the other name.
    w.tap("metroBtn2");
    EXPECT_TRUE(w.transport().clickOn());
    EXPECT_TRUE(w.shown("metroBtn"));
    EXPECT_FALSE(w.shown("metroBtn2"));
    w.tap("BBBtn");
    EXPECT_FALSE(w.app.playBB);
    EXPECT_TRUE(w.shown("BBBtn2"));
    w.tap("loopBtn2");
    EXPECT_FALSE(w.transport().loopOn());
    EXPECT_TRUE(w.shown("loopBtn"));
    const std::vector<std::pair<std::string, Value>> want{
        {"playClick", Value(true)}, {"playBB", Value(false)}, {"isLoop", Value(0)}};
    // Values are compared with their types and in the order of the presses, one write for each.
    // Storing the loop as a flag would fail here even though it means the same.
    EXPECT_EQ(w.store.writes, want) << "flags as flags, the loop as a number";
    w.tap("metroBtn");
    w.tap("BBBtn2");
    w.tap("loopBtn");
    EXPECT_EQ(w.store.values["playClick"], Value(false));
    EXPECT_EQ(w.store.values["playBB"], Value(true));
    EXPECT_EQ(w.store.values["isLoop"], Value(1));
    EXPECT_TRUE(w.shown("metroBtn2") && w.shown("BBBtn") && w.shown("loopBtn2"));
}

TEST(SequencerScene, ARecordingLeavesTheClickOffWhateverItWasBefore) {
    SequencerWorld w;
    w.store.values["playClick"] = Value(true);
    w.open();
    ASSERT_TRUE(w.shown("metroBtn"));
    w.record(kC);
    EXPECT_TRUE(w.shown("metroBtn2"));
    // The setting found at the start is not restored: arming turns the click on, stopping turns it
    // off, and that off is what gets stored.
    EXPECT_EQ(w.store.values["playClick"], Value(false));
}

TEST(SequencerScene, RecWithThePickerOpenAppliesItsChoiceThenArms) {
    SequencerWorld w;
    w.open();
    // Leaves the picker open with family 3 chosen but not yet applied, which is the situation REC
    // has to resolve.
    ASSERT_TRUE(w.openFamily(3));  // Major
    w.tap("RECbtn");
    w.frames(2);
    EXPECT_FALSE(w.seq()->panel()->picker().isOpen());
    EXPECT_EQ(w.app.pickIndex, 3);
    EXPECT_EQ(w.store.values["pickIndexSeq"], Value(3));
    EXPECT_EQ(w.buttonLabel("button1"), text("Families", "en"));
    EXPECT_EQ(w.state(), TransportState::Armed);
    // The order shows in the status line. Applying a choice writes the selection there, so the
    // choice must come first or its text would replace the armed message.
    EXPECT_EQ(w.textOf("pageText"), "ARM ready to record...");
}

TEST(SequencerScene, VoicingsNameAndSoundTheirNotesAndTheTopFPlaysAlone) {
    SequencerWorld w;
    // With the root on bar 8 the three offsets give bars 15, 20 and 24, that is G, C and E.
    // Together with the root that makes the four names and the four sounds checked below.
    seedSelection(w.store, 3, 1, 1);  // Major, Major, Chord 1: 7, 12, 16
    w.open();
    EXPECT_EQ(w.textOf("pageText"), "Major  Major  Chord 1");
    w.h.clearSounds();
    w.press(kC);
    EXPECT_EQ(w.textOf("noteText"), "C Major  Chord 1");
    EXPECT_EQ(w.textOf("noteText2"), "C - G - C - E");
    w.frames(3);
    EXPECT_EQ(w.h.sounded().size(), 4u);
    w.release(kC);
    // Both note texts are cleared on release, so they name what is held and not what was last
    // played.
    EXPECT_EQ(w.textOf("noteText"), "");
    EXPECT_EQ(w.textOf("noteText2"), "");
    w.h.clearSounds();
    // The same chord is still selected, but on bar 37 it would need bars 44, 49 and 53, which do
    // not exist. The top bar therefore sounds and names its own note alone.
    w.press(kTopF);
    EXPECT_EQ(w.textOf("noteText2"), "F");
    w.frames(3);
    ASSERT_EQ(w.h.sounded().size(), 1u);
    EXPECT_EQ(w.h.sounded()[0].sample, w.seq()->keyboard()->sample(kTopF));
    w.release(kTopF);
    // Every family can be chosen and played, the picker's line in white with two blanks.
    for (int f = 1; f <= 8; ++f) {
        SCOPED_TRACE(f);
        w.chooseFamily(f);
        EXPECT_EQ(w.app.pickIndex, f);
        EXPECT_EQ(w.colorOf("pageText"), (Color{1, 1, 1, 1}));
        w.h.clearSounds();
        w.tapBar(kC);
        w.frames(2);
        // Families differ in how many notes they sound, so the test asks for at least one and
        // fixes no number.
        EXPECT_GE(w.h.sounded().size(), 1u);
    }
}

TEST(SequencerScene, BackStopsSoundsAndLeavesForTheMenuAndRemovesAnOpenPickerUnapplied) {
    SequencerWorld w;
    w.open();
    ASSERT_TRUE(w.openFamily(5));
    // Clears the log so that the empty list below proves the picker was dropped without storing
    // anything.
    w.store.forget();
    w.tap("backBtn");
    EXPECT_FALSE(w.seq()->panel()->picker().isOpen());
    // 2 is the family of a first visit. The back button throws the pending 5 away, whereas Escape
    // and REC apply the pending choice.
    EXPECT_EQ(w.app.pickIndex, 2) << "not applied";
    EXPECT_TRUE(w.store.writes.empty());
    w.ms(600);
    EXPECT_EQ(w.h.scenes().currentId(), "menu");
    EXPECT_FALSE(w.h.scenes().isAlive("vibe_midi")) << "the menu discards the Sequencer";
}

TEST(SequencerScene, EscapeClosesThePickerAppliedThenActsAsBack) {
    SequencerWorld w;
    w.open();
    ASSERT_TRUE(w.openFamily(4));
    // The first Escape is used up by the picker: it applies family 4 and the scene stays. With no
    // picker left, the second one leaves for the menu.
    w.h.pressKey("Escape");
    EXPECT_FALSE(w.seq()->panel()->picker().isOpen());
    EXPECT_EQ(w.app.pickIndex, 4);
    EXPECT_EQ(w.h.scenes().currentId(), "vibe_midi");
    w.h.pressKey("Escape");
    w.ms(600);
    EXPECT_EQ(w.h.scenes().currentId(), "menu");
}

TEST(SequencerScene, TheRotatorOverlayOpensFromRAndItsEndStoresThePresets) {
    SequencerWorld::Options o;
    // Puts a plain scene in place of the rotator, so the test itself decides what the overlay
    // changed and can count how often it was shown.
    o.registerScenes = [](SceneManager& s) { s.registerScene("rotator", [] { return std::make_unique<StandIn>(); }); };
    SequencerWorld w(o);
    w.open();
    // A value other than 0 makes the reset visible. The lit bar on the next line does the same for
    // the darkening of the keyboard when the overlay opens.
    w.app.rotorCnt = 3;
    w.seq()->keyboard()->lightBar(kC, kGold);
    w.tap("rotBtn");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "rotator");
    EXPECT_TRUE(w.seq()->keyboard()->litBars().empty());
    // The overlay chose the user mode and a second user preset.
    w.app.isFactory = false;
    w.app.userPresets.push_back(Preset{"User_2", PresetBody{5, {1, 2, 3, 4}, {0, 0, 0, 0}}});
    // Positions count from 1, so 2 means the entry just added, which is the second of the two
    // stored below.
    w.app.userPresetIndx = 2;
    w.store.forget();
    w.h.scenes().hideOverlay();
    // No frame is run after hideOverlay(), so the texts and the stored presets must be brought up
    // to date within that call and not when the closing movement ends.
    EXPECT_EQ(w.textOf("pageText"), "ROTATOR User Preset: User_2");
    EXPECT_EQ(w.store.values["userPresetIndx"], Value(2));
    EXPECT_EQ(w.store.values["isFactory"], Value(false));
    EXPECT_EQ(w.store.values["userPresets"].size(), 2u);
    EXPECT_EQ(w.app.rotorCnt, 0);
    // Each opening builds it afresh.
    w.ms(500);
    // Keeps the log of the first opening out of the search, so the destroy and create found below
    // must come from the second one.
    w.h.scenes().clearLifecycleLog();
    w.tap("rotBtn");
    w.ms(500);
    const auto& log = w.h.scenes().lifecycleLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "rotator:destroy"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "rotator:create"), log.end());
    EXPECT_EQ(StandIn::shows, 2);
}

TEST(SequencerScene, TheRealRotatorOverlayPreviewsOnThisKeyboardAndItsEndIsHandled) {
    SequencerWorld w;
    w.open();
    w.tap("rotBtn");
    w.ms(500);
    ASSERT_EQ(w.overlay(), "rotator");
    w.h.clearSounds();
    Point p = w.centre("rotator.play");
    // The touch is held while the frames run, so that sound and light are examined during the
    // preview and not after it.
    w.touch(TouchPhase::Began, p.x, p.y);
    w.frames(3);
    EXPECT_FALSE(w.h.sounded().empty()) << "the preview sounds on the Sequencer's keyboard";
    EXPECT_FALSE(w.seq()->keyboard()->litBars().empty());
    w.touch(TouchPhase::Ended, p.x, p.y);
    w.store.forget();
    w.h.pressKey("Escape");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "");
    // Nothing was changed in the overlay, so closing it must lead back to the selection shown
    // before.
    EXPECT_EQ(w.textOf("pageText"), "ROTATOR Factory Preset: Rotator 1");
    EXPECT_EQ(w.store.values["isFactory"], Value(true));
    EXPECT_EQ(w.app.rotorCnt, 0);
}

TEST(SequencerScene, TheBeatBoxIsHandedTheFiveValuesAndTheClockRunsOnWhileItShows) {
    struct FakeBeatBox : test::BeatBoxStandIn {
        void hide(ScenePhase phase) override {
            if (phase == ScenePhase::Will) ctx().myapp->isBBOn = false;
        }
    };
    SequencerWorld::Options o;
    o.registerScenes = [](SceneManager& s) {
        s.registerScene(beatbox::kBeatBoxScene, [] { return std::make_unique<FakeBeatBox>(); });
    };
    SequencerWorld w(o);
    w.open();
    // Playback begins before the Beat Box opens, because wasPlaying records the state at the
    // moment of the handover.
    w.tap("PLAYbtn");
    w.frames(2);
    w.tap("drumBtn");
    w.ms(500);
    ASSERT_EQ(w.h.scenes().currentId(), scene::kBeatBox);
    EXPECT_TRUE(w.app.isBBOn);
    const beatbox::BeatBoxHandover p = test::BeatBoxStandIn::last;
    EXPECT_EQ(p.opener, "");
    EXPECT_TRUE(p.wasPlaying);
    // All four functions are called or relied on below, and calling an empty one would throw
    // instead of giving a readable failure.
    ASSERT_TRUE(p.bpmText && p.onStartRec && p.onStartPlay && p.isPlaying);
    EXPECT_TRUE(p.isPlaying());

    const int64_t before = w.transport().mTick();
    w.ms(500);
    // At 120 bpm a tick lasts 60000 / 120 / 16 = 31.25 ms, so 500 ms hold 16 ticks. Asking for
    // more than 10 leaves room for the frames' timing.
    EXPECT_GT(w.transport().mTick(), before + 10) << "the clock runs on while the Beat Box shows";

    // The function writes to the Sequencer's own readout although another scene is showing, so the
    // text is right before the user comes back.
    p.bpmText("96 bpm 4/ 4");
    EXPECT_EQ(w.textOf("bpmText"), "96 bpm 4/ 4");
    EXPECT_TRUE(p.onStartPlay(beatbox::kPlaySource));
    EXPECT_EQ(w.state(), TransportState::Stopped) << "its Play/Stop stops the Sequencer's playback";
    EXPECT_FALSE(p.isPlaying());
    // The same call works both ways: it stopped a playing transport above and starts a stopped one
    // here, and the source passed in decides the status line.
    p.onStartPlay(beatbox::kPlaySource);
    EXPECT_EQ(w.state(), TransportState::Playing);
    EXPECT_EQ(w.transport().playSource(), "BeatBox");
    EXPECT_EQ(w.textOf("pageText"), "Playing BeatBox and Metronome...");
    EXPECT_TRUE(p.onStartRec());
    EXPECT_EQ(w.state(), TransportState::Playing) << "REC while playing does nothing";

    // Goes back with the transport still running. Showing the scene again must neither stop it nor
    // reset its readouts and symbol.
    w.h.scenes().gotoScene("vibe_midi", Transition::SlideFromTop, 400);
    w.ms(500);
    EXPECT_FALSE(w.app.isBBOn);
    EXPECT_EQ(w.state(), TransportState::Playing);
    EXPECT_EQ(w.textOf("holdText"), "PLAY");
    EXPECT_EQ(w.glyphOf("PLAYbtn"), "i");
    w.tap("PLAYbtn");
    EXPECT_EQ(w.state(), TransportState::Stopped);
}

TEST(SequencerScene, TheBeatBoxButtonClosesThePickerAndItsPlayStopDrivesTheTransport) {
    SequencerWorld w;
    w.open();
    w.tap("button2");
    // Gives the picker time to open, so that the button is pressed over an open picker and has to
    // close it on the way out.
    w.frames(30);
    w.tap("drumBtn");
    w.ms(500);
    EXPECT_FALSE(w.seq()->panel()->picker().isOpen());
    ASSERT_EQ(w.h.scenes().currentId(), scene::kBeatBox);
    EXPECT_TRUE(w.app.isBBOn);
    EXPECT_EQ(w.buttonLabel("bb.play"), "Play");
    w.tap("bb.play");
    w.frames(2);
    EXPECT_EQ(w.state(), TransportState::Playing);
    EXPECT_EQ(w.transport().playSource(), "BeatBox");
    EXPECT_EQ(w.buttonLabel("bb.play"), "Stop");
    // The clock fills this list as it passes the steps of the pattern. It may be empty at any one
    // moment, so the test waits for an entry and does not look once.
    ASSERT_TRUE(w.h.stepUntil([&] { return !w.app.ledsOn.empty(); }, 120)) << "the clock lights its steps";
    w.tap("bb.close");
    w.ms(500);
    EXPECT_EQ(w.h.scenes().currentId(), "vibe_midi");
    EXPECT_FALSE(w.app.isBBOn);
    EXPECT_EQ(w.textOf("holdText"), "PLAY");
    // The Sequencer's own button can stop playback that was started from the Beat Box: there is
    // one transport, whoever set it going.
    w.tap("PLAYbtn");
    EXPECT_EQ(w.state(), TransportState::Stopped);
}

TEST(SequencerScene, BackFromTheBeatBoxTheStatusLineStillTellsWhatTheTransportDoes) {
    SequencerWorld w;
    w.open();
    // A failed assertion inside this lambda leaves the lambda alone and not the test, so the
    // checks after a call still run and may report further failures.
    auto visitBeatBox = [&] {
        w.tap("drumBtn");
        w.ms(500);
        ASSERT_EQ(w.h.scenes().currentId(), scene::kBeatBox);
        w.tap("bb.close");
        w.ms(500);
        ASSERT_EQ(w.h.scenes().currentId(), "vibe_midi");
    };
    struct Case {
        const char* what;
        std::function<void()> start;
        TransportState state;
        std::string status;
        Color color;
    };
    // The order matters: the second entry records the take that the third one plays. In first
    // place, the third would have no new sequence to name in the status line.
    const Case cases[] = {
        {"armed", [&] { w.tap("RECbtn"); }, TransportState::Armed, "ARM ready to record...", kGold},
        {"recording", [&] { w.tap("RECbtn"); w.frames(3); w.tapBar(kC); }, TransportState::Recording, "RECORDING",
         kTransportRed},
        {"playing the take", [&] { w.tap("PLAYbtn"); }, TransportState::Playing, "Playing NEW Sequence...",
         kTransportGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        w.frames(3);
        ASSERT_EQ(w.state(), c.state);
        visitBeatBox();
        EXPECT_EQ(w.state(), c.state);
        EXPECT_EQ(w.textOf("pageText"), c.status);
        EXPECT_EQ(w.colorOf("pageText"), c.color);
        // A running playback ends with PLAY, an armed or recording transport with REC. The other
        // button would be ignored and the next entry would start from the wrong state.
        if (c.state == TransportState::Playing)
            w.tap("PLAYbtn");
        else
            w.tap("RECbtn");
        w.frames(2);
        ASSERT_EQ(w.state(), TransportState::Stopped);
    }
    // Stopped, the line shows the selection again.
    visitBeatBox();
    EXPECT_EQ(w.textOf("pageText"), "ROTATOR Factory Preset: Rotator 1");
}

TEST(SequencerScene, TheTempoReadoutWhilePlayingOpensTheSettingsAndANewTempoTakesTheNextTick) {
    SequencerWorld w;
    w.open();
    w.tap("PLAYbtn");
    w.ms(300);
    w.tap("bpmText");
    w.ms(500);
    ASSERT_EQ(w.overlay(), "metronome");
    EXPECT_TRUE(w.shown("metroSetBtn")) << "the readout has no identity: the button keeps its face";
    auto* m = dynamic_cast<MetronomeScene*>(w.h.scenes().overlay());
    ASSERT_NE(m, nullptr);
    // Taken before the change, so it holds the time already fixed at the old tempo of 120 bpm.
    const double due = w.transport().nextDue();
    m->setTempoPosition(100);
    EXPECT_EQ(w.app.bpm, 200);
    EXPECT_EQ(w.textOf("bpmText"), "200 bpm 4/ 4");
    // The tick due next keeps its time; the one after it comes a 200 bpm tick later.
    w.h.stepUntil([&] { return w.transport().nextDue() != due; });
    // 60000 / 200 / 16 = 18.75 ms, against 31.25 ms at the old tempo. An exact match shows that
    // the next time is counted from the one due before and not from the frame that noticed it, so
    // frame delays do not add up.
    EXPECT_DOUBLE_EQ(w.transport().nextDue() - due, 18.75);
    w.store.forget();
    w.h.scenes().hideOverlay();
    EXPECT_EQ(w.store.values["bpm"], Value(200));
    EXPECT_EQ(w.state(), TransportState::Playing);
}

TEST(SequencerScene, TheSettingsButtonWearsItsPressedFaceWhileTheOverlayIsOpen) {
    SequencerWorld w;
    w.open();
    w.tap("metroSetBtn");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "metronome");
    EXPECT_FALSE(w.shown("metroSetBtn"));
    EXPECT_TRUE(w.shown("metroSetBtn2"));
    // Stands for changes made in the overlay: the settings live in the shared app state, and
    // closing the overlay is what writes them to the store.
    w.app.stopRecAfter = 0;
    w.app.quantizeIdx = 1;
    w.store.forget();
    w.h.scenes().hideOverlay();
    EXPECT_TRUE(w.shown("metroSetBtn"));
    EXPECT_FALSE(w.shown("metroSetBtn2"));
    std::set<std::string> keys;
    for (const auto& [k, v] : w.store.writes) keys.insert(k);
    // A set ignores order and repeats but not extra names, so closing the metronome settings may
    // store these four keys and nothing of the presets or switches.
    EXPECT_EQ(keys, (std::set<std::string>{"bpm", "timeSign", "stopRecAfter", "quantizeIdx"}));
    EXPECT_EQ(w.store.values["stopRecAfter"], Value(0));
    EXPECT_EQ(w.store.values["quantizeIdx"], Value(1));
}

TEST(SequencerScene, LampsFlashRedOnTheDownbeatAndGreenOnTheOtherBeats) {
    SequencerWorld w;
    w.open();
    w.tap("PLAYbtn");
    ASSERT_TRUE(w.h.stepUntil([&] { return w.shown("ledR"); }, 10));
    EXPECT_FALSE(w.shown("ledG"));
    EXPECT_EQ(w.textOf("beatText"), "1");
    w.ms(120);
    // Read 120 ms into a fade of 250 ms, about half way, so the opacity has to lie strictly
    // between out and full.
    const float fading = w.h.opacityOf("ledR");
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, 1) << "faded out over 250 ms";
    // The second beat comes 16 x 31.25 = 500 ms after the first, so the step limit leaves enough
    // time to reach it.
    ASSERT_TRUE(w.h.stepUntil([&] { return w.textOf("beatText") == "2"; }, 60));
    EXPECT_FALSE(w.h.isVisible("ledR"));
    EXPECT_TRUE(w.shown("ledG"));
    // 200 ms is longer than the green flash but well short of the next beat at 500 ms, so the lamp
    // went out by itself and was not switched off by a new beat.
    w.ms(200);
    EXPECT_FALSE(w.shown("ledG")) << "out after 150 ms";
    w.tap("PLAYbtn");
    // Stopping hides both lamps at once, even in the middle of a flash.
    EXPECT_FALSE(w.h.isVisible("ledR") || w.h.isVisible("ledG"));
}

TEST(SequencerScene, TheClockPlaysTheScoreWithTheClickAndLightsItsBars) {
    SequencerWorld w;
    seedSelection(w.store, 3, 1, 1);
    w.open();
    w.record(kC, 400);
    // One touch on a chord is recorded as one note for each voice: the root and the three above
    // it.
    ASSERT_EQ(w.notes().size(), 4u);
    w.tap("metroBtn2");  // the click on
    w.h.clearSounds();
    w.tap("PLAYbtn");
    EXPECT_EQ(w.textOf("pageText"), "Playing NEW Sequence...");
    ASSERT_TRUE(w.h.stepUntil([&] { return w.seq()->keyboard()->lit(kC); }, 30));
    // Playback uses the same colours as the fingers: the root's bar has the touch colour and the
    // chord's other bars are gold, here bar 15, a fifth above bar 8.
    EXPECT_EQ(w.seq()->keyboard()->light(kC), kTouchColor);
    EXPECT_EQ(w.seq()->keyboard()->light(15), kGold);
    w.frames(4);
    std::set<SampleId> heard;
    for (const auto& s : w.h.sounded()) heard.insert(s.sample);
    EXPECT_TRUE(heard.count(w.seq()->keyboard()->sample(kC)));
    EXPECT_TRUE(heard.count(w.transport().downbeatSample())) << "the click on channel 1";
    for (const auto& s : w.h.sounded())
        EXPECT_TRUE(s.sample != w.transport().downbeatSample() || s.channel == 1) << "the downbeat on channel 1";
    // A touch that ends off the keyboard darkens what the player lit.
    w.touch(TouchPhase::Began, 600, w.height() - 20);
    w.touch(TouchPhase::Ended, 600, w.height() - 20);
    EXPECT_TRUE(w.transport().player().sounding().empty());
    EXPECT_FALSE(w.seq()->keyboard()->lit(kC));
}

TEST(SequencerScene, DestroyReleasesTheClickAndBarSamples) {
    SequencerWorld w;
    w.open();
    // The ids are read while the scene lives, since the keyboard and the transport that know them
    // are gone after Back.
    const SampleId bar = w.seq()->keyboard()->sample(1);
    const SampleId click = w.transport().downbeatSample(), beat = w.transport().beatSample();
    // 0 means that no sample was loaded. Without these checks the ones at the end would pass even
    // if nothing had ever been there to release.
    ASSERT_NE(bar, 0);
    ASSERT_NE(click, 0);
    ASSERT_NE(beat, 0);
    EXPECT_TRUE(w.h.audio().sampleReady(bar));
    w.tap("backBtn");
    w.ms(600);
    ASSERT_FALSE(w.h.scenes().isAlive("vibe_midi"));
    EXPECT_FALSE(w.h.audio().sampleReady(bar));
    EXPECT_FALSE(w.h.audio().sampleReady(click));
    EXPECT_FALSE(w.h.audio().sampleReady(beat));
}

TEST(SequencerScene, ShowingItDiscardsTheOverlaysAndTheMenu) {
    SequencerWorld w;
    // Visits the menu first so that it exists. Otherwise finding it gone after open() would prove
    // nothing.
    w.h.scenes().gotoScene("menu", Transition::None);
    w.frames(2);
    w.open();
    EXPECT_FALSE(w.h.scenes().isAlive("menu"));
    w.tap("metroSetBtn");
    w.ms(500);
    w.h.scenes().hideOverlay();
    w.ms(500);
    EXPECT_TRUE(w.h.scenes().isAlive("metronome")) << "kept until the Sequencer is shown again";
    // Hiding an overlay keeps it in memory. It takes leaving for another scene and coming back to
    // run the Sequencer's showing step again, and that step discards it.
    w.h.scenes().gotoScene("vibe", Transition::None);
    w.frames(2);
    w.h.scenes().gotoScene("vibe_midi", Transition::None);
    w.frames(2);
    EXPECT_FALSE(w.h.scenes().isAlive("metronome"));
}

TEST(SequencerScene, SaveDoesNothingWithoutAnUnsavedScore) {
    SequencerWorld w;
    w.open();
    w.tap("saveBtn");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "") << "no score";
    w.record(kC);
    // Saves through the scene's own method, without the editor. The score is then no longer
    // unsaved, which is what makes the second press of SAVE do nothing.
    ASSERT_TRUE(w.seq()->saveMidiFile(std::string("Once")));
    EXPECT_TRUE(w.hasDoc("Once.mid"));
    w.tap("saveBtn");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "") << "saved already";
}

}  // namespace
}  // namespace hm
