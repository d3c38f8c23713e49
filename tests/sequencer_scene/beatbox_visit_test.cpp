// The real Beat Box opened from the real Sequencer: what the two screens show of the same
// state, what a visit stores, and the run light when the transport stops.
#include <gtest/gtest.h>

#include <algorithm>

#include "library/file_list_scene.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/step_grid.h"
#include "platform/ui/controls/toggle_button.h"
#include "state/scene_ids.h"
#include "sequencer_world.h"

namespace hm {
namespace {

using test::SequencerWorld;

struct VisitWorld : SequencerWorld {
    using SequencerWorld::SequencerWorld;
    void enterBeatBox() {
        tap("drumBtn");
        ms(500);
        ASSERT_EQ(h.scenes().currentId(), scene::kBeatBox);
    }
    void leaveBeatBox() {
        tap("bb.close");
        ms(500);
        ASSERT_EQ(h.scenes().currentId(), "vibe_midi");
    }
    // The face the Sequencer's drum switch shows now (one of its pair is shown at a time).
    std::string sequencerDrumFace() {
        for (const char* n : {"BBBtn", "BBBtn2"})
            if (shown(n)) return dynamic_cast<Button*>(display.find(n))->options().defaultFile;
        return "<none shown>";
    }
    ToggleButton* beatBoxSwitch() { return dynamic_cast<ToggleButton*>(display.find("bb.sound")); }
    // Loads a file of one note at a tempo, through the file list.
    void loadFileAt(const std::string& name, int64_t usPerQuarter) {
        Score s = Score::newRecording(usPerQuarter);
        s.events.push_back(ScoreEvent::note(0, 16, 60));
        s.close(64, usPerQuarter);
        writeDoc(name, writeSmf(s));
        tap("fileListBtn");
        ms(500);
        auto* list = dynamic_cast<FileListScene*>(h.scenes().overlay());
        ASSERT_NE(list, nullptr);
        const auto& files = list->files();
        const int row = static_cast<int>(std::find(files.begin(), files.end(), name) - files.begin()) + 1;
        ASSERT_LE(row, static_cast<int>(files.size()));
        list->table()->scrollToRow(row);
        frames(2);
        const Bounds b = list->table()->row(row)->stageBounds();
        touch(TouchPhase::Began, b.xMin + 60, (b.yMin + b.yMax) / 2);
        touch(TouchPhase::Ended, b.xMin + 60, (b.yMin + b.yMax) / 2);
        ms(500);
        h.stepUntil([&] { return !seq()->loading(); }, 120);
    }
};

// The lit icon means the drums play, on the Sequencer and on the Beat Box alike.
TEST(BeatBoxVisit, TheDrumSwitchShowsTheSameFaceForTheSameStateOnBothScreens) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "drums on" : "drums off");
        VisitWorld w;
        w.store.values["playBB"] = Value(on);
        w.open();
        const std::string lit = w.app.overBBPlayOnOff, dark = w.app.defBBPlayOnOff;
        EXPECT_EQ(w.sequencerDrumFace(), on ? lit : dark);
        w.enterBeatBox();
        ASSERT_NE(w.beatBoxSwitch(), nullptr);
        EXPECT_EQ(w.beatBoxSwitch()->isOn(), on);
        EXPECT_EQ(w.beatBoxSwitch()->options().defaultFile, on ? lit : dark);
        w.tap("bb.sound");
        EXPECT_EQ(w.app.playBB, !on);
        EXPECT_EQ(w.beatBoxSwitch()->options().defaultFile, on ? dark : lit);
        w.leaveBeatBox();
        EXPECT_EQ(w.sequencerDrumFace(), on ? dark : lit);
    }
}

// A file's own tempo, even one the sliders cannot give, plays on after an untouched visit;
// a visit that changes nothing stores nothing, and a tempo set there replaces the file's.
TEST(BeatBoxVisit, AnUntouchedVisitKeepsALoadedFilesTempoAndStoresNothing) {
    struct Case {
        int64_t usPerQuarter;
        int bpm;  // what the file plays at
    } cases[] = {{3000000, 20}, {200000, 224}, {750000, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm);
        VisitWorld w;
        w.open();
        w.loadFileAt("t.mid", c.usPerQuarter);
        ASSERT_EQ(w.app.bpm, c.bpm);
        const int64_t beatLen = w.app.beat_len_ms;
        const std::string readout = std::to_string(c.bpm) + " bpm 4/ 4";
        ASSERT_EQ(w.textOf("bpmText"), readout);
        w.store.forget();

        for (int visit = 1; visit <= 2; ++visit) {
            w.enterBeatBox();
            EXPECT_EQ(w.textOf("bb.tempo"), readout);
            w.leaveBeatBox();
            EXPECT_TRUE(w.store.writes.empty()) << "visit " << visit << " stored " << w.store.writes.front().first;
            EXPECT_EQ(w.app.bpm, c.bpm);
            EXPECT_EQ(w.app.beat_len_ms, beatLen);
            EXPECT_EQ(w.textOf("bpmText"), readout);
        }
        w.tap("PLAYbtn");
        w.frames(2);
        EXPECT_DOUBLE_EQ(w.app.tempoMS, static_cast<double>(beatLen) / 16000.0) << "it plays at its own tempo";
        w.tap("PLAYbtn");
        w.frames(2);

        // A tempo chosen on the Beat Box is the tempo from then on, and is stored.
        w.enterBeatBox();
        auto* slider = dynamic_cast<Slider*>(w.display.find("bb.slider"));
        ASSERT_NE(slider, nullptr);
        const Point p = slider->pointOf(100);
        w.touch(TouchPhase::Began, p.x, p.y);
        w.touch(TouchPhase::Ended, p.x, p.y);
        w.leaveBeatBox();
        EXPECT_EQ(w.app.bpm, 200);
        EXPECT_EQ(w.store.values["bpm"], Value(200));
        EXPECT_EQ(w.store.writtenKeys(), std::vector<std::string>{"bpm"}) << "only what the visit changed";
        w.enterBeatBox();
        w.leaveBeatBox();
        EXPECT_EQ(w.app.bpm, 200);
    }
}

// Stopping the transport on the Beat Box puts its run light out and the lit pads back to gold.
TEST(BeatBoxVisit, TheRunLightGoesDarkWhenTheTransportStops) {
    VisitWorld w;
    w.open();
    w.enterBeatBox();
    auto* grid = dynamic_cast<StepGrid*>(w.display.find("bb.grid"));
    ASSERT_NE(grid, nullptr);
    auto anyMarker = [&] {
        for (int s = 1; s <= grid->columns(); ++s)
            if (grid->markerVisible(s)) return s;
        return 0;
    };
    auto anyRed = [&] {
        for (int s = 1; s <= grid->columns(); ++s)
            for (int d = 1; d <= grid->rows(); ++d)
                if (grid->cellColor(s, d) == Color{1, 0, 0, 1}) return true;
        return false;
    };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        w.tap("bb.play");
        // The first step of "4/4 Beat" has the kick: its pad lights red.
        ASSERT_TRUE(w.h.stepUntil([&] { return anyMarker() != 0 && anyRed(); }, 240));
        w.ms(300);
        ASSERT_NE(anyMarker(), 0);
        w.tap("bb.play");
        w.frames(2);
        ASSERT_EQ(w.state(), TransportState::Stopped);
        EXPECT_EQ(anyMarker(), 0);
        EXPECT_FALSE(anyRed());
        w.ms(500);
        EXPECT_EQ(anyMarker(), 0) << "and stays dark";
    }
}

}  // namespace
}  // namespace hm
