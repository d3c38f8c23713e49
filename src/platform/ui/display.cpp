/*
 * Keeps a tree of drawable objects, places and measures them, and routes touches, keys, typed text
 * and the wheel over it. Setters stamp an object and its ancestors with a fresh number from one
 * shared counter, so the stage's number tells whether a redraw is due. Positions go from local to
 * stage space by multiplying each parent's affine map, and hit tests take the inverse way. Input
 * is first gathered into a topmost-first list of hit objects and then offered along it, with touch
 * listeners getting what is left. Each update runs posted work, walks the tree to advance motion,
 * and only then runs the completions gathered on that walk.
 */
#include "platform/ui/display.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"

namespace hm {

namespace {
MediaInfo* g_media = nullptr;
// Starts at 1 while a text's own copy starts at 0; raising it makes each cached text measurement
// stale at once.
uint64_t g_mediaGen = 1;
// Completions gathered while Display::update walks the tree.
std::vector<std::function<void()>>* g_sink = nullptr;
// Change numbers, shared by every object so that no two states get the same number.
uint64_t g_changes = 0;
// Set while Display::update walks the tree, when an object moves by itself.
bool* g_motion = nullptr;

// Counts characters by skipping continuation bytes (binary 10xxxxxx): the two bytes C3 A9 count as
// one.
size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

void setMediaInfo(MediaInfo* info) {
    g_media = info;
    ++g_mediaGen;
}
MediaInfo* mediaInfo() { return g_media; }

// ---- DisplayObject ----

DisplayObject::DisplayObject(ObjectKind kind) : kind_(kind), change_(++g_changes) {}

DisplayObject::~DisplayObject() = default;

// One number is taken for the whole chain, so the object and its ancestors agree. In a detached
// tree the stamps stop at that tree's root; inserting it stamps the new parent, which is how a
// stage learns of it.
void DisplayObject::changed() {
    const uint64_t n = ++g_changes;
    for (DisplayObject* o = this; o; o = o->parent_) o->change_ = n;
}

// Outside Display::update the pointer is null and the call does nothing.
void DisplayObject::noteMotion() {
    if (g_motion) *g_motion = true;
}

DisplayObject& DisplayObject::setOpacity(float a) { return set(opacity_, std::clamp(a, 0.0f, 1.0f)); }

bool DisplayObject::effectivelyVisible() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->visible_) return false;
    return true;
}

// Opacities multiply up the chain: 0.5 inside a parent at 0.5 gives 0.25.
float DisplayObject::effectiveOpacity() const {
    float a = 1;
    for (const DisplayObject* o = this; o; o = o->parent_) a *= o->opacity_;
    return a;
}

// Only records the fade. A startMs of -1 means that the clock starts at the first advance, so time
// spent before that update is not lost from the fade. Starting from the present opacity lets a
// fade replace a running one without a jump.
void DisplayObject::fadeTo(float target, double ms, std::function<void()> onComplete) {
    fade_.active = true;
    fade_.from = opacity_;
    fade_.to = std::clamp(target, 0.0f, 1.0f);
    fade_.ms = std::max(0.0, ms);
    fade_.startMs = -1;
    fade_.onComplete = std::move(onComplete);
}

// Leaves the opacity where the fade had brought it and drops the completion uncalled.
void DisplayObject::cancelFade() {
    fade_.active = false;
    fade_.onComplete = nullptr;
}

// Sets opacity by elapsed time, not by steps, so uneven frames do not alter the duration. Fading 1
// to 0 over 200 ms, first advanced at 1000: at 1050 t is 0.25 and opacity 0.75, and at 1200 t is 1
// and the fade ends. A duration of 0 gives t = 1 straight away, which also avoids dividing by
// zero.
void DisplayObject::advance(double nowMs) {
    if (!fade_.active) return;
    noteMotion();
    if (fade_.startMs < 0) fade_.startMs = nowMs;
    double t = fade_.ms > 0 ? (nowMs - fade_.startMs) / fade_.ms : 1.0;
    if (t >= 1.0) {
        // Sets the target itself rather than an interpolated value, so a late frame cannot
        // overshoot.
        setOpacity(fade_.to);
        fade_.active = false;
        // The callback is queued, not called, because the tree is being walked and a completion
        // may add or remove objects.
        if (fade_.onComplete) {
            if (g_sink)
                g_sink->push_back(std::move(fade_.onComplete));
            fade_.onComplete = nullptr;
        }
    } else {
        setOpacity(fade_.from + (fade_.to - fade_.from) * static_cast<float>(std::max(0.0, t)));
    }
}

