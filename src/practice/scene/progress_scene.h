#pragma once
// The chord drill's progress (scene "drill_progress"), reached from the drill: a grid of keys by
// chord types, each cell coloured by the accuracy of its cards over the last days (a touch on a
// cell shows its history), a line of accuracy and of the median time to a right strike day by
// day, and the five slowest cards to practise next.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/color.h"
#include "platform/ui/scene.h"
#include "practice/progress.h"
#include "state/scene_ids.h"

namespace hm {

class Button;
class Group;
class Text;

class ProgressScene : public Scene {
public:
    static constexpr const char* kId = scene::kDrillProgress;
    static constexpr int kRanges[3] = {7, 30, 365};

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    bool onBack() override;

    void pressBack();
    void chooseRange(int days);
    // A cell of the grid: its history, or none (-1).
    void showHistory(int row, int key);
    void closeHistory();

    // What the screen shows, for tests.
    const practice::Progress& progress() const { return progress_; }
    int days() const { return days_; }
    bool historyShown() const;
    // The colour a cell of this accuracy is drawn in (none: no card yet).
    static Color cellColor(std::optional<double> accuracy);
    // Where the results' moments come from (the system's clock unless a test sets another).
    std::function<int64_t()> wallClock;

private:
    std::string t(const std::string& key) const;
    void reload();
    void draw();
    void drawGrid(float left, float top, float width, float height);
    void drawChart(float left, float top, float width, float height);
    void drawSlowest(float left, float top, float width);

    std::vector<practice::CardResult> results_;
    practice::Progress progress_;
    int days_ = 7;
    std::vector<Button*> rangeButtons_;
    Group* content_ = nullptr;
    Group* history_ = nullptr;
    Text* status_ = nullptr;
    float chartLeft_ = 0, chartTop_ = 0, chartW_ = 0, chartH_ = 0;
    int historyRow_ = -1, historyKey_ = -1;
};

}  // namespace hm
