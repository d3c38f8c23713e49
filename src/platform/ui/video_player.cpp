#include "platform/ui/video_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/widgets.h"

namespace hm {

namespace {
constexpr float kBandH = 80, kTopBandH = 56, kButtonW = 120, kButtonH = 52, kBarH = 44;
constexpr float kTextSize = 22;
const Color kBand{0, 0, 0, 0.6f};
const Color kWhite{1, 1, 1, 1};
const Color kTrack{0.35f, 0.35f, 0.35f, 1};
const Color kSeekFill{1, 0.5f, 0.1f, 1};
const Color kVolumeFill{0.8f, 0.8f, 0.8f, 1};
}  // namespace

// A horizontal bar that a finger sets, from 0 at its left end to 1 at its right end: the
// seek bar and the volume.
class VideoBar : public Group {
public:
    using OnSet = std::function<void(float fraction, TouchPhase phase)>;
    VideoBar(const std::string& name, float w, float h, Color fill, OnSet onSet) : onSet_(std::move(onSet)) {
        setName(name);
        Group::setSize(w, h);
        track_ = addRoundedRect(w / 2, h / 2, w, 8, 4, kTrack);
        fill_ = addRoundedRect(0, h / 2, 0, 8, 4, fill);
        fill_->setAnchor(0, 0.5f);
        knob_ = addRoundedRect(0, h / 2, 22, 22, 11, kWhite);
        knob_->setName(name + ".knob");
        setTouchHandler([this](DisplayObject&, const TouchEvent& e) { return onTouch(e); });
        setFraction(0);
    }
    void setFraction(float f) {
        fraction_ = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
        fill_->setSize(fraction_ * width(), 8);
        knob_->setX(fraction_ * width());
    }
    float fraction() const { return fraction_; }
    bool dragging() const { return dragging_; }

private:
    bool onTouch(const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) {
            if (Display* d = display()) d->setFocus(this);
            dragging_ = true;
        } else if (!dragging_) {
            return false;
        }
        if (e.phase != TouchPhase::Cancelled) setFraction(stageToLocal({e.x, e.y}).x / width());
        if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) dragging_ = false;
        if (onSet_) onSet_(fraction_, e.phase);
        return true;
    }
    OnSet onSet_;
    RoundedRect* track_ = nullptr;
    RoundedRect* fill_ = nullptr;
    RoundedRect* knob_ = nullptr;
    float fraction_ = 0;
    bool dragging_ = false;
};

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
    controls_->addRect(W / 2, kTopBandH / 2, W, kTopBandH, kBand);
    TextStyle title;
    title.size = 26;
    title.color = kWhite;
    controls_->addText(opts_.title, W / 2, kTopBandH / 2, title)->setName("video.title");

    const float y = H - kBandH / 2;
    controls_->addRect(W / 2, y, W, kBandH, kBand)->setBlocksTouches(true);
    auto button = [&](const std::string& name, const std::string& label, float x, std::function<void()> act) {
        ButtonOptions o;
        o.name = name;
        o.x = x;
        o.y = y;
        o.width = kButtonW;
        o.height = kButtonH;
        o.defaultFile = opts_.buttonFile;
        o.overFile = opts_.buttonPressedFile;
        o.label = label;
        o.fontSize = kTextSize;
        o.labelDefault = kWhite;
        o.labelOver = Color{0, 0, 0, 1};
        o.onRelease = [this, act = std::move(act)](Button&) {
            showControls();
            act();
        };
        return controls_->add<Button>(std::move(o));
    };
    play_ = button("video.play", "Pause", 20 + kButtonW / 2, [this] { togglePause(); });

    TextStyle small;
    small.size = kTextSize;
    small.color = kWhite;
    time_ = controls_->addText("0:00 / 0:00", 155, y, small);
    time_->setAnchor(0, 0.5f);
    time_->setName("video.time");

    const float seekLeft = 310, seekRight = W - 430;
    seek_ = controls_->add<VideoBar>("video.seek", std::max(40.0f, seekRight - seekLeft), kBarH, kSeekFill,
                                     [this](float f, TouchPhase phase) {
                                         showControls();
                                         position_ = f * duration_;
                                         refresh();
                                         // Where the finger is now; the last place once more at the end.
                                         if (session_ && duration_ > 0) session_->seekTo(position_);
                                         (void)phase;
                                     });
    seek_->setPosition(seekLeft, y - kBarH / 2);

    Text* vol = controls_->addText("Volume", W - 405, y, small);
    vol->setAnchor(0, 0.5f);
    volumeBar_ = controls_->add<VideoBar>("video.volume", 130, kBarH, kVolumeFill, [this](float f, TouchPhase) {
        showControls();
        setVolume(static_cast<int>(std::lround(f * 100)));
    });
    volumeBar_->setPosition(W - 295, y - kBarH / 2);
    volumeBar_->setFraction(static_cast<float>(volume_) / 100);

    button("video.close", "Close", W - 20 - kButtonW / 2, [this] { close(); });
}