// Only a display's stage has owner_ set, so a detached tree, whose root is some other object,
// yields nullptr. The kind check is what makes the cast to Group valid.
Display* DisplayObject::display() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->kind_ == ObjectKind::Group ? static_cast<const Group*>(o)->owner_ : nullptr;
}

// The object may be destroyed by this call, so a caller must not use it afterwards unless it holds
// a shared pointer.
void DisplayObject::removeSelf() {
    if (parent_) parent_->remove(this);
}

// The anchor fraction becomes units here: 0.5 of a width of 100 is 50. The virtual width() and
// height() are used, so texts and natural-size images may get measured at this point.
Affine DisplayObject::localTransform() const {
    return Affine::place(x_, y_, rotation_, xScale_, yScale_, anchorX_ * width(), anchorY_ * height());
}

// Parents multiply from the left, as the local map must apply first and the outermost one last.
Affine DisplayObject::stageTransform() const {
    Affine m = localTransform();
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->localTransform() * m;
    return m;
}

Point DisplayObject::localToStage(Point local) const { return stageTransform().apply(local); }
Point DisplayObject::stageToLocal(Point stage) const { return stageTransform().inverse().apply(stage); }

// Maps all four corners, since rotation can make any of them an extreme: a 100 x 20 box turned by
// 90 degrees gives a box 20 wide and 100 high.
Bounds DisplayObject::stageBounds() const {
    Affine m = stageTransform();
    float w = width(), h = height();
    Point c[4] = {m.apply({0, 0}), m.apply({w, 0}), m.apply({w, h}), m.apply({0, h})};
    Bounds b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Point& p : c) {
        b.xMin = std::min(b.xMin, p.x);
        b.yMin = std::min(b.yMin, p.y);
        b.xMax = std::max(b.xMax, p.x);
        b.yMax = std::max(b.yMax, p.y);
    }
    return b;
}

// Brings the point into the object's own frame, where the test is a plain box whatever the
// rotation or scale. Points on the edges count as inside.
bool DisplayObject::hitTest(float sx, float sy) const {
    Point l = stageToLocal({sx, sy});
    return l.x >= 0 && l.y >= 0 && l.x <= width() && l.y <= height();
}

DisplayObject* DisplayObject::find(const std::string& name) { return name_ == name ? this : nullptr; }

bool DisplayObject::deliverTouch(const TouchEvent& e) { return touch_ ? touch_(*this, e) : false; }

// ---- Group ----

Group::~Group() {
    // A child may outlive the group through another shared pointer, and its raw parent pointer
    // would then dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

// The anchor stays at its default, so x and y give the rectangle's centre, not its corner.
Rect* Group::addRect(float x, float y, float w, float h, Color fill) {
    auto* r = add<Rect>(w, h, fill);
    r->setPosition(x, y);
    return r;
}

RoundedRect* Group::addRoundedRect(float x, float y, float w, float h, float radius, Color fill) {
    auto* r = add<RoundedRect>(w, h, radius, fill);
    r->setPosition(x, y);
    return r;
}

// No position is set: the line stays at the origin, so its points are in this group's coordinates.
Line* Group::addLine(std::vector<Point> points, Color color, float width) {
    return add<Line>(std::move(points), color, width);
}

Text* Group::addText(const std::string& text, float x, float y, const TextStyle& style) {
    auto* t = add<Text>(text, style);
    t->setPosition(x, y);
    return t;
}

Image* Group::addImage(const std::string& file, float x, float y, float w, float h, Folder folder) {
    auto* i = add<Image>(file, w, h, folder);
    i->setPosition(x, y);
    return i;
}

Image* Group::addSheetImage(const std::string& file, int frames, float x, float y, float w, float h) {
    auto* i = add<Image>(file, w, h);
    i->setSheet(frames, 1);
    i->setPosition(x, y);
    return i;
}

// Ignores null and the group itself. The child leaves its old parent before the index is checked,
// so within one group the index counts the list without it: moving A to 1 in [A, B, C] gives [B,
// A, C]. An index below zero or past the end puts it on top.
void Group::insert(std::shared_ptr<DisplayObject> child, int index) {
    if (!child || child.get() == this) return;
    if (child->parent_) child->parent_->detach(child.get());
    child->parent_ = this;
    if (index < 0 || static_cast<size_t>(index) >= children_.size())
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
    changed();
}

// The last child is drawn on top. Rotating keeps the others in order: A in [A, B, C] gives [B, C,
// A]. A child already on top, or not in this group, causes no new change number.
void Group::toFront(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end() || it + 1 == children_.end()) return;
    std::rotate(it, it + 1, children_.end());
    changed();
}

