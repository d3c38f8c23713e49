// The progression screen in the headless harness, reached from the Sequencer's Chart button.
#include "charts/scene/progression_scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "text/translations.h"
#include "charts/musicxml.h"
#include "charts/starting_charts.h"
#include "fakes/recording_midi.h"
#include "midi/midi_out.h"
#include "core/atomic_file.h"
#include "sequencer/transport.h"
#include "sequencer_scene/sequencer_world.h"

namespace hm::test {
namespace {

// Drives the chart screen as a player would, with taps and typed keys, on top of a whole Sequencer
// world. The helpers turn what the screen shows into plain sets, strings and lists, so that a test
// can compare lit bars, labels and sounds directly with the arranged chart.
struct ProgressionWorld : SequencerWorld {
    explicit ProgressionWorld(Options o = Options()) : SequencerWorld(o) {}
    // Hides the base class's open but calls it first, because the Chart button belongs to the
    // Sequencer's screen. The 600 ms let the change of scene finish. The result is null when the
    // chart screen did not come up, so tests assert it before use.
    ProgressionScene* open() {
        SequencerWorld::open();
        tap("chartBtn");
        ms(600);
        return prog();
    }
    // The cast gives null for a null pointer as well as for a scene of another type. The helpers
    // below use the result unchecked, so they need the chart screen to be open.
    ProgressionScene* prog() { return dynamic_cast<ProgressionScene*>(h.scenes().find("progression")); }
    // Ctrl+A selects the text already in the field, so the typed chart replaces it instead of
    // being added to it. The last frame gives the screen its turn to take the chart in before a
    // test reads it.
    void typeChart(const std::string& chart) {
        tap("progression.field");
        frames(1);
        h.pressKey("A", kModCtrl);
        h.typeText(chart);
        frames(1);
    }
    // The bars the voicing of chord i lights: the touched bar and its chord notes.
    std::set<int> voicingBars(int i) {
        // An index past the last chord throws here, while a chord that could not be voiced holds
        // no value and gives an empty set.
        const auto& v = prog()->arranged().voiced.chords.at(static_cast<size_t>(i));
        std::set<int> out;
        if (!v) return out;
        for (int b : v->candidate.voicing.sounded()) out.insert(b);
        return out;
    }
    std::string label(const std::string& name) {
        auto* b = dynamic_cast<Button*>(display.find(name));
        // A missing button gives a text that no label matches, so the failed comparison names the
        // button instead of crashing on null.
        return b ? b->label() : "<no " + name + ">";
    }
    std::set<int> litBars() {
        // Made a set, like the result of voicingBars, so that order and repeats do not count when
        // the two are compared.
        const auto l = prog()->keyboard().litBars();
        return {l.begin(), l.end()};
    }
    // Steps a frame at a time until the transport has processed tick t.
    bool runTo(int64_t t, int maxFrames = 2000) {
        // mTick() is the next tick to process, so the last one done is one less: runTo(63) is true
        // once mTick() reaches 64. It gives false when maxFrames pass first.
        return h.stepUntil([&] { return prog()->transport().mTick() - 1 >= t; }, maxFrames);
    }
    // Start frames on the audio clock, in the order the harness recorded them, so two samples can
    // be compared to the exact frame.
    std::vector<int64_t> startsOf(SampleId id) {
        std::vector<int64_t> out;
        for (const auto& s : h.sounded())
            if (s.sample == id) out.push_back(s.frame);
        return out;
    }
};

TEST(ProgressionScene, OpenedFromTheSequencerWithTheStartingCharts) {
    ProgressionWorld w;
    ProgressionScene* p = w.open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w.h.scenes().currentId(), "progression");
    // The folder starts without these charts being written by the test, so finding them shows that
    // opening the screen put them there.
    for (const auto& c : charts::startingCharts()) EXPECT_TRUE(w.hasDoc(c.fileName)) << c.fileName;
    // The first chart of the folder is shown, voiced, with its first chord marked.
    EXPECT_EQ(p->chartName(), "Cycle of Dominants");
    EXPECT_EQ(p->arranged().chords.size(), 12u);
    EXPECT_EQ(p->currentChord(), 0);
    EXPECT_TRUE(w.h.isVisible("progression.current"));
    EXPECT_EQ(w.litBars(), w.voicingBars(0));
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(w.h.isVisible("progression.mallet." + std::to_string(k)));
        EXPECT_TRUE(w.h.isVisible("progression.next." + std::to_string(k)));
        // The mallets' next places are drawn fainter than half, which keeps them apart from the
        // present ones.
        EXPECT_LT(w.h.opacityOf("progression.next." + std::to_string(k)), 0.5f);
    }
    // Back goes to the Sequencer, whose Chart button waits while its transport runs.
    w.tap("progression.back");
    w.ms(600);
    ASSERT_EQ(w.h.scenes().currentId(), "vibe_midi");
    w.tap("PLAYbtn");
    w.frames(2);
    ASSERT_TRUE(w.transport().isPlay());
    w.tap("chartBtn");
    w.ms(600);
    // The tap on the Chart button had no effect because the transport was running; after the
    // second tap on PLAYbtn the same tap opens the chart.
    EXPECT_EQ(w.h.scenes().currentId(), "vibe_midi");
    w.tap("PLAYbtn");
    w.frames(2);
    w.tap("chartBtn");
    w.ms(600);
    EXPECT_EQ(w.h.scenes().currentId(), "progression");
    // Back goes to the Sequencer.
    w.tap("progression.back");
    w.ms(600);
    EXPECT_EQ(w.h.scenes().currentId(), "vibe_midi");
}

