#pragma once
// The chord drill (scene "drill"), opened from the main menu's "Chord Drill" with the keyboard of
// the instrument last used. A card names a chord; the click counts the beats to find it and the
// beats to strike it; the verdict shows in colour the moment the strike is judged and stays to
// the card's end, and the right voicing lights with its mallets. Every card's result goes to the
// practice store as it becomes final. At the end of each pass a summary; the tempo ramps after
// a pass with every card right. The strikes: touches (a touch plays the card's chord type in the
// disposition chosen under the card), a MIDI controller's notes grouped into strikes, or what
// the microphone hears.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instrument/sounded.h"
#include "platform/ui/scene.h"
#include "practice/session.h"
#include "state/drum_grid.h"
#include "state/scene_ids.h"

namespace hm {

class Button;
class Group;
class Image;
class KeyboardController;
class KeyboardView;
class PlaySources;
class RoundedRect;
class Text;
class Transport;
class SoundStream;
struct Strike;

class DrillScene : public Scene, private SoundListener {
public:
    static constexpr const char* kId = scene::kDrill;
    static constexpr float kKeyboardScale = 0.55f;
    static constexpr int kMaxDispositions = 8;
    // A controller's notes within this of the first are one strike (as the listening groups
    // them): a wrong verdict of a strike still growing waits until it is whole.
    static constexpr double kStrikeGroupMs = 40;

    DrillScene();
    ~DrillScene() override;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    void destroy() override;
    void overlayEnded(const std::string& overlayId) override;
    bool onBack() override;

    // The controls, as the player presses them.
    void pressBack();
    void pressStart();  // Start, or Stop while a pass runs
    void pressSkip();   // wait mode: the next card
    void pressSettings();
    void pressProgress();
    void pressAgain();  // the summary's next pass
    void chooseDisposition(int d);

    // What the screen is doing, for tests.
    bool running() const { return running_; }
    bool summaryShown() const;
    const practice::DrillChoice& choice() const { return choice_; }
    practice::DrillSession* session() { return session_.get(); }
    KeyboardController& keyboard() { return *kbd_; }
    Transport& transport() { return *transport_; }
    PlaySources& sources() { return *sources_; }
    // How long after its due time the player hears a beat (the engine's lookahead and the
    // device's latency): taken from every strike's own time before it is judged.
    double latencyMs() const { return latencyMs_; }
    // Where the results' moments come from (the system's clock unless a test sets another).
    std::function<int64_t()> wallClock;
    // Results the store would not keep on disk this run.
    int unsavedResults() const { return unsaved_; }

private:
    // SoundListener: what the keyboard played on a touch or a key is a strike in touch mode.
    void noteStarted(const BarNote& note) override;
    void struck(const BarEvent& e, double onsetMs);
    void heard(const Strike& s);
    void judge(double eventMs, const std::vector<int>& notes, bool controller);

    std::string lang() const;
    std::string t(const std::string& key) const;
    void buildTop(float W);
    void buildCard(float W);
    void buildKeyboard(float W, float H);
    void buildSummary(float W, float H);
    void loadChoice();
    void showReady();
    void tellStoreTrouble();
    void setStatus(const std::string& text, bool problem);

    void startPass();
    void stopPass(bool showSummary);
    void endPass();
    void onFrame(double now);
    void keepResults();
    // After time passed or a card was given up: the results kept, the pass ended or shown.
    void afterChange();
    void setRhythm();
    void restoreRhythm();
    void startInputs();
    void stopInputs();

    void refresh();
    void showCard(int index);
    void showVerdict(const practice::CardState* c);
    void showBeats();
    void showAnswer(const practice::CardState* c, bool lit, bool mallets);
    void placeMallets(const practice::Card* c);
    void syncDispositions(const practice::Card* c);
    std::string verdictText(const practice::CardState& c) const;
    std::string notesNames(const std::vector<int>& notes) const;
    double now() const;

    // The drill.
    practice::DrillChoice choice_;
    std::unique_ptr<practice::DrillSession> session_;
    bool running_ = false;
    bool waiting_ = false;  // wait mode: a pass runs with no clock
    double latencyMs_ = 0;
    int unsaved_ = 0;
    bool toldUnsaved_ = false;
    int chosenDisposition_ = 1;
    // A controller's strike still growing: judged whole once its window is over.
    double strikeOpenUntil_ = -1;
    int shownCard_ = -2;
    std::string shownVerdict_;
    bool answerShown_ = false;
    bool relighting_ = false;

    // What the drill changes of the shared rhythm while a pass runs, given back after.
    struct Rhythm {
        int bpm = 120, timeSign = 3, barSlots = 16, drumSetIdx = 1, beatCnt = 0;
        bool playBB = false;
        std::optional<DrumGrid> beat;
    };
    std::optional<Rhythm> saved_;

    // The parts.
    std::unique_ptr<Transport> transport_;
    std::shared_ptr<KeyboardController> kbd_;
    std::unique_ptr<KeyboardView> kbdView_;
    std::unique_ptr<PlaySources> sources_;
    std::unique_ptr<SoundStream> ownStream_;
    SoundStream* stream_ = nullptr;
    bool listeningToStream_ = false;
    bool micOn_ = false;
    int frameListener_ = 0;
    double kbdW_ = 0, kbdH_ = 0;

    // The screen.
    Button* startBtn_ = nullptr;
    Button* skipBtn_ = nullptr;
    Text* status_ = nullptr;
    Text* count_ = nullptr;
    Text* chord_ = nullptr;
    Text* disposition_ = nullptr;
    Text* hint_ = nullptr;
    Text* verdict_ = nullptr;
    Text* before_ = nullptr;
    Text* played_ = nullptr;
    std::array<RoundedRect*, 7> beats_{};
    std::array<Button*, kMaxDispositions> dispButtons_{};
    std::array<Image*, 4> mallets_{};
    Group* summary_ = nullptr;
    std::vector<Text*> summaryLines_;
};

// Registers "drill", "drill_settings" and "drill_progress".
void registerDrillScenes(SceneManager& scenes);

}  // namespace hm
