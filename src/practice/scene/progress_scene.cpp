/*
 * Draws the practice record of the last days as a grid, a chart and a list of slow cards, with a
 * history panel that opens over the right side. Showing the scene reads the store once, for the
 * longest range; draw then works out the figures of the chosen range from those results, so
 * changing the range does not read the store again. What depends on the range lives in content_,
 * which draw empties and refills, while the header stays. The history has a group of its own and
 * refers to rows of progress_, so it is closed before draw replaces them.
 */
#include "practice/scene/progress_scene.h"

#include <algorithm>
#include <cmath>

#include "harmony/chordsmap.h"
#include "looks/button_styles.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/display.h"
#include "practice/cards.h"
#include "practice/practice_store.h"
#include "practice/scene/drill_texts.h"
#include "practice/scene/looks.h"
#include "state/colors.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"

namespace hm {

using practice::CardResult;

namespace {

constexpr double kFadeMs = 400;
const Color kBlack{0, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};
const Color kGrey{0.6f, 0.6f, 0.62f, 1};
const Color kAxis{0.4f, 0.4f, 0.45f, 1};
const Color kEmpty{0.17f, 0.17f, 0.19f, 1};
const Color kAccuracy{0.3f, 0.9f, 0.35f, 1};
const Color kTime{0.45f, 0.75f, 1, 1};
const Color kOn{0.55f, 0.42f, 0, 1};
const Color kOff{0.2f, 0.2f, 0.2f, 1};
constexpr int64_t kDayMs = 86400000;

TextStyle style(float size, Color c, TextAlign align = TextAlign::Left) { return practice::textStyle(size, c, align); }

// A share of 0 gives the first colour and 1 the second. The result is opaque whatever alpha the
// two have.
Color mix(Color a, Color b, float f) {
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, 1};
}

}  // namespace

// Runs from red at 0 through yellow at 0.5 to green at 1: 0.25 lies halfway between red and
// yellow, 0.75 halfway between yellow and green. A missing accuracy gets dark grey, which keeps it
// apart from a real 0.
Color ProgressScene::cellColor(std::optional<double> accuracy) {
    if (!accuracy) return kEmpty;
    const Color red{0.85f, 0.2f, 0.15f, 1}, yellow{0.95f, 0.8f, 0.1f, 1}, green{0.2f, 0.8f, 0.3f, 1};
    const float a = static_cast<float>(std::clamp(*accuracy, 0.0, 1.0));
    return a < 0.5f ? mix(red, yellow, a * 2) : mix(yellow, green, (a - 0.5f) * 2);
}

// The cast lets this const helper reach the context; it only reads the language from it.
std::string ProgressScene::t(const std::string& key) const {
    return text(key, const_cast<ProgressScene*>(this)->ctx().myapp->language);
}

void ProgressScene::create(const SceneParams&) {
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    // Added first, so that it lies behind everything else.
    view().addRect(W / 2, H / 2, W, H, kBlack)->setName("drill_progress.background");
    // Sets the system's clock, so another clock has to be put in after create and before the scene
    // is shown, which is when the results are read.
    wallClock = practice::systemMs;
    const ButtonStyles st = buttonStyles(*ctx().myapp);
    ButtonStyle small = st.black;
    small.fontSize = 20;
    const float y = 31;
    view().add<Button>(st.back, "drill_progress.back", t("Back"), 60, y, 100, 52, [this](Button&) { pressBack(); });
    Text* title = view().addText(t("DrillProgressTitle"), 130, y, style(26, kGold));
    title->setAnchor(0, 0.5f);
    title->setName("drill_progress.title");
    // Steps of 140 leave 10 units between buttons 130 wide. The buttons are kept in the order of
    // kRanges, and draw relies on that to light the chosen one.
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        const int days = kRanges[i];
        rangeButtons_.push_back(view().add<Button>(small, "drill_progress.range." + std::to_string(days),
                                                   practice::fill(t("DrillDays"), {std::to_string(days)}),
                                                   W - 430 + 140 * static_cast<float>(i), y, 130, 44,
                                                   [this, days](Button&) { chooseRange(days); }));
    }
    status_ = view().addText("", 20, H - 20, style(18, kGrey));
    status_->setAnchor(0, 0.5f);
    status_->setName("drill_progress.status");
    content_ = view().addGroup();
    content_->setName("drill_progress.content");
    // Added after content_, so that the panel lies over the chart and the list.
    history_ = view().addGroup();
    history_->setName("drill_progress.history");
    history_->setVisible(false);
}