TEST(ProgressionScene, ATypedChartPlaysInTimeWithTheClickMovesKeyAndTempoAndGoesToTheSequencer) {
    ProgressionWorld w;
    ProgressionScene* p = w.open();
    ASSERT_NE(p, nullptr);
    // One chord to a bar of 4/4 at 16 ticks a beat: C7 holds ticks 0 to 63, F7 ticks 64 to 127,
    // and the loop comes at 128. The tick numbers below follow from this.
    w.typeChart("| C7 | F7 |");
    ASSERT_EQ(p->arranged().chords.size(), 2u);
    EXPECT_EQ(w.textOf("progression.status"), "2 chords voiced, mallet travel 12.00 bars");
    const std::set<int> c7 = w.voicingBars(0), f7 = w.voicingBars(1);
    // Each pass up a fourth, two bpm faster.
    w.tap("progression.transpose");
    w.tap("progression.rampStep");
    EXPECT_EQ(w.label("progression.transpose"), "Up a fourth");
    EXPECT_EQ(w.label("progression.rampStep"), "Tempo +2 a pass");
    // Sounds made before Play would shift the list of downbeats, in which index 0 must be bar 1
    // and index 1 bar 2.
    w.h.clearSounds();
    w.tap("progression.play");
    w.frames(1);
    ASSERT_TRUE(p->playing());
    EXPECT_EQ(w.label("progression.play"), "Stop");

    // The light moves to F7 in the frame that processes the downbeat of bar 2, not before.
    ASSERT_TRUE(w.runTo(63));
    EXPECT_EQ(p->currentChord(), 0);
    EXPECT_EQ(w.litBars(), c7);
    ASSERT_TRUE(w.runTo(64));
    EXPECT_EQ(p->currentChord(), 1);
    EXPECT_EQ(w.litBars(), f7);
    // F7 sounds with the click's downbeat of bar 2, to the frame.
    w.frames(2);
    const auto downbeats = w.startsOf(p->transport().downbeatSample());
    ASSERT_GE(downbeats.size(), 2u);
    // The lowest bar of F7 stands for the chord. C7 may use the same bar, so the latest start is
    // compared, not the first.
    const auto f7Starts = w.startsOf(p->keyboard().sample(*f7.begin()));
    ASSERT_FALSE(f7Starts.empty());
    EXPECT_EQ(f7Starts.back(), downbeats[1]);

    // At the loop the chart goes up a fourth: F7 Bb7, at 122 bpm.
    ASSERT_TRUE(w.runTo(127));
    EXPECT_EQ(p->pass(), 0);
    // The pass number alone is not enough: the wait also asks for a processed tick, so that the
    // chord and the light read below belong to the new pass.
    ASSERT_TRUE(w.h.stepUntil([&] { return p->pass() == 1 && p->transport().mTick() >= 1; }, 200));
    // A fourth is five semitones, so C7 becomes F7 and F7 becomes Bb7. The tempo has made one
    // step, 120 + 2 = 122. Passes count from 0 in the code and from 1 on the screen.
    EXPECT_EQ(p->arranged().chords[0].text, "F7");
    EXPECT_EQ(p->arranged().chords[1].text, "Bb7");
    EXPECT_EQ(w.app.bpm, 122);
    EXPECT_EQ(w.h.textOf("progression.passLine"), "Pass 2   122 bpm   4/ 4");
    EXPECT_EQ(p->currentChord(), 0);
    EXPECT_EQ(w.litBars(), w.voicingBars(0));
    EXPECT_TRUE(w.textOf("progression.chord.1") == "F7");

    // Stop: the Sequencer's tempo comes back, and the chart its own key.
    w.tap("progression.play");
    w.frames(1);
    EXPECT_FALSE(p->playing());
    EXPECT_EQ(w.app.bpm, 120);
    EXPECT_EQ(p->arranged().chords[0].text, "C7");

    // To Sequencer: the voiced chart is the Sequencer's score, ready to save.
    std::vector<std::pair<int64_t, int>> expected;
    // Collected before the tap on To Sequencer, while the chart screen is still the current scene.
    // Start and pitch are enough to compare with both the Sequencer's notes and the saved file.
    for (const auto& n : charts::notesOf(p->arranged())) expected.push_back({n.start, n.pitch});
    w.tap("progression.toSequencer");
    w.ms(600);
    ASSERT_EQ(w.h.scenes().currentId(), "vibe_midi");
    EXPECT_EQ(w.notes(), expected);
    EXPECT_EQ(w.seq()->statusLine(), "Chart Cycle of Dominants: 2 bars to play, loop and save");
    ASSERT_TRUE(w.transport().score());
    // Two bars of 64 ticks. The end comes from the bars of the chart and not from where the last
    // note happens to stop.
    EXPECT_EQ(w.transport().score()->endTick(), 128);
    EXPECT_FALSE(w.transport().score()->saved);
    w.seq()->saveMidiFile(std::string("ChartTake"));
    ASSERT_TRUE(w.hasDoc("ChartTake.mid"));

    // An independent reader: mido, note-ons in absolute ticks.
    const std::string cmd = HARMOLIN_SYSTEM_PYTHON " -c \"import mido,sys\n"
                            "f=mido.MidiFile(sys.argv[1]); t=0\n"
                            "for m in mido.merge_tracks(f.tracks):\n"
                            "  t+=m.time\n"
                            "  if m.type=='note_on' and m.velocity>0: print(t, m.note)\n"
                            "print('tpq', f.ticks_per_beat)\" '" +
                            w.doc("ChartTake.mid") + "'";
    // The script prints one "tick pitch" line for each note-on and then "tpq" with the resolution.
    // It adds up the delta times of the merged tracks, and it skips note-ons of velocity 0 because
    // MIDI reads those as note-offs.
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::pair<int64_t, int>> read;
    long long tick = 0;
    int note = 0;
    char word[8] = {};
    while (std::fscanf(pipe, "%lld %d", &tick, &note) == 2) read.push_back({tick, note});
    // The loop above stops at "tpq", since %lld cannot match a letter and leaves it unread for
    // this call. The width 7 leaves room for the closing zero in word[8].
    EXPECT_EQ(std::fscanf(pipe, "%7s %d", word, &note), 2);
    // A Python that is missing, lacks mido or fails to read the file ends with another status,
    // which tells such a case from a file without notes.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(std::string(word), "tpq");
    EXPECT_EQ(note, 16);
    EXPECT_EQ(read, expected);
}