// The reverse rotation: C in [A, B, C] gives [C, A, B].
void Group::toBack(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end() || it == children_.begin()) return;
    std::rotate(children_.begin(), it, it + 1);
    changed();
}

std::shared_ptr<DisplayObject> Group::detach(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // The pointer is taken out before the erase, so that the object survives and can be handed to
    // the caller.
    auto keep = std::move(*it);
    children_.erase(it);
    keep->parent_ = nullptr;
    changed();
    return keep;
}

// Dropping the returned pointer destroys the child, unless someone else holds it, as the hit list
// does during touch dispatch.
void Group::remove(DisplayObject* child) { detach(child); }

void Group::clear() {
    if (children_.empty()) return;
    // The children move to a local list, so they are destroyed at the end of this function, when
    // the group is already empty and their parent pointers are cleared.
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old) c->parent_ = nullptr;
    changed();
}

// A size of 0 x 0 turns the own box off again, and the group goes back to being hit where its
// children are.
DisplayObject& Group::setSize(float w, float h) {
    set(ownSize_, w > 0 || h > 0);
    return set2(width_, height_, w, h);
}

// Merges the own box, if any, with the children's, hidden children included. A sized, clipping
// group counts its own box alone, since nothing shows outside it. With nothing to merge, the
// result is an empty box at the group's origin.
Bounds Group::stageBounds() const {
    bool any = false;
    Bounds b{};
    auto merge = [&](const Bounds& o) {
        if (!any) {
            b = o;
            any = true;
            return;
        }
        b.xMin = std::min(b.xMin, o.xMin);
        b.yMin = std::min(b.yMin, o.yMin);
        b.xMax = std::max(b.xMax, o.xMax);
        b.yMax = std::max(b.yMax, o.yMax);
    };
    if (ownSize_) merge(DisplayObject::stageBounds());
    if (!(ownSize_ && clips_))
        for (auto& c : children_) merge(c->stageBounds());
    if (!any) {
        Point o = localToStage({0, 0});
        b = {o.x, o.y, o.x, o.y};
    }
    return b;
}

// A sized group answers by its box alone, even over a gap between children; otherwise any visible
// child under the point will do.
bool Group::hitTest(float sx, float sy) const {
    if (ownSize_) return DisplayObject::hitTest(sx, sy);
    for (auto& c : children_)
        if (c->visible_ && c->hitTest(sx, sy)) return true;
    return false;
}

// Walks children from the last to the first, so of several objects with one name in different
// branches the topmost branch wins.
DisplayObject* Group::find(const std::string& name) {
    if (name_ == name) return this;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (DisplayObject* f = (*it)->find(name)) return f;
    return nullptr;
}

void Group::advance(double nowMs) {
    DisplayObject::advance(nowMs);
    // Children may be removed by an advance (a widget tearing itself down); walk a snapshot
    // by index and re-check.
    for (size_t i = 0; i < children_.size(); ++i) {
        // After advance this pointer may refer to a destroyed object, so it is only compared below
        // and not dereferenced.
        DisplayObject* c = children_[i].get();
        c->advance(nowMs);
        // When A of [A, B] removes itself at index 0, B slides into its place. Stepping back makes
        // the loop visit B; the unsigned wrap below zero is undone by the ++i that follows.
        if (i < children_.size() && children_[i].get() != c) --i;  // removed itself
    }
}