void ProgressScene::show(ScenePhase phase, const SceneParams&) {
    // Read before the screen appears and at each showing, so cards played since the last visit are
    // counted.
    if (phase == ScenePhase::Will) reload();
}

bool ProgressScene::onBack() {
    // Back first closes an open history; only the next Back leaves the scene.
    if (historyShown()) {
        closeHistory();
        return true;
    }
    pressBack();
    return true;
}

void ProgressScene::pressBack() { scenes().gotoScene(scene::kDrill, Transition::CrossFade, kFadeMs); }

// The history closes first because its row is an index into the types of the old range, and the
// same index may mean another chord after draw.
void ProgressScene::chooseRange(int days) {
    days_ = days;
    closeHistory();
    draw();
}

void ProgressScene::reload() {
    results_.clear();
    const int64_t now = wallClock ? wallClock() : 0;
    // Reads 365 + 2 = 367 days, enough for each of the ranges, with a margin so that the first day
    // is not cut off at the present time of day. Without a store the results stay empty and draw
    // says that there are no cards.
    if (practice::PracticeStore* store = ctx().practice)
        results_ = store->since(now - (kRanges[std::size(kRanges) - 1] + 2) * kDayMs);
    closeHistory();
    draw();
}

void ProgressScene::draw() {
    const int64_t now = wallClock ? wallClock() : 0;
    // Ranges count calendar days of the player's local time, not spans of 24 hours. A day that
    // cannot be turned into a number counts as 0.
    const int today = practice::dayNumber(practice::localDay(now)).value_or(0);
    progress_ = practice::progressOf(results_, today, days_);
    for (size_t i = 0; i < rangeButtons_.size(); ++i)
        rangeButtons_[i]->setFillColors(kRanges[i] == days_ ? kOn : kOff, Color{0.5f, 0.5f, 0.5f, 1});
    // The cells' touch handlers go with the cells here. Range buttons are outside this group, so a
    // button can cause the redraw from its own handler.
    content_->clear();
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    status_->setText(practice::fill(t("DrillProgressCards"), {std::to_string(progress_.cards), std::to_string(days_)}));
    // With nothing to show there are no cells, so no history can be opened and the chart's place
    // is not needed.
    if (progress_.cards == 0) {
        Text* none = content_->addText(t("DrillProgressNone"), W / 2, H / 2, style(24, kGrey, TextAlign::Center));
        none->setName("drill_progress.none");
        return;
    }
    // The grid takes 52% of the width up to 700 units: 520 of 1000, but 700 of 1600. With 1000 the
    // chart then starts at 20 + 520 + 60 = 600 and is 370 wide. The 60 units between leave room
    // for the percent labels left of the axis.
    const float gridW = std::min(W * 0.52f, 700.0f);
    drawGrid(20, 70, gridW, H - 110);
    const float right = 20 + gridW + 60;
    // Kept in a member because showHistory places its panel by it later.
    chartLeft_ = right;
    chartTop_ = 80;
    chartW_ = W - right - 30;
    chartH_ = (H - 110) * 0.5f;
    drawChart(chartLeft_, chartTop_, chartW_, chartH_);
    // The 80 units under the chart hold its dates and its legend.
    drawSlowest(right, chartTop_ + chartH_ + 80, W - right - 30);
}