TEST(ProgressionScene, ProblemsAreToldAndTheRestIsVoiced) {
    ProgressionWorld w;
    ProgressionScene* p = w.open();
    ASSERT_NE(p, nullptr);
    // Columns count from 1: bar line, space, three letters of Dm7 and a space fill 1 to 6, so Gq7
    // starts at 7.
    w.typeChart("| Dm7 Gq7 | Cmaj7 |");
    EXPECT_EQ(w.textOf("progression.status"), "\"Gq7\" in bar 1 (line 1, column 7) is not a chord Harmolin knows");
    EXPECT_TRUE(p->arranged().voiced.chords[0]);
    // The unknown chord keeps its place without a voicing, so Cmaj7 stays at index 2. The names on
    // the screen count from 1, which makes this one progression.chord.2.
    EXPECT_FALSE(p->arranged().voiced.chords[1]);
    EXPECT_TRUE(p->arranged().voiced.chords[2]);
    const Color red = w.colorOf("progression.chord.2");
    EXPECT_GT(red.r, 0.9f);
    EXPECT_LT(red.g, 0.5f);
    // A chord touched in the chart shows its voicing.
    p->selectChord(2);
    EXPECT_EQ(w.litBars(), w.voicingBars(2));
    EXPECT_EQ(w.textOf("progression.chordLine").substr(0, 11), "C  Major 7 ");
}