// ---- Rect ----

DisplayObject& Rect::setStroke(Color c, float w) {
    // Compared by hand because set2 needs both fields to have one type; changing both still takes
    // a single change number.
    if (!(c == stroke_) || w != strokeWidth_) {
        stroke_ = c;
        strokeWidth_ = w;
        changed();
    }
    return *this;
}

// ---- Line ----

Line::Line(std::vector<Point> pts, Color c, float w)
    : DisplayObject(ObjectKind::Line), points_(std::move(pts)), color_(c), lineWidth_(w) {
    anchorX_ = anchorY_ = 0;
}

// Stamps without comparing, so even equal points cause a redraw.
Line& Line::setPoints(std::vector<Point> pts) {
    points_ = std::move(pts);
    changed();
    return *this;
}

Line& Line::setColor(Color c) {
    set(color_, c);
    return *this;
}

Line& Line::setLineWidth(float w) {
    set(lineWidth_, w);
    return *this;
}

void Line::append(Point p) {
    points_.push_back(p);
    changed();
}

Bounds Line::stageBounds() const {
    if (points_.empty()) return DisplayObject::stageBounds();
    Affine m = stageTransform();
    Point p0 = m.apply(points_[0]);
    Bounds b{p0.x, p0.y, p0.x, p0.y};
    for (const Point& p : points_) {
        Point s = m.apply(p);
        b.xMin = std::min(b.xMin, s.x);
        b.yMin = std::min(b.yMin, s.y);
        b.xMax = std::max(b.xMax, s.x);
        b.yMax = std::max(b.yMax, s.y);
    }
    float h = lineWidth_ / 2;
    b.xMin -= h;
    b.yMin -= h;
    b.xMax += h;
    b.yMax += h;
    return b;
}