void ProgressScene::drawGrid(float left, float top, float width, float height) {
    const std::string& lang = ctx().myapp->language;
    const ChordMap& map = chordsmap(lang);
    const size_t rows = progress_.types.size();
    // For a width of 520 the names get 166.4 units and each of the twelve keys about 29.5.
    const float labelW = std::min(200.0f, width * 0.32f);
    const float cellW = (width - labelW) / 12;
    // After 30 units for the key names the rows share the height, within 10 to 34 units: 460 units
    // give 20 rows 23 each, while 5 rows would get 92 and are held at 34. The floor of one row
    // avoids a division by zero.
    const float cellH = std::clamp((height - 30) / static_cast<float>(std::max<size_t>(rows, 1)), 10.0f, 34.0f);
    for (int k = 0; k < 12; ++k) {
        Text* head = content_->addText(practice::keyName(k, lang), left + labelW + cellW * (static_cast<float>(k) + 0.5f),
                                       top + 12, style(16, kGrey, TextAlign::Center));
        head->setName("drill_progress.key." + std::to_string(k));
    }
    // The names shrink with the rows: a row of 20 gives size 11, while one of 34 would give 18.7
    // and is held at 17.
    const float size = std::clamp(cellH * 0.55f, 9.0f, 17.0f);
    for (size_t r = 0; r < rows; ++r) {
        const practice::TypeRef type = progress_.types[r];
        const float y = top + 28 + cellH * static_cast<float>(r);
        const ChordType* ct = map.type(type.family, type.type);
        // A recorded type that the map no longer finds still gets its row, under a question mark.
        Text* name = content_->addText(ct ? ct->name : "?", left + labelW - 8, y + cellH / 2, style(size, kWhite, TextAlign::Right));
        name->setAnchor(1, 0.5f);
        for (int k = 0; k < 12; ++k) {
            const practice::ProgressCell& cell = progress_.cell(static_cast<int>(r), k);
            // One unit is left free on each side, so neighbouring cells stand 2 units apart.
            Rect* box = content_->addRect(left + labelW + cellW * static_cast<float>(k) + 1, y + 1, cellW - 2, cellH - 2,
                                          cellColor(cell.accuracy()));
            box->setAnchor(0, 0);
            // The name counts rows from 1 but keys from 0: the third row's first cell is
            // "drill_progress.cell.3.0". The handler's row counts from 0, as progress_ does.
            box->setName("drill_progress.cell." + std::to_string(r + 1) + "." + std::to_string(k));
            const int row = static_cast<int>(r);
            box->setHitTestable(true);
            // The handler keeps the row and key rather than the cell itself, because progress_ is
            // replaced at each draw. It claims every phase of the touch but acts only when the
            // finger lifts.
            box->setTouchHandler([this, row, k](DisplayObject&, const TouchEvent& e) {
                if (e.phase == TouchPhase::Ended) showHistory(row, k);
                return true;
            });
        }
    }
}

