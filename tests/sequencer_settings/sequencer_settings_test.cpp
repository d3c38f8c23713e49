// The Sequencer's, the metronome overlay's and the Beat Box's stored settings, without screens.
#include "sequencer/sequencer_settings.h"

#include <gtest/gtest.h>

#include "state/settings.h"
#include "fakes/memory_store.h"
#include "rhythm/patterns.h"

namespace hm {
namespace {

using test::MemoryStore;

TEST(SequencerSettings, FirstVisitWritesItsKeysInOrderAndLeavesTheCoachsAlone) {
    MemoryStore store;
    // Seeding the map directly does not count as a write, so the list below holds just the keys
    // that the load stored.
    store.values["pickIndex"] = Value(5);  // the Coach's own selection
    AppState app;
    SequencerSwitches sw = loadSequencerSettings(store, app);
    EXPECT_EQ(store.writtenKeys(),
              (std::vector<std::string>{"pickIndexSeq", "pickIndex2Seq", "pickIndex3Seq", "quantizeIdx", "bpm",
                                        "timeSign", "isLoop", "playClick", "playBB", "stopRecAfter", "beat",
                                        "isFactory", "userPresets", "presetIndx", "userPresetIndx", "drumSetIdx",
                                        "drumPattIdx"}));
    EXPECT_EQ(store.values.at("pickIndex"), Value(5));
    EXPECT_TRUE(sw.loop);
    EXPECT_FALSE(sw.click);
    EXPECT_TRUE(app.playBB);
    // This 2 is the default of pickIndexSeq; reading the Coach's key by mistake would give 5.
    EXPECT_EQ(app.pickIndex, 2);
    EXPECT_EQ(*app.beat, factoryPatterns()[0].grid) << "the default beat is the first factory pattern";
    EXPECT_EQ(app.bar_slots, 16);
    EXPECT_TRUE(checkInvariants(app).empty());
}

TEST(SequencerSettings, LoadedValuesGoIntoMyappWithWhatDependsOnThem) {
    MemoryStore store;
    store.values["bpm"] = Value(90);
    store.values["timeSign"] = Value(8);
    // One switch is seeded as a number and the next as a bool, and both forms have to be
    // understood.
    store.values["isLoop"] = Value(0);
    store.values["playClick"] = Value(true);
    store.values["quantizeIdx"] = Value(4);
    store.values["pickIndexSeq"] = Value(3);
    store.values["pickIndex2Seq"] = Value(99);  // no such chord type: the default
    AppState app;
    SequencerSwitches sw = loadSequencerSettings(store, app);
    EXPECT_FALSE(sw.loop);
    EXPECT_TRUE(sw.click);
    EXPECT_EQ(app.bpm, 90);
    // A tick is 60000 / 90 / 16 = 41.6666667 ms, worked out from the bpm. beat_len_ms holds whole
    // microseconds in spite of its name: 60000000 / 90, cut to 666666. A tick derived from that
    // cut value would be 41.666625 ms, outside the tolerance.
    EXPECT_NEAR(app.tempoMS, 41.6666667, 1e-6);
    EXPECT_EQ(app.beat_len_ms, 666666);
    EXPECT_EQ(app.timeSign, 8);
    // Time signature 8 is 6/8: a bar of twelve sixteenths, against the sixteen slots of 4/4.
    EXPECT_EQ(app.bar_slots, 12);
    EXPECT_EQ(app.quantizeIdx, 4);
    EXPECT_EQ(app.pickIndex, 3);
    EXPECT_EQ(app.pickIndex2, 1);
    EXPECT_EQ(app.rotCurrentPreset, app.factoryPresets[0].body);
}

TEST(SequencerSettings, OverlayAndBeatBoxStoreExactlyTheirKeys) {
    MemoryStore store;
    AppState app;
    app.setBpm(150);
    app.timeSign = 2;
    storeMetronomeSettings(store, app);
    EXPECT_EQ(store.writtenKeys(), (std::vector<std::string>{"bpm", "timeSign", "stopRecAfter", "quantizeIdx"}));
    // Clears the list of writes, so the next check sees the Beat Box's keys alone.
    store.forget();
    app.beat = factoryPatterns()[1].grid;
    app.drumSetIdx = 6;
    app.drumPattIdx = 2;
    storeBeatBoxSettings(store, app);
    EXPECT_EQ(store.writtenKeys(), (std::vector<std::string>{"bpm", "timeSign", "beat", "drumSetIdx", "drumPattIdx"}));
    EXPECT_EQ(readPattern(store, "beat"), factoryPatterns()[1].grid);
    EXPECT_EQ(readWhole(store, "bpm"), 150);
}

// A loaded file's tempo may lie outside 30..200: what is stored is the nearest one the
// settings hold, not a value the next read refuses (and replaces by 120).
TEST(SequencerSettings, ATempoOutsideTheSettingsRangeIsStoredAsTheNearestInIt) {
    struct Case {
        int bpm, stored;
    } cases[] = {{225, 200}, {20, 30}, {30, 30}, {200, 200}, {96, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm);
        // Both functions write the same bpm key, so each has to apply the limit itself.
        for (bool beatBox : {false, true}) {
            test::MemoryStore store;
            AppState app;
            app.setBpm(c.bpm);
            if (beatBox)
                storeBeatBoxSettings(store, app);
            else
                storeMetronomeSettings(store, app);
            // The raw value is checked as well as the read, because a read replaces a value out of
            // range and would not show what was written.
            EXPECT_EQ(store.values["bpm"], Value(c.stored));
            EXPECT_EQ(readWhole(store, "bpm"), c.stored);
        }
    }
}

TEST(SequencerSettings, ThePatternIndexRangeIsTheFactoryList) {
    // The index counts from 1, so its highest value equals the number of patterns. If the list
    // grew without the range, the index of the last pattern would be refused when read back.
    EXPECT_EQ(settingSpec("drumPattIdx").hi, factoryPatternCount());
    EXPECT_EQ(defaultBeat(), factoryPatterns()[0].grid);
}

}  // namespace
}  // namespace hm