// Finds the nearest point of each segment and compares squared distances. The reach is at least 4
// units, so thin lines can still be touched. For a thin segment (0, 0) to (10, 0) and a touch at
// (12, 3), t clamps to 1 and 4 + 9 = 13 is within 16: a hit. A zero-length segment takes t = 0 to
// avoid dividing by zero, and a line with fewer than two points is not hit.
bool Line::hitTest(float sx, float sy) const {
    Point l = stageToLocal({sx, sy});
    float tol = std::max(lineWidth_ / 2, 4.0f);
    for (size_t i = 1; i < points_.size(); ++i) {
        Point a = points_[i - 1], b = points_[i];
        float dx = b.x - a.x, dy = b.y - a.y;
        float len2 = dx * dx + dy * dy;
        float t = len2 > 0 ? std::clamp(((l.x - a.x) * dx + (l.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0;
        float px = a.x + t * dx - l.x, py = a.y + t * dy - l.y;
        if (px * px + py * py <= tol * tol) return true;
    }
    return false;
}

// ---- Text ----

Text::Text(std::string text, TextStyle style)
    : DisplayObject(ObjectKind::Text), text_(std::move(text)), style_(std::move(style)) {}

Text& Text::setText(std::string t) {
    if (t != text_) {
        text_ = std::move(t);
        measured_ = false;
        changed();
    }
    return *this;
}

Text& Text::setStyle(TextStyle s) {
    style_ = std::move(s);
    measured_ = false;
    changed();
    return *this;
}

Text& Text::setColor(Color c) {
    set(style_.color, c);
    return *this;
}

Text& Text::setFontSize(float s) {
    if (s != style_.size) {
        style_.size = s;
        measured_ = false;
        changed();
    }
    return *this;
}

// The height is ignored, as it follows from the text. A negative width becomes 0, which means no
// wrapping.
DisplayObject& Text::setSize(float w, float) {
    const float wrap = std::max(0.0f, w);
    if (wrap != style_.wrapWidth) {
        style_.wrapWidth = wrap;
        measured_ = false;
        changed();
    }
    return *this;
}

// Caches the size until the text, font size, wrap width or style is set anew or the media source
// is replaced. Setting only the colour keeps the measurement.
void Text::measure() const {
    if (measured_ && measuredGen_ == g_mediaGen) return;
    // An empty text has no width but keeps the height of one line, 24 at size 20.
    if (text_.empty()) {
        mw_ = 0;
        mh_ = style_.size * 1.2f;
    } else if (g_media) {
        Point p = g_media->measureText(text_, style_);
        mw_ = p.x;
        mh_ = p.y;
    } else {
        // Estimates by character count: 10 characters at size 20 are 110 wide. With a wrap width
        // of 50 that makes ceil(2.2) = 3 lines, so 50 wide and 72 high.
        float w = 0.55f * style_.size * static_cast<float>(utf8Length(text_));
        float lines = 1;
        if (style_.wrapWidth > 0 && w > style_.wrapWidth) lines = std::ceil(w / style_.wrapWidth);
        mw_ = style_.wrapWidth > 0 ? std::min(w, style_.wrapWidth) : w;
        mh_ = style_.size * 1.2f * lines;
    }
    measured_ = true;
    measuredGen_ = g_mediaGen;
}

// A wrapped text reports its full wrap width, however short the words, so its anchor does not
// shift when the text changes.
float Text::width() const {
    if (style_.wrapWidth > 0) return style_.wrapWidth;
    measure();
    return mw_;
}

float Text::height() const {
    measure();
    return mh_;
}

// ---- Image ----

Image::Image(std::string file, float w, float h, Folder folder)
    : DisplayObject(ObjectKind::Image), file_(std::move(file)), folder_(folder), natural_(w <= 0 && h <= 0) {
    width_ = w;
    height_ = h;
}

// Clearing sized_ makes a natural-size image ask for the new picture's size at its next
// measurement; an image with a given size keeps it.
void Image::setFile(std::string file, Folder folder) {
    if (file == file_ && folder == folder_) return;
    file_ = std::move(file);
    folder_ = folder;
    sized_ = false;
    changed();
}

void Image::setSheet(int frameCount, int frame) {
    frameCount = std::max(1, frameCount);
    if (frameCount != frames_) {
        frames_ = frameCount;
        sized_ = false;
        changed();
    }
    // Comes after the count is stored, because setFrame clamps to it: going from 2 frames to 6
    // with frame 4 would otherwise stop at 2.
    setFrame(frame);
}

void Image::setFrame(int f) { set(frame_, std::clamp(f, 1, frames_)); }

void Image::setCapInset(float units) { set(capInset_, std::max(0.0f, units)); }

// Fills in the size when first asked for, without a change number. A 120 x 40 strip of 4 frames
// gives 30 x 40. With no media source the size is 0 x 0 and is asked for again next time; once a
// source has answered, even with 0 x 0, the answer is kept.
void Image::naturalSize() const {
    if (!natural_ || sized_) return;
    auto* self = const_cast<Image*>(this);
    Point p = g_media ? g_media->imageSize(file_, folder_) : Point{0, 0};
    self->width_ = p.x / static_cast<float>(frames_);
    self->height_ = p.y;
    self->sized_ = g_media != nullptr;
}

float Image::width() const {
    naturalSize();
    return width_;
}

float Image::height() const {
    naturalSize();
    return height_;
}

// ---- Display ----

Display::Display(int w, int h) : width_(w), height_(h), stage_(std::make_shared<Group>()) {
    stage_->setName("stage");
    stage_->owner_ = this;
    // Added before the popups, which makes the scene layer the lower one both for drawing and for
    // touches.
    scenes_ = stage_->addGroup();
    scenes_->setName("stage.scenes");
    popups_ = stage_->addGroup();
    popups_->setName("stage.popups");
}

// Objects that still hold the stage then get nullptr from display() instead of a dead pointer.
Display::~Display() { stage_->owner_ = nullptr; }

DisplayObject* Display::find(const std::string& name) { return stage_->find(name); }

namespace {
// On the stage and shown: a hidden or removed object gets no keys.
bool live(const std::shared_ptr<DisplayObject>& o) { return o && o->display() && o->effectivelyVisible(); }

// A transparent object can still take part if it is hit-testable, but a hidden one cannot,
// whatever that flag says.
bool touchable(const DisplayObject& o) {
    return o.visible() && (o.opacity() > 0 || o.hitTestable());
}

// Collects, topmost first, the objects under the point that can take part in routing
// (those with a listener or blocking). Returns whether anything in the subtree was hit.
bool collectHits(const std::shared_ptr<DisplayObject>& obj, float x, float y,
                 std::vector<std::shared_ptr<DisplayObject>>& out) {
    if (!touchable(*obj)) return false;
    bool hit = false;
    if (obj->kind() == ObjectKind::Group) {
        auto& g = static_cast<Group&>(*obj);
        // The base class test checks the group's box itself. Outside a clipping box the children
        // are not shown, so the whole subtree is skipped.
        if (g.hasOwnSize() && g.clipsChildren() && !g.DisplayObject::hitTest(x, y)) return false;
        auto& kids = g.children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (collectHits(*it, x, y, out)) hit = true;
        // The box overrides what the children reported: a child sticking out may be in the list
        // already, while the group itself is not hit there.
        if (g.hasOwnSize()) hit = g.DisplayObject::hitTest(x, y);
    } else {
        hit = obj->hitTest(x, y);
    }
    // Objects are added after their children, which puts the list in topmost-first order.
    if (hit && (obj->hasTouchHandler() || obj->blocksTouches() || obj->shieldsBeneath())) out.push_back(obj);
    return hit;
}
}  // namespace

void Display::dispatchTouch(const TouchEvent& e) {
    if (e.phase == TouchPhase::Began) {
        touchDown_ = true;
        focus_.reset();
        focusSet_ = false;
        // Pressing anywhere else takes the key focus away (a text field ends its editing).
        if (auto kf = keyFocus_.lock(); kf && !(live(kf) && kf->hitTest(e.x, e.y))) setKeyFocus(nullptr);
    } else if (!touchDown_) {
        return;  // moves without a press, or the rest of a cancelled touch
    }
    bool last = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled;

    // The flag is kept apart from the weak pointer so that a destroyed focus object still holds
    // the touch, and nothing else receives the rest of it.
    if (focusSet_) {
        // The focused object owns the rest of the touch; when it is gone the touch ends here.
        if (auto f = focus_.lock(); f && f->parent()) f->deliverTouch(e);
        if (last) {
            touchDown_ = false;
            focus_.reset();
            focusSet_ = false;
        }
        return;
    }

    // Shared pointers keep each hit object alive while listeners run, even if one removes itself
    // or another.
    std::vector<std::shared_ptr<DisplayObject>> hits;
    collectHits(stage_, e.x, e.y, hits);
    if (e.phase == TouchPhase::Began) beganOnBlocker_.reset();
    bool consumed = false;
    // Lifted on a blocker it did not begin on: the touch still ends for the screen.
    bool endsFromElsewhere = false;
    for (auto& o : hits) {
        // An earlier listener may have removed this one from the tree.
        if (o.get() != stage_.get() && !o->parent()) continue;
        if (o->hasTouchHandler() && o->deliverTouch(e)) {
            consumed = true;
            break;
        }
        if (o->blocksTouches()) {
            consumed = true;
            if (e.phase == TouchPhase::Began) beganOnBlocker_ = o;
            // A touch begun on the bare screen and lifted on a popup's blocker sets this, as no
            // blocker was recorded at the press. Begun and lifted on the same blocker, it stays
            // false and the screen listeners hear nothing.
            endsFromElsewhere = last && beganOnBlocker_.lock() != o;
            break;
        }
        // Leaves consumed as false, so the objects beneath are skipped while the screen listeners
        // still get the touch.
        if (o->shieldsBeneath()) break;
        // A handler that took the focus but returned false has claimed the touch all the same.
        if (focusSet_) {
            consumed = true;
            break;
        }
    }
    if ((!consumed || endsFromElsewhere) && !focusSet_) {
        // A snapshot: listeners may add or remove listeners.
        auto snapshot = listeners_;
        for (auto& l : snapshot) {
            // Skips a listener that an earlier one has just removed, although the snapshot still
            // holds it.
            bool still = std::any_of(listeners_.begin(), listeners_.end(), [&](auto& x) { return x.id == l.id; });
            if (still && l.fn(e)) break;
        }
    }
    // Cleared only after delivery, since the listeners and the blocker check above still need this
    // state.
    if (last) {
        touchDown_ = false;
        focus_.reset();
        focusSet_ = false;
        beganOnBlocker_.reset();
    }
}

// Lasts for one touch at most: the next press and the end of the touch both clear it.
void Display::setFocus(DisplayObject* obj) {
    if (!obj) {
        focus_.reset();
        focusSet_ = false;
        return;
    }
    focus_ = obj->weak_from_this();
    focusSet_ = true;
}

DisplayObject* Display::focus() const { return focus_.lock().get(); }

// Only the focused object is told. With touchDown_ cleared, dispatchTouch ignores later moves and
// the release until a new press.
void Display::cancelTouch(double nowMs) {
    if (!touchDown_) return;
    if (auto f = focus_.lock()) {
        TouchEvent e;
        e.phase = TouchPhase::Cancelled;
        e.timeMs = nowMs;
        f->deliverTouch(e);
    }
    touchDown_ = false;
    focus_.reset();
    focusSet_ = false;
}

// Touch and key listeners draw ids from one counter, so an id is not shared between the two lists.
Display::ListenerId Display::addScreenTouchListener(std::function<bool(const TouchEvent&)> fn) {
    listeners_.push_back({nextListener_, std::move(fn)});
    return nextListener_++;
}

void Display::removeScreenTouchListener(ListenerId id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](auto& l) { return l.id == id; }),
                     listeners_.end());
}

