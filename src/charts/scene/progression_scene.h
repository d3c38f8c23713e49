#pragma once
// The progression screen (scene "progression"), opened from the Sequencer's "Chart" button: a
// chart typed or chosen from the documents folder, drawn as bars with their symbols; the
// keyboard lights the voicing of the current chord with its four mallets, and shows the next
// chord's mallets faint. Play runs the chart round and round at the Sequencer's tempo and
// signature with the click and the Beat Box, moving the key and raising the tempo at each pass
// as chosen; "To Sequencer" hands the voiced chart to the Sequencer as its score.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/arrangement.h"
#include "charts/scene/handover.h"
#include "harmony/notes.h"
#include "instrument/sounded.h"
#include "platform/ui/scene.h"
#include "sequencer/player.h"
#include "state/scene_ids.h"

namespace hm {

class Button;
class Group;
class Image;
class KeyboardController;
class KeyboardView;
class Rect;
class Text;
class TextField;
class Transport;

class ProgressionScene : public SceneWith<progression::ProgressionHandover> {
public:
    static constexpr const char* kId = scene::kProgression;
    // The keyboard is drawn smaller, across the whole width, at the foot of the screen.
    static constexpr float kKeyboardScale = 0.55f;
    static constexpr int kBarsPerRow = 8, kRows = 4;

    ProgressionScene();
    ~ProgressionScene() override;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    void destroy() override;
    bool onBack() override;

    // The controls, as the player works them.
    void pressBack();
    void pressPlay();
    void pressToSequencer();
    void pressExport();
    void pressSave();
    void chooseChart(int step);  // -1 the chart before, +1 the next one in the folder
    void setChartText(const std::string& text);
    void cycleStart();
    void toggleMelody();
    void toggleLoop();
    void cycleTranspose();
    void cycleRampStep();
    void cycleRampTop();
    void selectChord(int index);  // stopped: show that chord's voicing

    // What the screen shows, for tests.
    const charts::Arranged& arranged() const { return shown_; }
    int currentChord() const { return current_; }
    int pass() const { return pass_; }
    bool playing() const;
    const std::string& chartName() const { return name_; }
    Transport& transport() { return *transport_; }
    KeyboardController& keyboard() { return *kbd_; }
    // Mallets 1..4 of the current voicing (0..3) and of the next (4..7).
    Image* mallet(int i) const { return mallets_[static_cast<size_t>(i)]; }

private:
    // The chart's notes sound on the keyboard's samples and are told to the stream of what
    // sounded (MIDI out reads it), each from its start until the player lets its bars go; the
    // screen lights the voicings itself.
    class Sounder : public BarSurface {
    public:
        explicit Sounder(ProgressionScene& s) : s_(s) {}
        void soundBars(const std::vector<int>& bars, const SoundCue& cue) override;
        void lightBar(int, Color) override {}
        void unlightBar(int bar) override;
        void setChordLine(const std::string&) override {}
        void setNotesLine(const std::string&) override {}

    private:
        struct Live {
            BarNote note;
            int bars = 0;  // of its bars, those still sounding
        };
        SoundStream* stream() const;
        double now() const;
        void stopBar(int bar, double timeMs);

        ProgressionScene& s_;
        std::array<int, kBars + 1> soundOf_{};  // by bar (1..37): the note sounding on it, or 0
        std::map<int, Live> live_;
    };

    std::string lang() const;
    std::string t(const std::string& key) const;
    void buildTop(float W);
    void buildOptions(float W);
    void buildKeyboard(float W, float H);
    // Parses and voices the chart text (for the pass shown: its key) and redraws.
    void rearrange();
    void drawChart();
    void showChord(int index);
    void placeMallets(int first, const charts::Candidate* c, float opacity);
    void showProblems();
    void setStatus(const std::string& text, Color c);
    void syncLabels();
    void loadChartFile(const std::string& name);
    charts::VoiceOptions voiceOptions() const;
    // The score of the pass shown, for the transport.
    void scoreForPass();
    void onFrame(double now);
    void startPass(int pass);
    void stopPlaying();
    void restoreTempo();

    std::unique_ptr<Transport> transport_;
    std::shared_ptr<KeyboardController> kbd_;
    std::unique_ptr<KeyboardView> kbdView_;
    std::unique_ptr<Sounder> sounder_;
    int frameListener_ = 0;
    bool relighting_ = false;

    // The chart and how it is voiced and practised.
    std::string name_, text_;
    std::string file_;  // the file in the documents folder the chart came from
    std::vector<std::string> files_;
    charts::Chart written_;     // in the key written
    charts::Arranged shown_;    // voiced, in the key of the pass shown
    int current_ = -1;
    int startChoice_ = -1;      // -1: the least travel; else a candidate of the first chord
    std::vector<charts::Candidate> startCandidates_;
    bool melody_ = true, loop_ = false;
    charts::PassTranspose transpose_ = charts::PassTranspose::None;
    int rampStep_ = 0, rampTop_ = 200;
    int pass_ = 0;
    int baseBpm_ = 0;  // the Sequencer's tempo when Play began, given back at Stop
    int64_t lastTick_ = -1;

    // The screen.
    TextField* nameField_ = nullptr;
    TextField* chartField_ = nullptr;
    Button* playBtn_ = nullptr;
    Button* startBtn_ = nullptr;
    Button* melodyBtn_ = nullptr;
    Button* loopBtn_ = nullptr;
    Button* transposeBtn_ = nullptr;
    Button* rampStepBtn_ = nullptr;
    Button* rampTopBtn_ = nullptr;
    Text* status_ = nullptr;
    Text* chordLine_ = nullptr;
    Text* passLine_ = nullptr;
    Group* chartView_ = nullptr;
    Group* keys_ = nullptr;
    std::array<Image*, 8> mallets_{};
    float chartTop_ = 0, chartLeft_ = 0, cellW_ = 0, cellH_ = 0;
    double kbdW_ = 0, kbdH_ = 0;
};

// Registers "progression".
void registerProgressionScene(SceneManager& scenes);

}  // namespace hm
