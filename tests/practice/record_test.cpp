// The record: a final card's row, what a pass adds up to, the days, the progress drawn from
// the rows and the CSV a teacher reads.
#include "practice/record.h"

#include <gtest/gtest.h>

#include "practice/csv.h"
#include "practice/progress.h"

namespace hm::practice {
namespace {

// Instrument, disposition, input, rule and played notes keep the defaults of CardResult, so a test
// that depends on one of them sets it itself. The bar is worked out for disposition 1, and a
// changed key or type needs it worked out again.
CardResult row(const std::string& day, int key, TypeRef type, Verdict v, std::optional<int> ms, int64_t at = 0) {
    CardResult r;
    r.atMs = at;
    r.day = day;
    r.key = key;
    r.type = type;
    r.bar = rootBarFor(key, type, 1);
    r.tempo = 90;
    r.verdict = v;
    r.reactionMs = ms;
    return r;
}

TEST(DrillRecord, AFinalCardsRow) {
    CardState c;
    c.card = {2, {4, 5}, 1, rootBarFor(2, {4, 5}, 1)};
    c.verdict = Verdict::Wrong;
    c.struck = true;
    // Out of order and with 65 twice: the stored row is expected sorted with the repeat dropped,
    // 62, 65, 69, 72.
    c.played = {65, 62, 69, 72, 65};
    // A fraction above one half tells rounding from cutting off: 87.6 is stored as 88, not 87.
    c.reactionMs = 87.6;
    c.final = true;
    const CardResult r = resultOf(c, 1700000000123, "2023-11-14", 3, DrillInput::Midi, 96, Rule::AnyVoicing);
    EXPECT_EQ(r.atMs, 1700000000123);
    EXPECT_EQ(r.instrument, 3);
    EXPECT_EQ(r.key, 2);
    EXPECT_EQ(r.type, (TypeRef{4, 5}));
    EXPECT_EQ(r.bar, c.card.bar);
    EXPECT_EQ(r.input, DrillInput::Midi);
    EXPECT_EQ(r.tempo, 96);
    EXPECT_EQ(r.rule, Rule::AnyVoicing);
    EXPECT_EQ(r.verdict, Verdict::Wrong);
    EXPECT_EQ(r.reactionMs, 88);
    EXPECT_EQ(r.played, (std::vector<int>{62, 65, 69, 72}));
    EXPECT_TRUE(plausible(r));
    // A missed card has no time and no notes, even if a strike was shown before the window.
    c.verdict = Verdict::Missed;
    // The card still carries 87.6 ms and its five notes here, so resultOf has to leave them out
    // because of the verdict.
    const CardResult m = resultOf(c, 1, "2023-11-14", 3, DrillInput::Midi, 96, Rule::AnyVoicing);
    EXPECT_FALSE(m.reactionMs.has_value());
    EXPECT_TRUE(m.played.empty());
}

TEST(DrillRecord, RowsOutsideTheirRangesAreNotPlausible) {
    const CardResult good = row("2024-01-31", 4, {3, 3}, Verdict::Right, 100);
    // Each bad row is a copy of this one with one field changed. If this row were refused itself,
    // every check below would pass for the wrong reason, so the test stops here.
    ASSERT_TRUE(plausible(good));
    std::vector<std::pair<const char*, CardResult>> bad;
    auto with = [&](const char* what, auto change) {
        CardResult r = good;
        change(r);
        bad.emplace_back(what, r);
    };
    with("instrument", [](CardResult& r) { r.instrument = 4; });
    with("key", [](CardResult& r) { r.key = 12; });
    with("single note", [](CardResult& r) { r.type = {1, 1}; });
    with("type", [](CardResult& r) { r.type = {3, 11}; });
    with("disposition", [](CardResult& r) { r.disposition = 7; });
    with("bar", [](CardResult& r) { r.bar = 38; });
    // The shape of the text is right but there is no month 13, so the date itself has to be
    // checked too.
    with("day", [](CardResult& r) { r.day = "2024-13-01"; });
    with("day text", [](CardResult& r) { r.day = "yesterday"; });
    with("tempo", [](CardResult& r) { r.tempo = -1; });
    // One note out of range is enough to refuse the row; MIDI notes end at 127.
    with("note", [](CardResult& r) { r.played = {60, 128}; });
    for (const auto& [what, r] : bad) EXPECT_FALSE(plausible(r)) << what;
}

TEST(DrillRecord, DaysAndMedians) {
    EXPECT_EQ(dayNumber("1970-01-01"), 0);
    // Thirty years of 365 days are 10950, the leap days from 1972 to 1996 add 7, and January and
    // February of 2000, itself a leap year, add 60: 11017.
    EXPECT_EQ(dayNumber("2000-03-01"), 11017);
    EXPECT_EQ(dayNumber("2024-02-29"), 19782);
    EXPECT_EQ(*dayNumber("2024-03-01") - *dayNumber("2024-02-28"), 2);
    // "24-02-2900" has the ten characters of a proper date, so length alone proves nothing. The
    // day before 1970-01-01 would be -1 and is refused rather than returned as a negative number.
    for (const char* bad : {"", "2024-2-29", "2024-02-29x", "24-02-2900", "2024/02/29", "1969-12-31"})
        EXPECT_FALSE(dayNumber(bad).has_value()) << bad;
    // A moment and its local date agree whatever the time zone: noon UTC is that date or next to it.
    const std::string d = localDay(1700000000000);
    ASSERT_TRUE(dayNumber(d).has_value());
    // The whole-number division gives the UTC day, 19675; the local date may fall one day to
    // either side of it.
    EXPECT_LE(std::abs(*dayNumber(d) - 1700000000 / 86400), 1);

    EXPECT_EQ(median({}), std::nullopt);
    EXPECT_EQ(median({5}), 5);
    EXPECT_EQ(median({9, 1, 5}), 5);
    // With an even count the two middle values are averaged: sorted 1, 3, 4, 100 gives (3 + 4) /
    // 2, and the half must survive.
    EXPECT_EQ(median({4, 1, 3, 100}), 3.5);
}

TEST(DrillRecord, APassSummary) {
    const std::vector<CardResult> pass = {
        row("2024-01-31", 0, {3, 3}, Verdict::Right, 100),  row("2024-01-31", 5, {3, 3}, Verdict::Right, 300),
        row("2024-01-31", 10, {3, 3}, Verdict::Late, 700),  row("2024-01-31", 3, {3, 3}, Verdict::Wrong, 20),
        row("2024-01-31", 8, {3, 3}, Verdict::Missed, {}),  row("2024-01-31", 1, {3, 3}, Verdict::OtherVoicing, 50),
        row("2024-01-31", 6, {3, 3}, Verdict::Right, -40),
    };
    const PassSummary s = summarise(pass);
    // Each card falls under exactly one verdict: 3 + 1 + 1 + 1 + 1 = 7.
    EXPECT_EQ(s.cards, 7);
    EXPECT_EQ(s.right, 3);
    EXPECT_EQ(s.late, 1);
    EXPECT_EQ(s.wrong, 1);
    EXPECT_EQ(s.missed, 1);
    EXPECT_EQ(s.otherVoicing, 1);
    EXPECT_EQ(s.medianReactionMs, 100);  // of the right cards: -40, 100, 300
    EXPECT_EQ(s.tempo, 90);
    EXPECT_FALSE(s.allRight());
    EXPECT_TRUE(summarise({pass[0], pass[1]}).allRight());
    // A pass without cards does not count as all right, though no card in it went wrong.
    EXPECT_FALSE(summarise({}).allRight());
}

TEST(DrillRecord, ProgressOverTheLastDays) {
    const TypeRef maj7{3, 3}, m7{4, 5}, dom{5, 1};
    // Both ends count: seven days ending on 10 March begin on 4 March.
    const int today = *dayNumber("2024-03-10");
    const std::vector<CardResult> rows = {
        row("2024-03-01", 0, maj7, Verdict::Right, 10, 1),     // outside the last seven days
        row("2024-03-04", 0, maj7, Verdict::Right, 200, 2),    // the first of the seven
        row("2024-03-04", 0, maj7, Verdict::Wrong, 300, 3),
        row("2024-03-09", 0, maj7, Verdict::Right, 400, 4),
        row("2024-03-09", 7, m7, Verdict::Right, 900, 5),
        row("2024-03-10", 7, m7, Verdict::Missed, {}, 6),
        row("2024-03-10", 7, m7, Verdict::Missed, {}, 7),
        row("2024-03-10", 2, dom, Verdict::Late, 700, 8),
        row("2024-03-10", 2, dom, Verdict::Right, 100, 9),
        row("2024-03-10", 5, dom, Verdict::Right, 50, 10),
        row("2024-03-11", 5, dom, Verdict::Wrong, 50, 11),  // after today
    };
    const Progress p = progressOf(rows, today, 7);
    EXPECT_EQ(p.cards, 9);
    ASSERT_EQ(p.types, (std::vector<TypeRef>{maj7, m7, dom}));
    // The first index is the place in p.types, the second the key.
    EXPECT_EQ(p.cell(0, 0).cards, 3);
    EXPECT_EQ(p.cell(0, 0).right, 2);
    EXPECT_NEAR(*p.cell(0, 0).accuracy(), 2.0 / 3, 1e-9);
    // A cell without cards has no accuracy at all, which keeps it apart from one where every card
    // failed.
    EXPECT_FALSE(p.cell(0, 1).accuracy().has_value());
    EXPECT_EQ(*p.cell(1, 7).accuracy(), 1.0 / 3);
    // A late chord counts as a card but not as right, so one of two.
    EXPECT_EQ(*p.cell(2, 2).accuracy(), 0.5);
    // Day by day: the days with cards, their accuracy and the median time of their right cards.
    ASSERT_EQ(p.perDay.size(), 3u);
    EXPECT_EQ(p.perDay[0].date, "2024-03-04");
    EXPECT_EQ(p.perDay[0].accuracy(), 0.5);
    // The wrong chord's 300 ms is left out; with it the median would be 250.
    EXPECT_EQ(p.perDay[0].medianReactionMs, 200);
    EXPECT_EQ(p.perDay[1].medianReactionMs, 650);  // 400 and 900
    EXPECT_EQ(p.perDay[2].date, "2024-03-10");
    EXPECT_EQ(p.perDay[2].cards, 5);
    EXPECT_EQ(p.perDay[2].right, 2);
    EXPECT_EQ(p.perDay[2].medianReactionMs, 75);  // 100 and 50
    // The slowest: the card mostly missed, then by the median time.
    ASSERT_EQ(p.slowest.size(), 4u);
    EXPECT_EQ(p.slowest[0].key, 7);
    // The times are 900 and two misses. A miss ranks slower than any time, so the middle one is a
    // miss and there is no median to give.
    EXPECT_FALSE(p.slowest[0].medianReactionMs.has_value());
    // 100 and 700 (late), and 200, 400 and a wrong chord (slowest of all): as slow, the less
    // accurate first.
    EXPECT_EQ(p.slowest[1].key, 2);
    // Late times count here, unlike in the daily median: (100 + 700) / 2 = 400. Key 0 also comes
    // to 400, and accuracy breaks the tie, 1/2 before 2/3.
    EXPECT_EQ(p.slowest[1].medianReactionMs, 400);
    EXPECT_EQ(p.slowest[2].key, 0);
    EXPECT_EQ(p.slowest[2].medianReactionMs, 400);
    EXPECT_EQ(p.slowest[3].key, 5);
    // A cell's history, newest first.
    const auto h = cellHistory(rows, today, 7, 0, maj7);
    // The history keeps the wrong chord as well as the right ones, within the same seven days.
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].atMs, 4);
    EXPECT_EQ(h[2].atMs, 2);
    // Over thirty days the first row is in.
    EXPECT_EQ(progressOf(rows, today, 30).cards, 10);
}