size_t Display::screenTouchListenerCount() const { return listeners_.size(); }

namespace {
// Unlike the touch version this keeps every object hit, as there is no flag telling which ones
// override handleWheel. A child outside an unclipped box also counts as a hit on the group.
bool collectWheel(const std::shared_ptr<DisplayObject>& obj, float x, float y,
                  std::vector<std::shared_ptr<DisplayObject>>& out) {
    if (!touchable(*obj)) return false;
    bool hit = false;
    if (obj->kind() == ObjectKind::Group) {
        auto& g = static_cast<Group&>(*obj);
        if (g.hasOwnSize() && g.clipsChildren() && !g.DisplayObject::hitTest(x, y)) return false;
        auto& kids = g.children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (collectWheel(*it, x, y, out)) hit = true;
        if (g.hasOwnSize()) hit = hit || g.DisplayObject::hitTest(x, y);
    } else {
        hit = obj->hitTest(x, y);
    }
    if (hit) out.push_back(obj);
    return hit;
}
}  // namespace

// The object must be owned by a shared pointer. The new focus is stored before either callback, so
// both see the final state, and setting the same object again calls neither.
void Display::setKeyFocus(DisplayObject* obj) {
    auto old = keyFocus_.lock();
    std::shared_ptr<DisplayObject> now = obj ? obj->shared_from_this() : nullptr;
    if (old == now) return;
    keyFocus_ = now;
    if (old) old->keyFocusChanged(false);
    if (now) now->keyFocusChanged(true);
}

