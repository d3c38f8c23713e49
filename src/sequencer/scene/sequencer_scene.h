#pragma once
// The Sequencer (scene "vibe_midi"): the keyboard with the recorder, the transport and its
// readouts, the click, loop and Beat Box switches, and the ways to the Rotator settings, the
// metronome settings, the Beat Box, the MIDI file list and the file name editor.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "state/myapp.h"
#include "keyboard/keyboard_panel.h"
#include "keyboard/play_sources.h"
#include "platform/ui/scene.h"
#include "platform/ui/widgets.h"
#include "sequencer/midi_files.h"
#include "sequencer/recorder_notes.h"
#include "sequencer/transport.h"
#include "state/scene_ids.h"

namespace hm {

class GlyphButton;
class Image;

// What the Sequencer is opened with: the path of a MIDI file from outside the app to open on
// its first show, or nothing.
struct SequencerHandover {
    std::string openFile;
};

class SequencerScene : public SceneWith<SequencerHandover> {
public:
    static constexpr const char* kId = scene::kSequencer;
    static constexpr SceneKey<SequencerHandover> kKey{scene::kSequencer};
    // Ids of what closes an open picker besides its own buttons.
    static constexpr int kCauseRec = 30, kCausePlay = 31, kCauseRotator = 32, kCauseBeatBox = 33,
                         kCauseFileList = 34, kCauseSave = 35, kCauseShare = 36, kCauseMetronome = 37;
    static constexpr double kOverlayFadeMs = 400;
    // Where the status line and the lamps stand above the bottom edge.
    static float bottomMargin(const std::string& device) { return device == "iPad" ? 150.0f : 100.0f; }

    SequencerScene();
    ~SequencerScene() override;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    void destroy() override;
    void overlayEnded(const std::string& overlayId) override;
    // Escape: an open picker closes as by its close image; otherwise Back.
    bool onBack() override;

    // The transport's two operations, also for other screens and inputs (the Beat Box, a MIDI
    // controller's play key). Both answer true; they do nothing while a chosen file is loading.
    bool onStartPlay(const std::string& source);
    bool onStartRec();

    // The controls, as the player presses them.
    void pressBack();
    void pressRotator();
    void pressBeatBox();
    void pressFileList();
    void pressSave();
    void pressShare();
    // Opens the progression screen (only while stopped); a chart it hands back becomes the score.
    void pressChart();
    // 1: metroSetBtn, 2: metroSetBtn2, 0: the tempo readout.
    void pressMetronomeSettings(int identity);
    void toggleClick();
    void toggleBeatBoxSound();
    void toggleLoop();

    // Saves the score under name + ".mid" (the file name editor's save operation); no name
    // saves nothing. Tells the outcome in the status line.
    bool saveMidiFile(const std::optional<std::string>& name);
    // Opens the mail composer with myapp.midiFile2Share attached.
    void sendMidiByMail();
    // Reads the settings in their documented order and shows them.
    void loadSettings();

    Transport& transport() { return *transport_; }
    KeyboardPanel* panel() const { return panel_.get(); }
    KeyboardController* keyboard() const { return panel_ ? &panel_->keyboard() : nullptr; }
    bool loading() const { return loading_; }
    bool stopped() const { return transport_->state() == TransportState::Stopped; }
    const std::string& statusLine() const;
    // Applies the transport's readouts, lamps and glyphs to the screen (after every change).
    void syncTransport();

private:
    // The keyboard's played notes to the recorder; the transport's readouts follow each one.
    class Notes : public SoundListener {
    public:
        Notes(SequencerScene& s, Recorder& r) : s_(s), rec_(r) {}
        void noteStarted(const BarNote& note) override;
        void noteEnded(const BarNote& note, double timeMs, NoteEnd how) override;

    private:
        SequencerScene& s_;
        RecorderNotes rec_;
    };

    void buildTexts(float W, float H);
    void buildButtons(float W, float H);
    Button* addSwitch(const std::string& name, const std::string& face, const std::string& pressed, float x, float y,
                      std::function<void()> action);
    void syncSwitches();
    void setStatus(const std::string& text, Color color);
    void setBpmText(const std::string& text);
    void clockChanged(ClockKind kind);
    void updateLatency();
    void loadChosenFile(const std::string& name);
    // A file from outside: loaded from the documents folder, copied in, or asked about first.
    void openOutsideFile(const std::string& path);
    void copyInAndLoad(const std::string& name, const std::string& bytes);
    void applyLoaded(const std::string& name, MidiLoad load);
    void joinLoader();
    // Opens an overlay built afresh, handing it what its key names.
    template <class H>
    bool openOverlay(SceneKey<H> key, H handover) {
        scenes().removeScene(key.id);
        return scenes().showOverlay(key, std::move(handover), Transition::Fade, kOverlayFadeMs);
    }
    void openFileList(bool share);

    std::unique_ptr<Transport> transport_;
    std::unique_ptr<KeyboardPanel> panel_;
    std::unique_ptr<Notes> notes_;
    // The MIDI controller and the computer keyboard; Space is PLAY.
    std::unique_ptr<PlaySources> sources_;
    // Lives as long as the scene; what a worker or a mail posts back checks it first.
    std::shared_ptr<SequencerScene*> alive_;
    std::thread loader_;
    bool loading_ = false;
    int clockListener_ = 0;
    bool bpmListening_ = false;
    // Whether the file list wrote the status line since it was opened (a deletion's message
    // stays when it closes).
    bool fileListSpoke_ = false;
    bool fileListDeleted_ = false;  // the file list closes on a deletion
    std::optional<FileTempo> fileTempo_;  // the loaded file's tempo, while it is in force
    bool outsideFileHandled_ = false;
    // A message for the status line once the screen is in view again (a chart taken as score).
    std::optional<std::string> pendingStatus_;

    // What of the transport's display the screen shows now.
    TransportDisplay shown_;

    Text* holdText_ = nullptr;
    Text* barText_ = nullptr;
    Text* beatText_ = nullptr;
    Text* bpmText_ = nullptr;
    Image* redLamp_ = nullptr;
    Image* greenLamp_ = nullptr;
    Image* warning_ = nullptr;
    GlyphButton* recBtn_ = nullptr;
    GlyphButton* playBtn_ = nullptr;
    Button* metroSetBtn_ = nullptr;
    Button* metroSetBtn2_ = nullptr;
    Button* metroBtn_ = nullptr;
    Button* metroBtn2_ = nullptr;
    Button* bbBtn_ = nullptr;
    Button* bbBtn2_ = nullptr;
    Button* loopBtn_ = nullptr;
    Button* loopBtn2_ = nullptr;
    std::array<Button*, 3> pickerBtns_{};
};

// Registers "vibe_midi".
void registerSequencerScene(SceneManager& scenes);

}  // namespace hm