// Draws two series over the same days in one plot: accuracy against 0 to 100% on the left, and
// median time against a top value worked out from the data and written on the right.
void ProgressScene::drawChart(float left, float top, float width, float height) {
    Text* title = content_->addText(t("DrillChartTitle"), left, top - 10, style(18, kWhite));
    title->setAnchor(0, 0.5f);
    const float bottom = top + height, plotTop = top + 16;
    content_->addLine({{left, plotTop}, {left, bottom}, {left + width, bottom}, {left + width, plotTop}}, kAxis, 1);
    Text* top100 = content_->addText("100%", left - 4, plotTop, style(14, kAccuracy, TextAlign::Right));
    top100->setAnchor(1, 0.5f);
    Text* zero = content_->addText("0%", left - 4, bottom, style(14, kAccuracy, TextAlign::Right));
    zero->setAnchor(1, 0.5f);
    // Starting from 500 keeps the scale above zero on days without a time. The top is then rounded
    // up to a full 500: a slowest median of 1240 ms gives 1500.
    double maxMs = 500;
    for (const practice::DayPoint& d : progress_.perDay)
        if (d.medianReactionMs) maxMs = std::max(maxMs, *d.medianReactionMs);
    maxMs = std::ceil(maxMs / 500) * 500;
    Text* topMs = content_->addText(practice::fill(t("DrillMs"), {std::to_string(static_cast<int>(maxMs))}), left + width - 4,
                                    plotTop + 10, style(14, kTime, TextAlign::Right));
    topMs->setAnchor(1, 0.5f);
    // Today counts as one of the days: with today as day 100 and a range of 7, the first is day
    // 94. The span is then 6, so day 94 falls on the left edge, day 97 in the middle and day 100
    // on the right edge.
    const int first = progress_.today - progress_.days + 1;
    const float span = static_cast<float>(std::max(1, progress_.days - 1));
    auto xOf = [&](int day) { return left + width * static_cast<float>(day - first) / span; };
    // The y axis points down, so a fraction of 1 lies at plotTop and 0 at the bottom. The clamp
    // keeps points inside the frame.
    auto yOf = [&](double fraction) {
        return bottom - (bottom - plotTop) * static_cast<float>(std::clamp(fraction, 0.0, 1.0));
    };
    std::vector<Point> accuracy, times;
    for (const practice::DayPoint& d : progress_.perDay) {
        // A range of one day has no span to spread over, so its point goes in the middle.
        const float x = progress_.days == 1 ? left + width / 2 : xOf(d.day);
        accuracy.push_back({x, yOf(d.accuracy())});
        // A day without a median gets no point, and the time line runs straight on to the next day
        // that has one.
        if (d.medianReactionMs) times.push_back({x, yOf(*d.medianReactionMs / maxMs)});
    }
    auto series = [&](const std::vector<Point>& pts, Color c, const std::string& name) {
        // A single point makes no line, so the dots are what shows a record of one day.
        if (pts.size() > 1) content_->addLine(pts, c, 3)->setName(name);
        for (const Point& p : pts) {
            Rect* dot = content_->addRect(p.x, p.y, 7, 7, c);
            dot->setName(name + ".point");
        }
    };
    series(accuracy, kAccuracy, "drill_progress.accuracy");
    series(times, kTime, "drill_progress.time");
    const std::string lang = ctx().myapp->language;
    // Takes noon of the first day rather than midnight, so that a time zone less than twelve hours
    // off still gives the same date.
    Text* from = content_->addText(practice::localTimeText(static_cast<int64_t>(first) * kDayMs + kDayMs / 2, t("DrillDayMonth").c_str()),
                                   left, bottom + 14, style(14, kGrey));
    from->setAnchor(0, 0.5f);
    Text* to = content_->addText(t("DrillToday"), left + width, bottom + 14, style(14, kGrey, TextAlign::Right));
    to->setAnchor(1, 0.5f);
    Text* legendA = content_->addText(t("DrillLegendAccuracy"), left, bottom + 36, style(15, kAccuracy));
    legendA->setAnchor(0, 0.5f);
    Text* legendT = content_->addText(t("DrillLegendTime"), left + width, bottom + 36, style(15, kTime, TextAlign::Right));
    legendT->setAnchor(1, 0.5f);
}

void ProgressScene::drawSlowest(float left, float top, float width) {
    const std::string& lang = ctx().myapp->language;
    Text* title = content_->addText(t("DrillSlowest"), left, top, style(18, kWhite));
    title->setAnchor(0, 0.5f);
    float y = top + 30;
    int i = 0;
    for (const practice::SlowCard& s : progress_.slowest) {
        practice::Card c;
        c.key = s.key;
        c.type = s.type;
        // A card without a median gets words in place of a time.
        const std::string time = s.medianReactionMs
                                     ? practice::fill(t("DrillMs"), {std::to_string(static_cast<int>(std::lround(*s.medianReactionMs)))})
                                     : t("DrillNeverInTime");
        // The count goes up while the values are listed, and braces are evaluated from left to
        // right. The first line therefore reads 1, and the name set below uses the same number.
        Text* line = content_->addText(
            practice::fill(t("DrillSlowLine"), {std::to_string(++i), practice::chordName(c, lang), time,
                                                std::to_string(s.right), std::to_string(s.cards)}),
            left, y, style(17, kGold));
        line->setAnchor(0, 0.5f);
        line->setName("drill_progress.slow." + std::to_string(i));
        // Measured with the finished text in place, as chord names differ in length from language
        // to language.
        practice::fitText(line, 17, width);
        y += 28;
    }
}

bool ProgressScene::historyShown() const { return history_ && history_->visible(); }

// The panel calls this from its own touch handler, so clearing the group here would remove the
// object whose handler is still running.
void ProgressScene::closeHistory() {
    historyRow_ = historyKey_ = -1;
    // Hidden only: what it showed goes when the next history is built.
    if (history_) history_->setVisible(false);
}

