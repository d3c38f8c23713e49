/*
 * Plays one video full screen on the popup layer, from open, which inserts the player, gives it
 * the key focus and starts the session, to finish, through which an ended, failed or closed video
 * leaves. Touches, keys and sliders change position_, paused_ and volume_ and pass them on to
 * session_, while the session's progress events write position and pause state back; refresh
 * copies the fields to the controls. advance hides the controls once they are left untouched, and
 * fitPicture resizes the picture as they fade.
 */
#include "platform/ui/video_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/widgets.h"

namespace hm {

namespace {
constexpr float kBandH = 80, kTopBandH = 56, kButtonW = 120, kButtonH = 52, kBarH = 44;
constexpr float kTextSize = 22;
const Color kBand{0, 0, 0, 0.6f};
const Color kWhite{1, 1, 1, 1};
const Color kSeekFill{1, 0.5f, 0.1f, 1};
const Color kVolumeFill{0.8f, 0.8f, 0.8f, 1};

// A bar of the player: the keys stay the player's, so it never takes the key focus.
Slider* addBar(Group& g, const std::string& name, float left, float y, float length, Color fill,
               std::function<void(const SliderEvent&)> onChange) {
    SliderOptions o;
    o.name = name;
    o.x = left + length / 2;  // its centre
    o.y = y;
    o.length = length;
    o.thickness = kBarH;
    o.value = 0;
    o.thumbSize = 24;
    o.fillColor = fill;
    o.onChange = [onChange = std::move(onChange)](Slider&, const SliderEvent& e) { onChange(e); };
    auto* s = g.add<Slider>(std::move(o));
    s->setFocusable(false);
    return s;
}
}  // namespace

// Fractions are cut, not rounded, and minutes run on past the hour: 75.9 gives 1:15 and 3725 gives
// 62:05.
std::string videoTimeText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    long s = static_cast<long>(std::floor(seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

VideoPlayer* VideoPlayer::open(Display& display, VideoOut& video, VideoPlayerOptions options) {
    auto player = std::make_shared<VideoPlayer>(display, std::move(options));
    VideoPlayer* raw = player.get();
    display.popupLayer().insert(std::move(player));
    display.setKeyFocus(raw);
    // Started once the player lies on the layer, because the path for a video that cannot be
    // opened uses weak_from_this and asks for a parent.
    raw->start(video);
    return raw;
}

VideoPlayer::VideoPlayer(Display& display, VideoPlayerOptions options) : display_(display), opts_(std::move(options)) {
    setName("video");
    build();
}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::build() {
    const float W = static_cast<float>(display_.contentWidth());
    const float H = static_cast<float>(display_.contentHeight());
    Group::setSize(W, H);

    // The black screen takes every touch that the controls do not: a touch brings the
    // controls back.
    back_ = addRect(W / 2, H / 2, W, H, Color{0, 0, 0, 1});
    back_->setName("video.background");
    // Still there for touches when the picture covers it.
    back_->setHitTestable(true);
    Rect* back = back_;
    back->setTouchHandler([this](DisplayObject&, const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) showControls();
        return true;
    });
    picture_ = add<PixelImage>(W, H);
    picture_->setName("video.picture");
    picture_->setPosition(W / 2, H / 2);

    controls_ = addGroup();
    controls_->setName("video.controls");
    controls_->addRect(W / 2, kTopBandH / 2, W, kTopBandH, kBand)->setName("video.topBand");
    TextStyle title;
    title.size = 26;
    title.color = kWhite;
    controls_->addText(opts_.title, W / 2, kTopBandH / 2, title)->setName("video.title");
    TextStyle note;
    note.size = kTextSize;
    note.color = kSeekFill;
    soundNote_ = controls_->addText(opts_.texts.noSound, W - 20, kTopBandH / 2, note);
    soundNote_->setAnchor(1, 0.5f);
    soundNote_->setName("video.sound");
    soundNote_->setVisible(false);

    const float y = H - kBandH / 2;
    Rect* band = controls_->addRect(W / 2, y, W, kBandH, kBand);
    band->setName("video.bottomBand");
    band->setBlocksTouches(true);
    // Builds one button of the bottom band. showControls runs before act, since act may be close,
    // which ends the player.
    auto button = [&](const std::string& name, const std::string& label, float x, std::function<void()> act) {
        return controls_->add<Button>(opts_.buttons, name, label, x, y, kButtonW, kButtonH,
                                      [this, act = std::move(act)](Button&) {
                                          showControls();
                                          act();
                                      });
    };
    play_ = button("video.play", opts_.texts.pause, 20 + kButtonW / 2, [this] { togglePause(); });

    TextStyle small;
    small.size = kTextSize;
    small.color = kWhite;
    time_ = controls_->addText("0:00 / 0:00", 155, y, small);
    time_->setAnchor(0, 0.5f);
    time_->setName("video.time");

    const float seekLeft = 310, seekRight = W - 430;
    // The bar takes the room the fixed parts leave: at a width of 1280 it runs from 310 to 850, so
    // 540 long; below a width of 780 it stays 40 long.
    seek_ = addBar(*controls_, "video.seek", seekLeft, y, std::max(40.0f, seekRight - seekLeft), kSeekFill,
                   [this](const SliderEvent& e) {
                       showControls();
                       // Where the finger is now, in hundredths of the video.
                       position_ = duration_ * e.value / Slider::kMax;
                       refresh();
                       if (session_ && duration_ > 0) session_->seekTo(position_);
                   });

    Text* vol = controls_->addText(opts_.texts.volume, W - 405, y, small);
    vol->setAnchor(0, 0.5f);
    volumeBar_ = addBar(*controls_, "video.volume", W - 295, y, 130, kVolumeFill, [this](const SliderEvent& e) {
        showControls();
        setVolume(e.value);
    });

    button("video.close", opts_.texts.close, W - 20 - kButtonW / 2, [this] { close(); });
}

void VideoPlayer::start(VideoOut& video) {
    // The callbacks hold a bare this, so they rely on the session, which the player owns and
    // finish drops, not calling them once the player is gone.
    VideoEvents ev;
    ev.opened = [this](double duration) {
        // A duration of 0 stands for unknown: refresh and seekTo test for it.
        duration_ = std::max(0.0, duration);
        refresh();
    };
    ev.frame = [this](std::shared_ptr<const PixelFrame> f) {
        picture_->setFrame(std::move(f));
        fitPicture();
    };
    ev.progress = [this](double pos, bool paused) {
        // While the finger is on the seek bar it, not the player, says where we are.
        if (!seek_->tracking()) position_ = std::max(0.0, pos);
        paused_ = paused;
        refresh();
    };
    ev.silent = [this](const std::string& why) {
        logLine("video " + opts_.path + " plays without sound: " + why);
        soundNote_->setVisible(true);
        showControls();
    };
    ev.ended = [this] { finish(""); };
    ev.failed = [this](const std::string& why) { finish(why); };
    std::string why;
    session_ = video.open(opts_.path, std::move(ev), &why);
    if (!session_) {
        // Told after the opener has got the player back, as every other outcome is.
        display_.post([self = weak_from_this(), why] {
            if (auto p = self.lock(); p && p->parent()) static_cast<VideoPlayer&>(*p).finish(why);
        });
        return;
    }
    session_->setVolume(volume_);
    refresh();
}

// Scales by the smaller ratio, so the frame fits whole and keeps its shape. For a 1920x1080 frame
// on a 1280x720 screen, hidden controls give 1280x720; with the controls fully shown the box is
// 584 high and the picture about 1038x584, centred at y 348.
void VideoPlayer::fitPicture() {
    const PixelFrame* f = picture();
    if (!f || f->empty()) return;
    const float W = static_cast<float>(display_.contentWidth());
    const float H = static_cast<float>(display_.contentHeight());
    // Between the bands while the controls show, over the whole screen once they have gone,
    // following their fade.
    const float shown = controls_->visible() ? std::clamp(controls_->opacity(), 0.0f, 1.0f) : 0.0f;
    // Kept for advance, which refits when the controls' opacity no longer matches. Until the first
    // frame arrives it stays -1, as the return above comes first.
    fittedFor_ = shown;
    const float top = kTopBandH * shown, bottom = kBandH * shown;
    const float boxH = H - top - bottom;
    float scale = std::min(W / static_cast<float>(f->width), boxH / static_cast<float>(f->height));
    const float w = static_cast<float>(f->width) * scale, h = static_cast<float>(f->height) * scale;
    picture_->setSize(w, h);
    picture_->setPosition(W / 2, top + boxH / 2);
    // A picture over the whole screen hides the black beneath it, which then costs no drawing.
    back_->setOpacity(w >= W - 0.5f && h >= H - 0.5f ? 0.0f : 1.0f);
}

bool VideoPlayer::hasPicture() const { return picture() != nullptr; }
const PixelFrame* VideoPlayer::picture() const { return picture_->frame().get(); }
bool VideoPlayer::controlsShown() const { return controls_->visible() && controls_->opacity() > 0; }

void VideoPlayer::refresh() {
    play_->setLabel(paused_ ? opts_.texts.play : opts_.texts.pause);
    // Capped for showing alone; position_ itself is left as it is. At 30 of 120 seconds the text
    // reads 0:30 / 2:00 and the bar stands at a quarter.
    double shown = duration_ > 0 ? std::min(position_, duration_) : position_;
    time_->setText(videoTimeText(shown) + " / " + videoTimeText(duration_));
    if (!seek_->tracking())
        seek_->setValue(duration_ > 0 ? static_cast<int>(std::lround(Slider::kMax * shown / duration_)) : 0);
    if (!volumeBar_->tracking()) volumeBar_->setValue(volume_);
}

void VideoPlayer::showControls() {
    lastInput_ = -1;  // the untouched time starts again at the next frame
    // Cleared as well as the fade cancelled, so the end of a fade that still arrives does not hide
    // the controls again.
    hiding_ = false;
    controls_->cancelFade();
    controls_->setVisible(true);
    controls_->setOpacity(1);
    fitPicture();
}

void VideoPlayer::advance(double nowMs) {
    if (lastInput_ < 0) lastInput_ = nowMs;
    Group::advance(nowMs);
    bool busy = paused_ || seek_->tracking() || volumeBar_->tracking();
    // While paused, or while a bar is held, the countdown keeps starting afresh; the full 3000 ms
    // run once that is over.
    if (busy) lastInput_ = nowMs;
    // With the last input at 5000 the fade starts at the first frame from 8000 on and takes 250
    // ms; hiding_ keeps later frames from starting it again.
    if (!hiding_ && controls_->visible() && nowMs - lastInput_ >= kHideControlsMs) {
        hiding_ = true;
        controls_->fadeTo(0, kFadeMs, [self = weak_from_this()] {
            auto p = self.lock();
            if (!p) return;
            auto& player = static_cast<VideoPlayer&>(*p);
            if (player.hiding_) player.controls_->setVisible(false);
            player.fitPicture();
        });
    }
    const float shown = controls_->visible() ? controls_->opacity() : 0.0f;
    if (shown != fittedFor_) fitPicture();
}

void VideoPlayer::togglePause() { setPaused(!paused_); }

void VideoPlayer::setPaused(bool paused) {
    paused_ = paused;
    if (session_) session_->setPaused(paused);
    refresh();
}

void VideoPlayer::seekTo(double seconds) {
    // With an unknown duration there is just the floor of 0. In a 60 second video 65 becomes 60
    // and -3 becomes 0. The max keeps clamp's upper bound from falling below its lower one.
    double limit = duration_ > 0 ? duration_ : std::max(0.0, seconds);
    position_ = std::clamp(seconds, 0.0, limit);
    if (session_) session_->seekTo(position_);
    refresh();
}

void VideoPlayer::seekBy(double seconds) { seekTo(position_ + seconds); }

void VideoPlayer::setVolume(int volume) {
    volume_ = std::clamp(volume, 0, 100);
    if (session_) session_->setVolume(volume_);
    refresh();
}

bool VideoPlayer::handleKey(const KeyEvent& e) {
    // Once finished, the player takes no more keys, even if it has not left the layer yet.
    if (finished_) return false;
    const bool space = keyIs(e, "Space"), left = keyIs(e, "Left"), right = keyIs(e, "Right"), up = keyIs(e, "Up"),
               down = keyIs(e, "Down"), escape = keyIs(e, "Escape") || keyIs(e, "AC Back");
    if (!(space || left || right || up || down || escape)) return false;
    if (!e.down) return true;  // the release of a key the player acted on
    showControls();
    // Repeats of a held Space or Escape do nothing, so play does not flip back and forth, while
    // held arrows go on seeking or changing the volume.
    if (space && !e.repeat) togglePause();
    if (left) seekBy(-kSeekStepS);
    if (right) seekBy(kSeekStepS);
    if (up) setVolume(volume_ + kVolumeStep);
    if (down) setVolume(volume_ - kVolumeStep);
    if (escape && !e.repeat) close();
    return true;
}

void VideoPlayer::close() { finish(""); }

void VideoPlayer::finish(const std::string& failure) {
    if (finished_) return;
    // Set before the steps below, so a second close or a late event during them returns at once
    // and onClosed runs at most once.
    finished_ = true;
    session_.reset();  // the sound stops now
    // Moved out first, because removal may destroy the player and opts_ with it; no member is
    // touched after removeSelf.
    auto onClosed = std::move(opts_.onClosed);
    // The player may be inside one of its own listeners: removal waits for it to return.
    removeSelf();
    if (onClosed) onClosed(failure);
}

VideoPlayer* currentVideoPlayer(Display& display) {
    Group& layer = display.popupLayer();
    // Goes from the last child to the first; the test comes before the decrement, so an empty
    // layer never enters the loop.
    for (size_t i = layer.numChildren(); i-- > 0;)
        if (auto* p = dynamic_cast<VideoPlayer*>(layer.child(i))) return p;
    return nullptr;
}

}  // namespace hm