TEST(ProgressionScene, ChartsAreSavedExportedAndChosenFromTheDocumentsFolder) {
    ProgressionWorld w;
    ProgressionScene* p = w.open();
    ASSERT_NE(p, nullptr);
    w.typeChart("| Bbmaj7 | Ebm7 Ab7 |");
    auto* name = dynamic_cast<TextField*>(w.display.find("progression.name"));
    ASSERT_NE(name, nullptr);
    name->setText("My Tune");
    w.tap("progression.save");
    ASSERT_TRUE(w.hasDoc("My Tune.txt"));
    // Saving ends the text with a newline that was not typed; reading the chart back further down
    // shows the field without it.
    EXPECT_EQ(*readWholeFile(w.doc("My Tune.txt")), "| Bbmaj7 | Ebm7 Ab7 |\n");
    EXPECT_EQ(w.textOf("progression.status"), "Chart My Tune saved");
    w.tap("progression.export");
    ASSERT_TRUE(w.hasDoc("My Tune.musicxml"));
    const auto piece = charts::readMusicXml(*readWholeFile(w.doc("My Tune.musicxml")));
    ASSERT_TRUE(piece);
    // One harmony for each chord symbol: Bbmaj7, Ebm7 and Ab7.
    EXPECT_EQ(piece->harmonies.size(), 3u);
    // A name with a folder in it saves nothing.
    name->setText("../escape");
    w.tap("progression.save");
    EXPECT_FALSE(std::filesystem::exists(w.h.documentsDir() + "/../escape.txt"));
    EXPECT_EQ(w.textOf("progression.status").substr(0, 12), "A chart name");

    // Round the folder: the MusicXML file stands before its chart and reads as the same chart.
    p->chooseChart(-1);
    EXPECT_EQ(p->chartName(), "My Tune");
    // Both files give the chart name My Tune, so only the status line tells which of them was
    // read. In the folder's order .musicxml comes before .txt, and Turnaround follows.
    EXPECT_EQ(w.textOf("progression.status"), "Chord symbols of My Tune.musicxml read as a chart");
    EXPECT_EQ(dynamic_cast<TextField*>(w.display.find("progression.field"))->text(), "| Bbmaj7 | Ebm7 Ab7 |");
    p->chooseChart(1);
    EXPECT_EQ(p->chartName(), "My Tune");
    EXPECT_EQ(dynamic_cast<TextField*>(w.display.find("progression.field"))->text(), "| Bbmaj7 | Ebm7 Ab7 |");
    p->chooseChart(1);
    EXPECT_EQ(p->chartName(), "Turnaround");
    // A damaged lead sheet is told, nothing else changes.
    w.writeDoc("Zz Broken.musicxml", "<score-partwise><part");
    const std::string before = p->chartName();
    for (int i = 0; i < 12 && p->chartName() != "Zz Broken"; ++i) p->chooseChart(1);
    EXPECT_NE(w.textOf("progression.status").find("Zz Broken.musicxml cannot be read"), std::string::npos);
}

TEST(ProgressionScene, EveryTextInBothLanguages) {
    // Ties a button to the translation key of its label in the state the screen opens in: stopped,
    // and with no transposition.
    struct Row {
        const char* name;
        const char* key;
    };
    const Row rows[] = {{"progression.play", "ChartPlay"},
                        {"progression.toSequencer", "ChartToSeq"},
                        {"progression.melody", "ChartMelody"},
                        {"progression.loop", "ChartLoop"},
                        {"progression.transpose", "ChartTransNone"}};
    for (const char* lang : {"en", "it"}) {
        SequencerOptions o;
        o.language = lang;
        ProgressionWorld w(o);
        // The qualified call stops at the Sequencer, whose own Chart label is checked before the
        // tap leaves that screen.
        w.SequencerWorld::open();
        EXPECT_EQ(w.label("chartBtn"), text("ChartBtn", lang));
        w.tap("chartBtn");
        w.ms(600);
        for (const Row& r : rows) EXPECT_EQ(w.label(r.name), text(r.key, lang)) << lang << " " << r.name;
        // This label is a pattern with a gap, filled with the translated word for an automatic
        // start.
        EXPECT_EQ(w.label("progression.start"), charts::fillText(text("ChartStart", lang), {text("ChartStartAuto", lang)}));
    }
}