void ProgressScene::showHistory(int row, int key) {
    // Checked against the types of the present range, so a row that this range does not have does
    // nothing.
    if (row < 0 || row >= static_cast<int>(progress_.types.size()) || key < 0 || key > 11) return;
    // A second touch on the same cell closes its history; another cell replaces what is shown.
    if (historyShown() && row == historyRow_ && key == historyKey_) {
        closeHistory();
        return;
    }
    historyRow_ = row;
    historyKey_ = key;
    // The old lines can go here, since the touch came from a cell in content_ and not from this
    // group.
    history_->clear();
    const std::string& lang = ctx().myapp->language;
    const practice::TypeRef type = progress_.types[static_cast<size_t>(row)];
    // Uses the same last day and number of days as the grid, so the lines belong to the figures of
    // the touched cell.
    const auto cards = practice::cellHistory(results_, progress_.today, progress_.days, key, type);
    // The panel is at least 420 wide and is pushed left when it would pass the right edge. With a
    // width of 900 the chart starts at 548 and the panel would start at 500; 420 units from there
    // would end at 920, so its centre moves from 710 to 680 and it covers 470 to 890.
    const float W = static_cast<float>(display().contentWidth());
    // Over the chart and the slowest cards, beside the grid.
    const float left = chartLeft_ - 48, top = 62, w = std::max(W - 10 - left, 420.0f);  // the axis labels too
    const float h = static_cast<float>(display().contentHeight()) - top - 40;
    // A plain box: a rounded one this large costs the software renderer most of a frame.
    Rect* panel = history_->addRect(std::min(left + w / 2, W - w / 2 - 10), top + h / 2, w, h, Color{0.12f, 0.12f, 0.15f, 1});
    // Keeps touches on the panel from reaching what lies under it.
    panel->setBlocksTouches(true);
    panel->setName("drill_progress.history.panel");
    Rect* rule = history_->addRect(panel->x(), top + 2, w, 4, kGold);
    rule->setName("drill_progress.history.rule");
    panel->setTouchHandler([this](DisplayObject&, const TouchEvent& e) {
        if (e.phase == TouchPhase::Ended) closeHistory();
        return true;
    });
    // Counted from the panel's real place, which may have been moved left of the wished one.
    const float x0 = panel->x() - w / 2 + 16;
    practice::Card c;
    c.key = key;
    c.type = type;
    Text* title = history_->addText(practice::chordName(c, lang), x0, top + 24, style(22, kGold));
    title->setAnchor(0, 0.5f);
    title->setName("drill_progress.history.title");
    const practice::ProgressCell& cell = progress_.cell(row, key);
    Text* sum = history_->addText(practice::fill(t("DrillCellSum"), {std::to_string(cell.right), std::to_string(cell.cards)}),
                                  x0, top + 52, style(17, kWhite));
    sum->setAnchor(0, 0.5f);
    sum->setName("drill_progress.history.summary");
    const ChordMap& map = chordsmap(lang);
    // Shows only as many lines as fit, 26 units each under a heading: a panel 498 high holds 388 /
    // 26, so 14. At least one is allowed for however low the screen is.
    const size_t shown = std::min<size_t>(cards.size(), static_cast<size_t>(std::max(1.0f, (h - 110) / 26)));
    for (size_t i = 0; i < shown; ++i) {
        const CardResult& r = cards[i];
        // A voicing that the map does not find leaves the end of the line empty.
        const Disposition* d = map.disposition(r.type.family, r.type.type, r.disposition);
        const std::string when = r.day + " " + practice::localTimeText(r.atMs, "%H:%M");
        const std::string ms = r.reactionMs ? practice::fill(t("DrillMs"), {std::to_string(*r.reactionMs)}) : "";
        const std::string tempo = r.tempo > 0 ? practice::fill(t("DrillBpm"), {std::to_string(r.tempo)}) : t("DrillWaitShort");
        Text* line = history_->addText(when + "   " + practice::verdictWord(r.verdict, lang) + "   " + ms + "   " + tempo +
                                           "   " + (d ? d->name : ""),
                                       x0, top + 84 + 26 * static_cast<float>(i), style(16, practice::verdictColor(r.verdict)));
        line->setAnchor(0, 0.5f);
        line->setName("drill_progress.history.line." + std::to_string(i + 1));
    }
    // Shown once everything is in place.
    history_->setVisible(true);
}

}  // namespace hm