TEST(DrillRecord, TheSlowestAreFiveAtMost) {
    std::vector<CardResult> rows;
    // Times rise with the key, from 0 to 1100 ms, so the five slowest are keys 11 down to 7.
    for (int k = 0; k < 12; ++k) rows.push_back(row("2024-03-10", k, {3, 3}, Verdict::Right, 100 * k));
    const Progress p = progressOf(rows, *dayNumber("2024-03-10"), 7);
    ASSERT_EQ(p.slowest.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.slowest[static_cast<size_t>(i)].key, 11 - i);
}

TEST(DrillRecord, CsvFieldsAreQuotedWhereTheyMustBe) {
    EXPECT_EQ(csvField("Major 7"), "Major 7");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    // A quote inside a quoted field is doubled.
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
    CardResult r = row("2024-03-10", 10, {5, 6}, Verdict::Right, -12, 0);
    r.played = {58, 62, 68, 72, 76};
    r.input = DrillInput::Microphone;
    r.rule = Rule::GuideTones;
    CardResult w = row("2024-03-10", 0, {3, 3}, Verdict::Missed, {}, 0);
    // Tempo 0 stands for wait mode and is written as the word "wait".
    w.tempo = 0;
    const std::string csv = csvOf({r, w});
    const auto firstLine = csv.substr(0, csv.find("\r\n"));
    EXPECT_EQ(firstLine, "date,time,instrument,key,chord,disposition,input,tempo,rule,verdict,reaction_ms,played");
    // The search starts at the comma after the time, since the local time written for a moment
    // depends on the time zone. A strike before the beat keeps its minus sign.
    EXPECT_NE(csv.find(",gold vibraphone,Bb,7/9/#11,Chord 1,microphone,90,guide tones,right,-12,Bb3 D4 Ab4 C5 E5\r\n"),
              std::string::npos)
        << csv;
    // With no reaction time and no notes the last two fields stay empty, but their commas remain
    // so that the columns line up.
    EXPECT_NE(csv.find(",gold vibraphone,C,Major 7,Chord 1,touch,wait,exact,missed,,\r\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace hm::practice