void VideoPlayer::start(VideoOut& video) {
    VideoEvents ev;
    ev.opened = [this](double duration) {
        duration_ = std::max(0.0, duration);
        refresh();
    };
    ev.frame = [this](std::shared_ptr<const PixelFrame> f) {
        picture_->setFrame(std::move(f));
        fitPicture();
    };
    ev.progress = [this](double pos, bool paused) {
        // While the finger is on the seek bar it, not the player, says where we are.
        if (!seek_->dragging()) position_ = std::max(0.0, pos);
        paused_ = paused;
        refresh();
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

void VideoPlayer::fitPicture() {
    const PixelFrame* f = picture();
    if (!f || f->empty()) return;
    const float W = static_cast<float>(display_.contentWidth());
    const float H = static_cast<float>(display_.contentHeight());
    float scale = std::min(W / static_cast<float>(f->width), H / static_cast<float>(f->height));
    const float w = static_cast<float>(f->width) * scale, h = static_cast<float>(f->height) * scale;
    picture_->setSize(w, h);
    // A picture over the whole screen hides the black beneath it, which then costs no drawing.
    back_->setOpacity(w >= W - 0.5f && h >= H - 0.5f ? 0.0f : 1.0f);
}

bool VideoPlayer::hasPicture() const { return picture() != nullptr; }
const PixelFrame* VideoPlayer::picture() const { return picture_->frame().get(); }
bool VideoPlayer::controlsShown() const { return controls_->visible() && controls_->opacity() > 0; }

void VideoPlayer::refresh() {
    play_->setLabel(paused_ ? "Play" : "Pause");
    double shown = duration_ > 0 ? std::min(position_, duration_) : position_;
    time_->setText(videoTimeText(shown) + " / " + videoTimeText(duration_));
    if (!seek_->dragging()) seek_->setFraction(duration_ > 0 ? static_cast<float>(shown / duration_) : 0.0f);
    if (!volumeBar_->dragging()) volumeBar_->setFraction(static_cast<float>(volume_) / 100);
}

void VideoPlayer::showControls() {
    lastInput_ = -1;  // the untouched time starts again at the next frame
    hiding_ = false;
    controls_->cancelFade();
    controls_->setVisible(true);
    controls_->setOpacity(1);
}

void VideoPlayer::advance(double nowMs) {
    if (lastInput_ < 0) lastInput_ = nowMs;
    Group::advance(nowMs);
    bool busy = paused_ || seek_->dragging() || volumeBar_->dragging();
    if (busy) lastInput_ = nowMs;
    if (!hiding_ && controls_->visible() && nowMs - lastInput_ >= kHideControlsMs) {
        hiding_ = true;
        controls_->fadeTo(0, kFadeMs, [self = weak_from_this()] {
            auto p = self.lock();
            if (!p) return;
            auto& player = static_cast<VideoPlayer&>(*p);
            if (player.hiding_) player.controls_->setVisible(false);
        });
    }
}

void VideoPlayer::togglePause() { setPaused(!paused_); }

void VideoPlayer::setPaused(bool paused) {
    paused_ = paused;
    if (session_) session_->setPaused(paused);
    refresh();
}

void VideoPlayer::seekTo(double seconds) {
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
    if (finished_) return false;
    const bool space = keyIs(e, "Space"), left = keyIs(e, "Left"), right = keyIs(e, "Right"), up = keyIs(e, "Up"),
               down = keyIs(e, "Down"), escape = keyIs(e, "Escape") || keyIs(e, "AC Back");
    if (!(space || left || right || up || down || escape)) return false;
    if (!e.down) return true;  // the release of a key the player acted on
    showControls();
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
    finished_ = true;
    session_.reset();  // the sound stops now
    auto onClosed = std::move(opts_.onClosed);
    // The player may be inside one of its own listeners: removal waits for it to return.
    removeSelf();
    if (onClosed) onClosed(failure);
}

VideoPlayer* currentVideoPlayer(Display& display) {
    Group& layer = display.popupLayer();
    for (size_t i = layer.numChildren(); i-- > 0;)
        if (auto* p = dynamic_cast<VideoPlayer*>(layer.child(i))) return p;
    return nullptr;
}

}  // namespace hm