// An object taken off this stage but still alive counts as having no focus.
DisplayObject* Display::keyFocus() const {
    auto f = keyFocus_.lock();
    return f && f->display() == this ? f.get() : nullptr;
}

bool Display::textInputWanted() const {
    DisplayObject* f = keyFocus();
    return f && f->acceptsTextInput() && f->effectivelyVisible();
}

// Holds one guard at a time; a new call replaces the key and the time.
void Display::guardKey(const std::string& key, double untilMs) {
    guardedKey_ = key;
    guardedUntil_ = untilMs;
}

// With a guard until 500, the guarded key is dropped at 499, while at 500 the guard ends and that
// same event goes through. Other keys pass in the meantime.
void Display::dispatchKey(const KeyEvent& e) {
    if (!guardedKey_.empty()) {
        if (e.timeMs >= guardedUntil_) guardedKey_.clear();
        else if (keyIs(e, guardedKey_.c_str())) return;
    }
    if (auto f = keyFocus_.lock(); live(f) && f->handleKey(e)) return;
    auto snapshot = keyListeners_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        bool still = std::any_of(keyListeners_.begin(), keyListeners_.end(), [&](auto& x) { return x.id == it->id; });
        if (still && it->fn(e)) return;
    }
}

void Display::dispatchText(const TextEvent& e) {
    if (auto f = keyFocus_.lock(); live(f)) f->handleText(e);
}

