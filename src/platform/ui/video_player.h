#pragma once
// The full-screen video player: the picture over the whole screen and a band of controls
// (play and pause, a seek bar with the time, volume, close) that hides itself after a few
// seconds of playing untouched and comes back at a touch or a key. While the controls show,
// the picture draws back between their bands, so that they cover nothing of it (the captions
// along a lesson's bottom edge stay readable). Keys: Space plays and
// pauses, Left and Right seek 5 seconds, Up and Down change the volume, Escape closes.
// It lies on the display's popup layer above every scene and takes the key focus; when the
// video ends, is closed or cannot be played it removes itself and tells its opener.
//
// Names: "video" (the player), "video.picture", "video.controls" (its bands "video.topBand" and
// "video.bottomBand"), "video.title",
// "video.play" (labelled "Pause" while playing, "Play" while paused), "video.time",
// "video.seek", "video.volume", "video.close", "video.sound" (shown with the controls when the
// video's sound goes nowhere).
#include <functional>
#include <memory>
#include <string>

#include "platform/services/video.h"
#include "platform/ui/controls/button_style.h"
#include "platform/ui/display.h"

namespace hm {

class Button;
class Slider;

// The words of the controls, in the interface language (the opener's text table).
struct VideoPlayerTexts {
    std::string play, pause, volume, close;
    std::string noSound;  // shown where the sound can go nowhere
};

struct VideoPlayerOptions {
    std::string path;   // the file, absolute
    std::string title;  // shown above the picture with the controls
    VideoPlayerTexts texts;
    // How the buttons look (default: drawn shapes).
    ButtonStyle buttons;
    // After the player has gone: the video ended or was closed (failure empty), or could not
    // be played (why, in plain words).
    std::function<void(const std::string& failure)> onClosed;
};

class VideoPlayer : public Group {
public:
    static constexpr double kHideControlsMs = 3000;  // untouched while playing
    static constexpr double kFadeMs = 250;
    static constexpr double kSeekStepS = 5;
    static constexpr int kVolumeStep = 10;

    // Opens the player on display's popup layer and starts the video.
    static VideoPlayer* open(Display& display, VideoOut& video, VideoPlayerOptions options);
    VideoPlayer(Display& display, VideoPlayerOptions options);
    ~VideoPlayer() override;

    void togglePause();
    void setPaused(bool paused);
    void seekTo(double seconds);
    void seekBy(double seconds);
    void setVolume(int volume);  // 0..100
    // Stops the video, removes the player and tells the opener.
    void close();

    bool paused() const { return paused_; }
    double position() const { return position_; }
    double duration() const { return duration_; }
    int volume() const { return volume_; }
    const std::string& path() const { return opts_.path; }
    bool hasPicture() const;
    bool controlsShown() const;
    // The picture now on the screen (nullptr before the first one).
    const PixelFrame* picture() const;

    bool handleKey(const KeyEvent& e) override;
    void advance(double nowMs) override;

private:
    void start(VideoOut& video);
    void build();
    void showControls();
    void refresh();
    void fitPicture();
    void finish(const std::string& failure);

    Display& display_;
    VideoPlayerOptions opts_;
    std::unique_ptr<VideoSession> session_;
    Rect* back_ = nullptr;
    PixelImage* picture_ = nullptr;
    Group* controls_ = nullptr;
    Button* play_ = nullptr;
    Text* time_ = nullptr;
    Text* soundNote_ = nullptr;  // "No sound output", when the video's sound goes nowhere
    Slider* seek_ = nullptr;
    Slider* volumeBar_ = nullptr;
    double duration_ = 0, position_ = 0;
    bool paused_ = false, finished_ = false;
    int volume_ = 100;
    double lastInput_ = -1;
    bool hiding_ = false;
    float fittedFor_ = -1;  // the controls' share of the screen the picture was fitted to
};

// The player showing on a display, or nullptr.
VideoPlayer* currentVideoPlayer(Display& display);

// "m:ss" for a number of seconds (negative or not finite: "0:00").
std::string videoTimeText(double seconds);

}  // namespace hm
