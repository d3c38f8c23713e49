/*
 * Implements three touch widgets as groups of simpler display objects. The button follows a touch
 * that began on it, shows its pressed look and calls back on release. The picker wheel keeps one
 * scroll offset: touches set the offset, speed and target, and advance() then coasts and snaps
 * frame by frame until a row rests in the middle. The alert lays out a panel with buttons and
 * posts its answer to the display, so that it is handled outside the touch.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace hm {

// ---- Button ----

Button::Button(ButtonOptions opts) : opts_(std::move(opts)) {
    setName(opts_.name);
    setAnchor(0.5f, 0.5f);
    setPosition(opts_.x, opts_.y);
    float w = opts_.width, h = opts_.height;
    // Each missing dimension is filled in on its own: width 0 and height 50 with a 200 by 80 image
    // give 200 by 50. What is still missing falls back to 100 by 40.
    if ((w <= 0 || h <= 0) && !opts_.defaultFile.empty() && mediaInfo()) {
        Point p = mediaInfo()->imageSize(opts_.defaultFile, Folder::Resource);
        if (w <= 0) w = p.x;
        if (h <= 0) h = p.y;
    }
    if (w <= 0) w = 100;
    if (h <= 0) h = 40;
    Group::setSize(w, h);
    if (!opts_.defaultFile.empty()) {
        faceDefault_ = addImage(opts_.defaultFile, w / 2, h / 2, w, h);
        faceDefault_->setName(opts_.name + ".default");
        // The over face exists only beside a default face; without a default file the button is a
        // drawn shape, and an over file is not used.
        if (!opts_.overFile.empty()) {
            faceOver_ = addImage(opts_.overFile, w / 2, h / 2, w, h);
            faceOver_->setName(opts_.name + ".over");
            faceOver_->setVisible(false);
        }
    } else {
        shape_ = addRoundedRect(w / 2, h / 2, w, h, opts_.cornerRadius, opts_.fillDefault);
        shape_->setName(opts_.name + ".shape");
    }
    TextStyle st;
    st.font = opts_.font;
    st.size = opts_.fontSize;
    st.color = opts_.labelDefault;
    label_ = addText(opts_.label, w / 2, h / 2 + opts_.labelYOffset, st);
    label_->setName(opts_.name + ".label");
    setTouchHandler([this](DisplayObject&, const TouchEvent& e) { return onTouch(e); });
}

void Button::setLabel(const std::string& text) {
    opts_.label = text;
    label_->setText(text);
}

// Recolours at once in the current state, so a change during a press shows the over colour;
// setFillColors() does the same.
void Button::setLabelColors(Color normal, Color over) {
    opts_.labelDefault = normal;
    opts_.labelOver = over;
    label_->setColor(pressed_ ? over : normal);
}

// Changes the files of the faces the constructor made and adds none, so a button drawn as a shape
// stays one.
void Button::setFaces(const std::string& defaultFile, const std::string& overFile) {
    opts_.defaultFile = defaultFile;
    opts_.overFile = overFile;
    if (faceDefault_) faceDefault_->setFile(defaultFile);
    if (faceOver_) faceOver_->setFile(overFile);
}

void Button::setFillColors(Color normal, Color over) {
    opts_.fillDefault = normal;
    opts_.fillOver = over;
    if (shape_) shape_->setFill(pressed_ ? over : normal);
}

void Button::showPressed(bool p) {
    pressed_ = p;
    // With no over image the default face stays visible while pressed, or the button would vanish
    // under the finger.
    if (faceDefault_) faceDefault_->setVisible(!p || !faceOver_);
    if (faceOver_) faceOver_->setVisible(p);
    if (shape_) shape_->setFill(p ? opts_.fillOver : opts_.fillDefault);
    label_->setColor(p ? opts_.labelOver : opts_.labelDefault);
}

// tracking_ ties the button to a touch that began on it, from Began to Ended or Cancelled. Moves
// outside are still handled: sliding off shows the normal look and sliding back shows the pressed
// one.
bool Button::onTouch(const TouchEvent& e) {
    if (e.phase == TouchPhase::Began) {
        if (Display* d = display()) d->setFocus(this);
        tracking_ = true;
        // A disabled button still takes the touch, so it does not reach what lies behind, but it
        // neither changes its look nor calls back.
        if (!enabled_) return true;
    } else if (!tracking_) {
        return false;  // a touch that began elsewhere only passes over the button
    }
    if (!enabled_) {
        if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) tracking_ = false;
        return true;
    }
    // A cancelled touch counts as outside wherever it is, so it cannot become a release.
    bool inside = e.phase != TouchPhase::Cancelled && DisplayObject::hitTest(e.x, e.y);
    // Taken before any callback runs, so that the release step can tell whether onEvent destroyed
    // the button.
    auto self = weak_from_this();
    ButtonEvent be{e.phase, inside, e};
    switch (e.phase) {
    case TouchPhase::Began:
    case TouchPhase::Moved:
        showPressed(inside);
        if (opts_.onEvent) opts_.onEvent(*this, be);
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        tracking_ = false;
        showPressed(false);
        auto onRelease = opts_.onRelease;  // the callbacks may replace or remove the button
        if (opts_.onEvent) opts_.onEvent(*this, be);
        // Only a lift over the button is a click; lifting elsewhere reports just the event.
        if (inside && e.phase == TouchPhase::Ended && onRelease && !self.expired()) onRelease(*this);
        break;
    }
    }
    return true;
}

ImageButton::ImageButton(std::string name, std::string defaultFile, std::string overFile, float x, float y, float w,
                         float h, std::function<void(Button&)> onRelease)
    : Button([&] {
          ButtonOptions o;
          o.name = std::move(name);
          o.defaultFile = std::move(defaultFile);
          o.overFile = std::move(overFile);
          o.x = x;
          o.y = y;
          o.width = w;
          o.height = h;
          o.onRelease = std::move(onRelease);
          return o;
      }()) {}

// ---- PickerWheel ----

namespace {
constexpr float kTapDistance = 8;       // units: less than this is a tap, not a spin
constexpr double kDecelerationMs = 325;  // velocity halves about every 225 ms
constexpr float kRestVelocity = 0.02f;  // units per ms
constexpr double kSnapMs = 90;
}  // namespace

PickerWheel::PickerWheel(PickerOptions opts) : opts_(std::move(opts)) {
    setName(opts_.name);
    setAnchor(0.5f, 0.5f);
    setPosition(opts_.x, opts_.y);
    Group::setSize(opts_.width, opts_.height);
    setClipsChildren(true);
    column_ = addRect(opts_.width / 2, opts_.height / 2, opts_.width, opts_.height, opts_.columnColor);
    column_->setName(opts_.name + ".column");
    rows_ = addGroup();
    // The two lines frame the middle row: with a height of 200 and rows of 40 they lie at 80 and
    // 120.
    float mid = opts_.height / 2, half = opts_.rowHeight / 2;
    Color lineColor{0.3f, 0.3f, 0.3f, 0.8f};
    addLine({{0, mid - half}, {opts_.width, mid - half}}, lineColor, 2);
    addLine({{0, mid + half}, {opts_.width, mid + half}}, lineColor, 2);
    setTouchHandler([this](DisplayObject&, const TouchEvent& e) { return onTouch(e); });
    setLabels(opts_.labels, opts_.startIndex);
}

// Replaces the rows and stops all motion. rowTexts_ only points at texts held by rows_, so both
// are emptied together. The wheel goes straight to the given index and onChange is not called.
void PickerWheel::setLabels(std::vector<std::string> labels, int index) {
    opts_.labels = std::move(labels);
    rows_->clear();
    rowTexts_.clear();
    TextStyle st;
    st.font = opts_.font;
    st.size = opts_.fontSize;
    st.color = opts_.labelColor;
    st.align = opts_.align;
    for (size_t i = 0; i < opts_.labels.size(); ++i) {
        float x = opts_.align == TextAlign::Left ? 12 : opts_.align == TextAlign::Right ? opts_.width - 12 : opts_.width / 2;
        Text* t = rows_->addText(opts_.labels[i], x, 0, st);
        t->setAnchor(opts_.align == TextAlign::Left ? 0.0f : opts_.align == TextAlign::Right ? 1.0f : 0.5f, 0.5f);
        t->setName(opts_.name + ".row" + std::to_string(i + 1));
        rowTexts_.push_back(t);
    }
    dragging_ = spinning_ = false;
    velocity_ = 0;
    setSelectedIndex(index, false);
}

void PickerWheel::setColumnColor(Color c) {
    opts_.columnColor = c;
    column_->setFill(c);
}

// Indexes count from 1 and the offset is the scroll distance that centres a row: with rows of 40,
// index 3 is at 80.
float PickerWheel::offsetOf(int index) const { return static_cast<float>(index - 1) * opts_.rowHeight; }

// The nearest row wins: offset 95 with rows of 40 rounds 2.375 to 2, giving index 3. Clamping
// covers offsets past the ends, and 0 means there are no rows.
int PickerWheel::indexAt(float offset) const {
    if (opts_.labels.empty()) return 0;
    int i = static_cast<int>(std::lround(offset / opts_.rowHeight)) + 1;
    return std::clamp(i, 1, static_cast<int>(opts_.labels.size()));
}

// Five rows of 40 end at offset 160, so a drag may range from -24 to 184.
float PickerWheel::clampOffset(float off) const {
    float maxOff = opts_.labels.empty() ? 0 : offsetOf(static_cast<int>(opts_.labels.size()));
    // A little give past either end while dragging.
    float give = opts_.rowHeight * 0.6f;
    return std::clamp(off, -give, maxOff + give);
}

int PickerWheel::selectedIndex() const { return indexAt(offset_); }

std::string PickerWheel::selectedLabel() const {
    int i = selectedIndex();
    return i > 0 ? opts_.labels[static_cast<size_t>(i - 1)] : std::string();
}

// An out-of-range index is clamped to the first or last row. Without animation the row becomes the
// resting one at once, so onChange stays silent. With animation only the target is set; restIndex_
// keeps the old row, and advance() reports the change on arrival.
void PickerWheel::setSelectedIndex(int index, bool animate) {
    if (opts_.labels.empty()) {
        offset_ = target_ = 0;
        restIndex_ = 0;
        layoutRows();
        return;
    }
    index = std::clamp(index, 1, static_cast<int>(opts_.labels.size()));
    target_ = offsetOf(index);
    velocity_ = 0;
    dragging_ = false;
    if (animate) {
        spinning_ = true;
    } else {
        spinning_ = false;
        offset_ = target_;
        restIndex_ = index;
    }
    layoutRows();
}

void PickerWheel::layoutRows() {
    float mid = opts_.height / 2;
    for (size_t i = 0; i < rowTexts_.size(); ++i) {
        // The row whose own offset equals offset_ lands on the middle: with height 200, rows of 40
        // and offset 80, the third row is at 100 + 80 - 80 = 100.
        float y = mid + static_cast<float>(i) * opts_.rowHeight - offset_;
        Text* t = rowTexts_[i];
        t->setY(y);
        // One row height of margin keeps partly visible rows drawn; those farther out are hidden.
        bool near = y > -opts_.rowHeight && y < opts_.height + opts_.rowHeight;
        t->setVisible(near);
        // Rows fade a little towards the edges, like a drum seen from the front.
        float d = std::min(1.0f, std::fabs(y - mid) / (opts_.height / 2 + opts_.rowHeight));
        t->setOpacity(1.0f - 0.6f * d);
    }
}

// Began stops a running wheel where it is, Moved drags it and measures its speed, and the end of
// the touch chooses between a tap, a throw and settling on the nearest row. Moves and ends without
// a Began are refused.
bool PickerWheel::onTouch(const TouchEvent& e) {
    Point local = DisplayObject::stageToLocal({e.x, e.y});
    switch (e.phase) {
    case TouchPhase::Began:
        if (Display* d = display()) d->setFocus(this);
        dragging_ = true;
        spinning_ = false;
        velocity_ = 0;
        dragStartOffset_ = offset_;
        lastY_ = local.y;
        lastMs_ = e.timeMs;
        break;
    case TouchPhase::Moved: {
        if (!dragging_) return false;
        float startLocal = DisplayObject::stageToLocal({e.xStart, e.yStart}).y;
        // Measured from the start of the drag rather than step by step, so movement lost to the
        // clamp comes back when the finger returns. Moving up raises the offset.
        float newOffset = clampOffset(dragStartOffset_ + (startLocal - local.y));
        double dt = e.timeMs - lastMs_;
        // Two events with the same time would divide by zero; the speed is then left as it was.
        if (dt > 0) {
            float v = (lastY_ - local.y) / static_cast<float>(dt);
            // Blending evens out jitter while favouring the newest step: 1 now after 0.5 before
            // gives 0.85.
            velocity_ = 0.7f * v + 0.3f * velocity_;
        }
        offset_ = newOffset;
        lastY_ = local.y;
        lastMs_ = e.timeMs;
        layoutRows();
        break;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        if (!dragging_) return false;
        dragging_ = false;
        float moved = std::hypot(e.x - e.xStart, e.y - e.yStart);
        if (e.phase == TouchPhase::Ended && moved < kTapDistance) {
            // A tap on a row spins to it.
            int row = indexAt(offset_ + (local.y - opts_.height / 2));
            target_ = offsetOf(row);
            velocity_ = 0;
        } else if (e.timeMs - lastMs_ > 100) {
            velocity_ = 0;  // the finger rested before lifting: no throw
        }
        spinning_ = true;
        // Makes the next frame count as zero elapsed time, so the motion starts from the lift.
        lastAdvance_ = -1;
        // A throw gets its target later, once it has slowed down; without speed the nearest row is
        // chosen now, and a tap keeps the row it picked.
        if (velocity_ == 0 && !(e.phase == TouchPhase::Ended && moved < kTapDistance)) target_ = offsetOf(indexAt(offset_));
        break;
    }
    }
    return true;
}

void PickerWheel::advance(double nowMs) {
    Group::advance(nowMs);
    // The cap of 100 ms keeps a long gap between frames from throwing the wheel far. The time is
    // noted on idle frames too, so an animated selection does not start with all the time spent at
    // rest.
    double dt = lastAdvance_ < 0 ? 0 : std::min(100.0, nowMs - lastAdvance_);
    lastAdvance_ = nowMs;
    if (!spinning_ || dragging_ || opts_.labels.empty()) return;
    noteMotion();
    float maxOff = offsetOf(static_cast<int>(opts_.labels.size()));
    if (velocity_ != 0) {
        // Coasting: exponential slow-down; at the ends the wheel stops.
        offset_ += velocity_ * static_cast<float>(dt);
        // At speed 1 a 16 ms frame moves 16 units and leaves a speed of about 0.95.
        velocity_ *= static_cast<float>(std::exp(-dt / kDecelerationMs));
        if (offset_ < 0 || offset_ > maxOff) {
            offset_ = std::clamp(offset_, 0.0f, maxOff);
            velocity_ = 0;
        }
        // Hitting an end sets the speed to 0 and so passes here too; from the next frame on the
        // wheel snaps to the row chosen now.
        if (std::fabs(velocity_) < kRestVelocity) {
            velocity_ = 0;
            target_ = offsetOf(indexAt(offset_));
        }
    } else {
        // Snapping onto the target row.
        float k = static_cast<float>(std::min(1.0, dt / kSnapMs));
        offset_ += (target_ - offset_) * k;
        if (std::fabs(target_ - offset_) < 0.5f) {
            offset_ = target_;
            spinning_ = false;
            int idx = indexAt(offset_);
            // Spinning away and back to the same row reports nothing.
            bool changed = idx != restIndex_;
            restIndex_ = idx;
            layoutRows();
            // Called last, with offset, resting row and layout already settled, so the callback
            // may set new labels or another index.
            if (changed && opts_.onChange) opts_.onChange(*this, idx);
            return;
        }
    }
    layoutRows();
}

// ---- Alert ----

Alert* Alert::show(Display& display, AlertOptions opts) {
    return display.popupLayer().add<Alert>(display, std::move(opts));
}

Alert::Alert(Display& display, AlertOptions opts) : display_(display), opts_(std::move(opts)) {
    setName("alert");
    // There is always at least one button, and those beyond the second are dropped.
    if (opts_.buttons.empty()) opts_.buttons = {"OK"};
    if (opts_.buttons.size() > 2) opts_.buttons.resize(2);
    float W = static_cast<float>(display.contentWidth()), H = static_cast<float>(display.contentHeight());
    auto* shade = addRect(W / 2, H / 2, W, H, Color{0, 0, 0, 0.45f});
    shade->setBlocksTouches(true).setHitTestable(true);
    shade->setName("alert.shade");

    const float pw = 540;
    TextStyle ts;
    ts.font = "systemBold";
    ts.size = 28;
    ts.color = Color{1, 1, 1, 1};
    ts.wrapWidth = pw - 60;
    TextStyle ms = ts;
    ms.font = "system";
    ms.size = 22;
    // These two texts are never added to the alert; they only measure the wrapped heights, which
    // the panel needs before anything is placed.
    Text probeTitle(opts_.title, ts), probeMessage(opts_.message, ms);
    float th = opts_.title.empty() ? 0 : probeTitle.height();
    float mh = opts_.message.empty() ? 0 : probeMessage.height();
    // Top margin, title, a gap of 16 only if both texts exist, message, gap, button row and bottom
    // margin: a title of 34 and a message of 52 make 264.
    float ph = 40 + th + (th > 0 && mh > 0 ? 16 : 0) + mh + 36 + 56 + 30;
    float top = H / 2 - ph / 2;
    auto* panel = addRoundedRect(W / 2, H / 2, pw, ph, 18, Color{0.16f, 0.16f, 0.18f, 0.97f});
    panel->setStroke(Color{0.6f, 0.6f, 0.65f, 1}, 2);
    panel->setName("alert.panel");
    float y = top + 40;
    auto* title = addText(opts_.title, W / 2, y, ts);
    title->setAnchor(0.5f, 0);
    title->setName("alert.title");
    y += th + (th > 0 && mh > 0 ? 16 : 0);
    auto* message = addText(opts_.message, W / 2, y, ms);
    message->setAnchor(0.5f, 0);
    message->setName("alert.message");

    // The bottom margin of 30 and half the button height of 56 put this at the buttons' centre.
    float by = top + ph - 30 - 28;
    size_t n = opts_.buttons.size();
    float bw = n == 1 ? 220 : 200;
    for (size_t i = 0; i < n; ++i) {
        ButtonOptions bo;
        bo.name = "alert.button" + std::to_string(i + 1);
        bo.label = opts_.buttons[i];
        bo.width = bw;
        bo.height = 56;
        // Two buttons 200 wide sit 115 to either side of the middle, leaving 30 between them.
        bo.x = n == 1 ? W / 2 : W / 2 + (i == 0 ? -1.0f : 1.0f) * (bw / 2 + 15);
        bo.y = by;
        bo.fontSize = 24;
        bo.fillDefault = Color{0.3f, 0.3f, 0.34f, 1};
        bo.fillOver = Color{0.85f, 0.85f, 0.9f, 1};
        bo.labelDefault = Color{1, 1, 1, 1};
        bo.labelOver = Color{0, 0, 0, 1};
        int index = static_cast<int>(i) + 1;
        bo.onRelease = [this, index](Button&) { press(index); };
        add<Button>(bo);
    }
    setOpacity(0);
    fadeTo(1, 150);
}

// The first answer wins; a second tap before the removal does nothing. The posted removal holds a
// weak pointer because the alert may be gone by then, and the result uses a copied callback, so it
// does not need the alert at all.
void Alert::press(int index) {
    if (answered_) return;
    answered_ = true;
    // Removal and the result both wait for the next update: never inside a touch handler.
    std::weak_ptr<DisplayObject> self = weak_from_this();
    auto cb = opts_.onResult;
    display_.post([self] {
        if (auto s = self.lock()) s->removeSelf();
    });
    if (cb) display_.post([cb, index] { cb(index); });
}

// Buttons count from 1, so 0 tells the opener that none was pressed.
void Alert::close() { press(0); }

Alert* currentAlert(Display& display) {
    auto& kids = display.popupLayer().children();
    // Searches from the last child back and skips alerts that are answered but still waiting for
    // their removal.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (auto* a = dynamic_cast<Alert*>(it->get()); a && !a->answered()) return a;
    return nullptr;
}

}  // namespace hm