void Display::dispatchWheel(const WheelEvent& e) {
    std::vector<std::shared_ptr<DisplayObject>> hits;
    collectWheel(stage_, e.x, e.y, hits);
    for (auto& o : hits) {
        if (o.get() != stage_.get() && !o->parent()) continue;
        if (o->handleWheel(e)) return;
        // Checked after the object's own handleWheel, so a blocker may use the wheel itself before
        // it stops it.
        if (o->blocksTouches() || o->shieldsBeneath()) return;
    }
}

Display::ListenerId Display::addKeyListener(std::function<bool(const KeyEvent&)> fn) {
    keyListeners_.push_back({nextListener_, std::move(fn)});
    return nextListener_++;
}

void Display::removeKeyListener(ListenerId id) {
    keyListeners_.erase(std::remove_if(keyListeners_.begin(), keyListeners_.end(), [&](auto& l) { return l.id == id; }),
                        keyListeners_.end());
}

// Reading and writing fall back to the display's own text separately, so the system's functions
// should be connected as a pair.
std::string Display::clipboardText() const { return clipboard_.read ? clipboard_.read() : ownClipboard_; }

void Display::setClipboardText(const std::string& text) {
    if (clipboard_.write)
        clipboard_.write(text);
    else
        ownClipboard_ = text;
}

void Display::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

// The posted list is moved out first, so work posted by a posted function waits for the next
// update instead of looping in this one.
void Display::update(double nowMs) {
    auto work = std::move(posted_);
    posted_.clear();
    for (auto& fn : work)
        if (fn) fn();

    completions_.clear();
    // Saving the old pointers lets an update run inside another one without losing the outer one's
    // sink and motion flag.
    auto* prev = g_sink;
    auto* prevMotion = g_motion;
    g_sink = &completions_;
    animating_ = false;
    g_motion = &animating_;
    stage_->advance(nowMs);
    g_sink = prev;
    g_motion = prevMotion;
    // Runs with the globals restored and the walk over. A fade started by a completion therefore
    // first advances in the next update.
    auto done = std::move(completions_);
    completions_.clear();
    for (auto& fn : done)
        if (fn) fn();
}

}  // namespace hm

namespace hm {

Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b,          b * o.a + d * o.b,          a * o.c + c * o.d,
            b * o.c + d * o.d,          a * o.tx + c * o.ty + tx,   b * o.tx + d * o.ty + ty};
}

// A map flattened to nothing, as by a scale of 0, has no inverse; only its translation is undone
// then. Otherwise the new translation is the old one sent through the inverted linear part and
// negated.
Affine Affine::inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {1, 0, 0, 1, -tx, -ty};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Solves for the translation that lands the anchor on (x, y). With (100, 50), no rotation, scale 2
// and anchor (10, 10), tx is 100 - 20 = 80 and ty is 30, so (10, 10) maps back to (100, 50). As y
// grows downwards, positive degrees turn clockwise.
Affine Affine::place(float x, float y, float degrees, float sx, float sy, float ax, float ay) {
    float rad = degrees * 3.14159265358979f / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    // translate(x, y) * rotate * scale * translate(-ax, -ay)
    Affine m{cs * sx, sn * sx, -sn * sy, cs * sy, 0, 0};
    m.tx = x - (m.a * ax + m.c * ay);
    m.ty = y - (m.b * ax + m.d * ay);
    return m;
}

}  // namespace hm