TEST(ProgressionScene, TheChartsNotesAndClickGoOutAsMidiWithTheirEnds) {
    // Declared before the world, which keeps a pointer to it, so that it is destroyed after the
    // world.
    RecordingMidi midi;
    ProgressionWorld::Options o;
    o.midiOut = &midi;
    ProgressionWorld w(o);
    ProgressionScene* p = w.open();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(w.h.ctx().midiOut, nullptr);
    w.h.ctx().midiOut->setPercussion(true);
    w.typeChart("| C7 | F7 |");
    std::vector<int> chart;  // the pitches of the first pass, chord by chord
    for (const auto& n : charts::notesOf(p->arranged())) chart.push_back(n.pitch);
    ASSERT_FALSE(chart.empty());
    midi.sent.clear();
    w.tap("progression.play");
    w.frames(1);
    ASSERT_TRUE(p->playing());
    // Tick 100 lies in bar 2, after F7 has started at 64 and before the loop at 128. The note-ons
    // are therefore those of exactly one pass, and the stop has to end whatever still sounds.
    ASSERT_TRUE(w.runTo(100));
    w.tap("progression.play");
    w.frames(1);
    ASSERT_FALSE(p->playing());

    std::vector<int> ons;
    std::map<int, int> open;  // pitch: note-ons not yet ended
    int clicks = 0;
    for (const auto& s : midi.sent) {
        SCOPED_TRACE(RecordingMidi::describe(s.m, s.dueMs));
        if (s.m.channel() == kDrumChannel) {
            ++clicks;
            continue;
        }
        ASSERT_EQ(s.m.channel(), MidiOut::kBarChannel);
        if (s.m.kind() == kNoteOn) {
            ons.push_back(s.m.data1);
            EXPECT_EQ(s.m.data2, 127);
            // The old count is compared: 0 means the pitch was silent. A second note-on before the
            // note-off would find 1 and fail.
            EXPECT_EQ(open[s.m.data1]++, 0) << "a bar sounds once at a time";
        } else if (s.m.kind() == kNoteOff) {
            // The old count must be 1, so a note-off for a silent pitch, or a second one, fails.
            EXPECT_EQ(open[s.m.data1]--, 1) << "ends a note that was on";
        }
    }
    EXPECT_EQ(ons, chart) << "every note of the chart, in its order";
    for (const auto& [pitch, n] : open) EXPECT_EQ(n, 0) << pitch << " is left on";
    EXPECT_TRUE(w.h.ctx().midiOut->sounding().empty());
    // Beats at ticks 0, 16, 32, 48, 64, 80 and 96 make seven by tick 100, so six is a bound with
    // one beat to spare.
    EXPECT_GE(clicks, 6) << "the click's beats of the bars played, on channel 10";
}

TEST(ProgressionHandover, TheSequencerTakesOnlyAScoreWithinMidiAndItsEnd) {
    using progression::ChartScore;
    struct Case {
        const char* what;
        int64_t endTick;
        // Start, length and pitch. A note may end on the end tick, as 48 + 16 = 64 does, but not
        // beyond it, as 56 + 16 = 72 would.
        ChartScore::Note note;
        bool taken;
    } cases[] = {
        {"a note inside", 64, {0, 16, 60}, true},
        {"a note ending on the end tick", 64, {48, 16, 127}, true},
        {"no end", 0, {0, 16, 60}, false},
        {"a note past the end", 64, {56, 16, 60}, false},
        {"a note before the start", 64, {-1, 16, 60}, false},
        {"a note of no length", 64, {0, 0, 60}, false},
        {"a pitch above MIDI's range", 64, {0, 16, 128}, false},
        {"a pitch below it", 64, {0, 16, -1}, false},
    };
    for (const Case& c : cases) {
        ChartScore s;
        s.endTick = c.endTick;
        // A good note goes first, so a check that looked only at the first note would let the bad
        // cases through.
        s.notes = {{0, 4, 53}, c.note};
        EXPECT_EQ(progression::wellFormed(s), c.taken) << c.what;
    }
}

}  // namespace
}  // namespace hm::test
