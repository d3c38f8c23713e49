/*
 * Checks the size rule for the drawing area, the tempo arithmetic, the choice of language and the
 * state the app starts in. The state keeps derived values, such as tempoMS and beat_len_ms, beside
 * the value they come from. setBpm moves bpm and both of these together, while a plain assignment
 * to bpm leaves them stale. checkInvariants reports stale or out-of-range fields as texts, and the
 * last test breaks the state in one way at a time to see it named.
 */
#include "platform/ui/drawing_area.h"
#include "state/myapp.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hm;

namespace {

TEST(DrawingArea, FollowsTheAspectRatio) {
    struct Case {
        int w, h, expectW, expectH;
    };
    // The ratio r is the long side over the short one. For 1920 x 1080 it is 1.777..., and 800 r =
    // 1422.2... is rounded up to 1423. At exactly 1.5 both rules give 1200 x 800.
    const Case cases[] = {
        {1920, 1080, 1423, 800},  // r > 1.5: height 800, width ceil(800 r)
        {1080, 1920, 1423, 800},  // portrait pixels: the long side is still the width
        {2048, 1536, 1200, 900},  // r < 1.5: width 1200, height ceil(1200 / r)
        {960, 640, 1200, 800},    // r = 1.5 exactly
        {2400, 1600, 1200, 800},
        {1024, 1024, 1200, 1200},
        {2532, 1170, 1732, 800},  // ceil(800 * 2.16410...) = 1732
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        LogicalSize s = drawingArea(c.w, c.h);
        EXPECT_EQ(s.width, c.expectW);
        EXPECT_EQ(s.height, c.expectH);
    }
}

TEST(Tempo, FormulasAtWorkedExamples) {
    EXPECT_DOUBLE_EQ(tempoMsFor(120), 31.25);
    // 60,000,000 / 120 = 500000, so the length of a beat is in microseconds; 31.25 ms is a
    // sixteenth of it.
    EXPECT_EQ(beatLenFor(120), 500000);
    EXPECT_NEAR(tempoMsFor(90), 41.6666666, 1e-6);
    EXPECT_EQ(beatLenFor(90), 666666);  // rounded down, not to nearest
    EXPECT_EQ(beatLenFor(70), 857142);  // 857142.857...
}

TEST(Tempo, SetBpmRecomputesBothValues) {
    AppState app;
    EXPECT_EQ(app.bpm, 120);
    EXPECT_DOUBLE_EQ(app.tempoMS, 31.25);
    EXPECT_EQ(app.beat_len_ms, 500000);
    app.setBpm(90);
    EXPECT_NEAR(app.tempoMS, 41.6666666, 1e-6);
    EXPECT_EQ(app.beat_len_ms, 666666);
}

TEST(Language, OnlyExactEnglishOrItalian) {
    // The whole code has to match, case included: "IT" and "it_IT" give English just as an unknown
    // code does.
    const std::pair<const char*, const char*> cases[] = {
        {"it", "it"}, {"en", "en"}, {"fr", "en"}, {"de", "en"}, {"", "en"}, {"IT", "en"}, {"it_IT", "en"},
    };
    for (auto [code, expected] : cases) EXPECT_EQ(chooseLanguage(code), expected) << code;
}

TEST(AppState, StartUpValues) {
    AppState app;
    EXPECT_EQ(app.factoryPresets.size(), 16u);
    EXPECT_EQ(app.bar.size(), 11u);
    EXPECT_EQ(app.signature().id, "4/ 4");
    EXPECT_EQ(app.bar_slots, 16);
    EXPECT_EQ(app.quantizeGrid(), 8);
    EXPECT_TRUE(app.userPresets.empty());
    EXPECT_FALSE(app.beat.has_value());
    EXPECT_EQ(app.demoPatternFor("Cycle of V.mid"), 28);
    EXPECT_EQ(app.demoPatternFor("mine.mid"), 0);
}

}  // namespace

namespace hm {
namespace {

TEST(Invariants, StartUpStateHoldsAndEachBrokenRelationIsNamed) {
    AppState fresh;
    EXPECT_TRUE(checkInvariants(fresh).empty());
    struct Case {
        const char* what;
        std::function<void(AppState&)> breakIt;
    };
    // Setting bpm alone makes tempoMS and beat_len_ms both stale, and the loop below looks at the
    // first message only, so tempoMS has to be reported first.
    const std::vector<Case> cases = {
        {"tempoMS", [](AppState& a) { a.bpm = 90; }},
        {"beat_len_ms", [](AppState& a) { a.beat_len_ms = 1; }},
        {"bar_slots", [](AppState& a) { a.timeSign = 8; }},
        {"timeSign", [](AppState& a) { a.timeSign = 12; }},
        {"presetIndx", [](AppState& a) { a.presetIndx = 17; }},
        {"userPresetIndx", [](AppState& a) { a.userPresets = a.userPresetsDef; a.userPresetIndx = 2; }},
        {"quantizeIdx", [](AppState& a) { a.quantizeIdx = 0; }},
        {"drumSetIdx", [](AppState& a) { a.drumSetIdx = 8; }},
        {"rotorCnt", [](AppState& a) { a.rotorCnt = 5; }},
        {"Beat Box lamps", [](AppState& a) { a.runLeds.push_back(nullptr); }},
    };
    for (const auto& c : cases) {
        AppState a;
        c.breakIt(a);
        auto broken = checkInvariants(a);
        // front() on an empty vector is undefined, so the test has to stop here if nothing was
        // reported.
        ASSERT_FALSE(broken.empty()) << c.what;
        EXPECT_NE(broken.front().find(c.what), std::string::npos) << broken.front();
    }
    // A tempo kept by setBpm, a signature with its slots and lamps while the Beat Box shows hold.
    AppState ok;
    ok.setBpm(97);
    ok.timeSign = 8;
    ok.bar_slots = 12;
    ok.isBBOn = true;
    ok.runLeds.push_back(nullptr);
    EXPECT_TRUE(checkInvariants(ok).empty());
}

}  // namespace
}  // namespace hm
