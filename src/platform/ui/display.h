#pragma once
// Display objects: a tree of groups, images, rectangles, lines and texts in logical
// drawing-area units, plus touch routing over that tree. No SDL type appears here; a renderer
// (platform/renderer.h) draws the tree and answers text and image measurements.
//
// Coordinates: an object's (x, y) places its anchor point in its parent's coordinates. The
// anchor is a fraction of the object's size (0.5, 0.5 = centre, the default; 0, 0 = top left).
// Rotation (degrees, clockwise) and scale turn about the anchor. A group's own origin is its
// (x, y); its children are placed relative to it.
//
// Ownership: a Group owns its children. The add...() functions return a plain pointer that
// stays valid until the object is removed from its parent (or the parent is destroyed).
//
// Changes: every change that alters what is drawn (geometry, opacity, visibility, colour, text,
// picture, children) goes through a setter, which stamps the object and its ancestors with a
// new change number. A renderer compares the stage's number with the one it last drew and
// skips frames in which nothing changed; it may keep a picture of a group whose number stays.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/folders.h"
#include "core/input.h"
#include "core/pixel_frame.h"

namespace hm {

struct Point {
    float x = 0, y = 0;
};
struct Bounds {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
    bool contains(float x, float y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

// A 2-D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const;  // this after o
    Affine inverse() const;
    // Puts a box's point (ax, ay) at (x, y), rotated (degrees, clockwise) and scaled about it.
    static Affine place(float x, float y, float degrees, float sx, float sy, float ax, float ay);
};

class Group;
class DisplayObject;
class Display;

// A touch listener: return true to consume the touch (it then goes no further).
using TouchHandler = std::function<bool(DisplayObject& target, const TouchEvent& event)>;

enum class ObjectKind { Group, Image, Rect, RoundedRect, Line, Text, Pixels };

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    explicit DisplayObject(ObjectKind kind);
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    ObjectKind kind() const { return kind_; }

    // The change number of the last change to this object or anything below it. Numbers only
    // grow and are never shared between objects, so (object, number) names one state.
    uint64_t changeNumber() const { return change_; }

    // Name, for lookups by scenes and tests.
    const std::string& name() const { return name_; }
    DisplayObject& setName(std::string name) { name_ = std::move(name); return *this; }

    // Geometry.
    float x() const { return x_; }
    float y() const { return y_; }
    DisplayObject& setPosition(float x, float y) { return set2(x_, y_, x, y); }
    void setX(float x) { set(x_, x); }
    void setY(float y) { set(y_, y); }
    virtual float width() const { return width_; }
    virtual float height() const { return height_; }
    virtual DisplayObject& setSize(float w, float h) { return set2(width_, height_, w, h); }
    float anchorX() const { return anchorX_; }
    float anchorY() const { return anchorY_; }
    DisplayObject& setAnchor(float ax, float ay) { return set2(anchorX_, anchorY_, ax, ay); }
    float rotation() const { return rotation_; }
    DisplayObject& setRotation(float degrees) { return set(rotation_, degrees); }
    float xScale() const { return xScale_; }
    float yScale() const { return yScale_; }
    DisplayObject& setScale(float sx, float sy) { return set2(xScale_, yScale_, sx, sy); }

    // Opacity 0..1 (multiplied down the tree) and visibility.
    float opacity() const { return opacity_; }
    DisplayObject& setOpacity(float a);
    bool visible() const { return visible_; }
    DisplayObject& setVisible(bool v) { return set(visible_, v); }
    // True when this object and all its ancestors are visible.
    bool effectivelyVisible() const;
    float effectiveOpacity() const;

    // Animates opacity from its current value to `target` over `ms` (0 = at once; the
    // completion still runs on the next update). A new fade replaces a running one (whose
    // completion is then not called). Completions run from Display::update, after the tree
    // has been advanced, so they may change the tree freely.
    void fadeTo(float target, double ms, std::function<void()> onComplete = {});
    void cancelFade();
    bool fading() const { return fade_.active; }

    // Touch.
    void setTouchHandler(TouchHandler h) { touch_ = std::move(h); }
    bool hasTouchHandler() const { return static_cast<bool>(touch_); }
    // A blocking object consumes every touch that reaches it inside its area, listener or
    // not: modal overlays and popups put one beneath their content.
    DisplayObject& setBlocksTouches(bool b) { blocks_ = b; return *this; }
    bool blocksTouches() const { return blocks_; }
    // A shield stops touches inside its area from reaching objects beneath it, but what no
    // object consumed still goes on to the screen-wide listeners (a modal scene overlay's
    // own listeners must hear it; the scene manager mutes the parent's).
    DisplayObject& setShieldsBeneath(bool b) { shields_ = b; return *this; }
    bool shieldsBeneath() const { return shields_; }
    // Hidden or fully transparent objects get no touches unless hit-testable is set.
    DisplayObject& setHitTestable(bool b) { hitTestable_ = b; return *this; }
    bool hitTestable() const { return hitTestable_; }

    // Tree.
    Group* parent() const { return parent_; }
    // The display whose stage holds this object, or nullptr when it is not on a stage.
    Display* display() const;
    // Removes this object from its parent and destroys it (safe inside its own listener:
    // destruction waits until the listener returns).
    void removeSelf();

    // Transforms between this object's local frame (origin at the top-left of its box) and
    // the stage's logical coordinates.
    Point localToStage(Point local) const;
    Affine localTransform() const;  // local frame -> parent's frame
    Affine stageTransform() const;  // local frame -> stage
    Point stageToLocal(Point stage) const;
    // The axis-aligned box (in stage coordinates) around the object, children included.
    virtual Bounds stageBounds() const;
    // True when the stage point lies on this object (rotation honoured).
    virtual bool hitTest(float stageX, float stageY) const;

    // Finds a descendant (or this object) by name, depth first; nullptr when none.
    virtual DisplayObject* find(const std::string& name);

    // Called once per frame by Display::update for every object in the stage tree; widgets
    // with motion (picker inertia) override it. The default advances the opacity fade.
    virtual void advance(double nowMs);

    // Used by the touch router.
    bool deliverTouch(const TouchEvent& e);

    // Keyboard and wheel. Controls override these; return true when the event was used.
    // Keys and typed text reach the object with the key focus first (Display::setKeyFocus);
    // the wheel reaches the topmost object under the pointer that takes it.
    virtual bool handleKey(const KeyEvent& e) { return false; }
    virtual bool handleText(const TextEvent& e) { return false; }
    virtual bool handleWheel(const WheelEvent& e) { return false; }
    // True for objects that take typed text while focused (text fields): the platform then
    // turns on text input and its input methods.
    virtual bool acceptsTextInput() const { return false; }
    // Told when this object gains or loses the key focus.
    virtual void keyFocusChanged(bool focused) {}

    // Free-form tag for scenes (e.g. a bar's index).
    int tag = 0;

protected:
    friend class Group;
    friend class Display;

    // Stamps this object and its ancestors with a new change number.
    void changed();
    // Tells the display that this object moves by itself this frame (from advance), so the
    // frame is drawn even where no setter ran.
    static void noteMotion();
    template <class T>
    DisplayObject& set(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            changed();
        }
        return *this;
    }
    template <class T>
    DisplayObject& set2(T& a, T& b, const T& va, const T& vb) {
        if (!(a == va) || !(b == vb)) {
            a = va;
            b = vb;
            changed();
        }
        return *this;
    }

    ObjectKind kind_;
    std::string name_;
    float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    float anchorX_ = 0.5f, anchorY_ = 0.5f;
    float rotation_ = 0, xScale_ = 1, yScale_ = 1;
    float opacity_ = 1;
    bool visible_ = true, blocks_ = false, shields_ = false, hitTestable_ = false;
    Group* parent_ = nullptr;
    uint64_t change_;
    TouchHandler touch_;
    struct Fade {
        bool active = false;
        float from = 0, to = 0;
        double ms = 0, startMs = -1;
        std::function<void()> onComplete;
    } fade_;
};

class Rect;
class RoundedRect;
class Line;
class Text;
class Image;
struct TextStyle;

class Group : public DisplayObject {
public:
    Group() : DisplayObject(ObjectKind::Group) { anchorX_ = anchorY_ = 0; }
    ~Group() override;

    // Adds a new child of type T (any DisplayObject subclass, widgets included) on top.
    template <class T, class... A>
    T* add(A&&... args) {
        auto p = std::make_shared<T>(std::forward<A>(args)...);
        T* raw = p.get();
        insert(std::move(p), -1);
        return raw;
    }
    Group* addGroup() { return add<Group>(); }
    Rect* addRect(float x, float y, float w, float h, Color fill = {});
    RoundedRect* addRoundedRect(float x, float y, float w, float h, float radius, Color fill = {});
    Line* addLine(std::vector<Point> points, Color color = {}, float width = 1);
    Text* addText(const std::string& text, float x, float y, const TextStyle& style);
    // An image file (resource folder unless told) drawn at w x h (0 x 0 = its natural size).
    Image* addImage(const std::string& file, float x, float y, float w = 0, float h = 0,
                    Folder folder = Folder::Resource);
    // One frame of a horizontal strip of `frames` equal frames; frame is 1-based.
    Image* addSheetImage(const std::string& file, int frames, float x, float y, float w, float h);

    // Inserts an existing object at index (-1 = on top); it leaves its old parent.
    void insert(std::shared_ptr<DisplayObject> child, int index = -1);
    // Moves a child to the top / bottom of the drawing order.
    void toFront(DisplayObject* child);
    void toBack(DisplayObject* child);
    // Removes and destroys a child (deferred while a touch listener of it runs).
    void remove(DisplayObject* child);
    // Removes a child without destroying it.
    std::shared_ptr<DisplayObject> detach(DisplayObject* child);
    void clear();

    size_t numChildren() const { return children_.size(); }
    DisplayObject* child(size_t i) const { return children_.at(i).get(); }
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

    // A group with a size set (setSize) hit-tests as that box and may clip its children to
    // it; a group without one hits where its children do. Its anchor stays at its origin.
    bool hasOwnSize() const { return ownSize_; }
    DisplayObject& setSize(float w, float h) override;
    DisplayObject& setClipsChildren(bool c) { return set(clips_, c); }
    bool clipsChildren() const { return clips_; }

    Bounds stageBounds() const override;
    bool hitTest(float stageX, float stageY) const override;
    DisplayObject* find(const std::string& name) override;
    void advance(double nowMs) override;

private:
    friend class Display;
    friend class DisplayObject;
    std::vector<std::shared_ptr<DisplayObject>> children_;
    bool ownSize_ = false, clips_ = false;
    Display* owner_ = nullptr;  // set on a display's stage
};

class Rect : public DisplayObject {
public:
    Rect(float w = 0, float h = 0, Color fill = {}) : Rect(ObjectKind::Rect, w, h, fill) {}
    Color fill() const { return fill_; }
    Color stroke() const { return stroke_; }
    float strokeWidth() const { return strokeWidth_; }
    DisplayObject& setFill(Color c) { return set(fill_, c); }
    DisplayObject& setStroke(Color c, float w);

protected:
    Rect(ObjectKind k, float w, float h, Color f) : DisplayObject(k), fill_(f) { width_ = w; height_ = h; }

private:
    Color fill_;
    Color stroke_{0, 0, 0, 0};
    float strokeWidth_ = 0;
};

class RoundedRect : public Rect {
public:
    RoundedRect(float w = 0, float h = 0, float radius = 0, Color f = {})
        : Rect(ObjectKind::RoundedRect, w, h, f), radius_(radius) {}
    float cornerRadius() const { return radius_; }
    DisplayObject& setCornerRadius(float r) { return set(radius_, r); }

private:
    float radius_;
};

// A polyline; its points are in the line's own frame (the line's x, y is their origin and
// its anchor is ignored).
class Line : public DisplayObject {
public:
    explicit Line(std::vector<Point> pts = {}, Color c = {}, float w = 1);
    const std::vector<Point>& points() const { return points_; }
    Color color() const { return color_; }
    float lineWidth() const { return lineWidth_; }
    Line& setPoints(std::vector<Point> pts);
    Line& setColor(Color c);
    Line& setLineWidth(float w);
    void append(Point p);
    Bounds stageBounds() const override;
    bool hitTest(float stageX, float stageY) const override;

private:
    std::vector<Point> points_;
    Color color_;
    float lineWidth_;
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string font = "system";  // "system", "systemBold", "Digitalism", "LL_Record" or a .ttf name
    float size = 20;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;  // line alignment inside the wrap width
    float wrapWidth = 0;                  // 0 = one line, no wrapping
};

class Text : public DisplayObject {
public:
    Text(std::string text = {}, TextStyle style = {});
    const std::string& text() const { return text_; }
    Text& setText(std::string t);
    const TextStyle& style() const { return style_; }
    Text& setStyle(TextStyle s);
    Text& setColor(Color c);
    Color color() const { return style_.color; }
    Text& setFontSize(float s);
    // Size of the rendered text (measured by the renderer; an estimate without one).
    float width() const override;
    float height() const override;
    DisplayObject& setSize(float w, float h) override;  // sets the wrap width only

private:
    void measure() const;
    std::string text_;
    TextStyle style_;
    mutable bool measured_ = false;
    mutable float mw_ = 0, mh_ = 0;
    mutable uint64_t measuredGen_ = 0;
};

class Image : public DisplayObject {
public:
    Image(std::string file, float w = 0, float h = 0, Folder folder = Folder::Resource);
    const std::string& file() const { return file_; }
    Folder folder() const { return folder_; }
    // Swaps the picture (button faces, lamps); keeps the size unless it was natural.
    void setFile(std::string file, Folder folder = Folder::Resource);
    // Image sheet: a horizontal strip of frameCount equal frames; frame is 1-based.
    void setSheet(int frameCount, int frame = 1);
    int frameCount() const { return frames_; }
    int frame() const { return frame_; }
    void setFrame(int f);
    // Nine-slice drawing: a border this wide (in the picture's own units) keeps its size when
    // the image is drawn at another size, so a button face's round corners never stretch; only
    // the edges and the middle do. 0: the whole picture scales (the default).
    void setCapInset(float units);
    float capInset() const { return capInset_; }
    float width() const override;
    float height() const override;

private:
    void naturalSize() const;
    std::string file_;
    Folder folder_;
    int frames_ = 1, frame_ = 1;
    float capInset_ = 0;
    bool natural_;
    mutable bool sized_ = false;
};

// A picture made by code (video frames), drawn stretched over its size. The renderer uploads
// the pixels again only when the serial changes, which every setFrame does (the same buffer
// handed over again holds a new picture).
class PixelImage : public DisplayObject {
public:
    PixelImage(float w = 0, float h = 0) : DisplayObject(ObjectKind::Pixels) { width_ = w; height_ = h; }
    void setFrame(std::shared_ptr<const PixelFrame> frame) {
        frame_ = std::move(frame);
        ++serial_;
        changed();
    }
    const std::shared_ptr<const PixelFrame>& frame() const { return frame_; }
    uint64_t serial() const { return serial_; }

private:
    std::shared_ptr<const PixelFrame> frame_;
    uint64_t serial_ = 0;
};

// What the renderer tells the display tree about texts and pictures.
class MediaInfo {
public:
    virtual ~MediaInfo() = default;
    virtual Point measureText(const std::string& text, const TextStyle& style) = 0;
    // Natural size of a whole image file in logical units; 0 x 0 when it cannot be loaded.
    virtual Point imageSize(const std::string& file, Folder folder) = 0;
};
// The one media-info source the tree uses (set by the renderer; nullptr = estimates).
void setMediaInfo(MediaInfo* info);
MediaInfo* mediaInfo();

// The stage and its touch routing. Layers, bottom to top: scenes (the scene manager's), then
// popups (alerts and other app-wide popups).
class Display {
public:
    Display(int logicalWidth = 1200, int logicalHeight = 800);
    ~Display();

    int contentWidth() const { return width_; }
    int contentHeight() const { return height_; }
    void setContentSize(int w, int h) { width_ = w; height_ = h; }
    // Pixels per logical unit of the window (for "@2x" images); 1 without a window.
    float pixelsPerUnit() const { return ppu_; }
    void setPixelsPerUnit(float p) { ppu_ = p; }

    Group& stage() { return *stage_; }
    Group& sceneLayer() { return *scenes_; }
    Group& popupLayer() { return *popups_; }

    // Finds an object by name anywhere on the stage, topmost layer first.
    DisplayObject* find(const std::string& name);

    // Routes one touch event in logical coordinates (see the rules in display.cpp).
    void dispatchTouch(const TouchEvent& e);
    // While an object has the focus, every phase of the touch goes to it alone.
    void setFocus(DisplayObject* obj);
    DisplayObject* focus() const;
    // Sends "cancelled" to the focused object (if any) and forgets the touch.
    void cancelTouch(double nowMs);
    bool touchActive() const { return touchDown_; }

    // Screen-wide touch listeners get what no object consumed, in the order added. The end of
    // a touch that began elsewhere and is lifted on a blocker (a popup's panel, an alert's
    // shade) reaches them too: the blocker keeps it from what lies beneath, but the touch
    // still ends.
    using ListenerId = int;
    ListenerId addScreenTouchListener(std::function<bool(const TouchEvent&)> fn);
    void removeScreenTouchListener(ListenerId id);
    size_t screenTouchListenerCount() const;

    // The key focus: the object that gets keys and typed text first. Cleared when the
    // object leaves the stage, and by a touch that begins off it. setKeyFocus(nullptr)
    // clears it.
    void setKeyFocus(DisplayObject* obj);
    DisplayObject* keyFocus() const;
    // True while the focused object takes typed text.
    bool textInputWanted() const;
    // Keys go to the focused object, then to the key listeners, newest first, until one uses
    // it. Typed text goes to the focused object only.
    void dispatchKey(const KeyEvent& e);
    void dispatchText(const TextEvent& e);
    // The wheel goes to the objects under the point, topmost first, until one uses it; a
    // modal blocker stops it.
    void dispatchWheel(const WheelEvent& e);
    ListenerId addKeyListener(std::function<bool(const KeyEvent&)> fn);
    void removeKeyListener(ListenerId id);
    // Until untilMs (on the events' clock), presses and releases of the named key reach
    // nobody: a key that has just answered a popup, pressed twice or held, must not go on to
    // act on the screen beneath. Guarding another key, or clearing, ends the guard.
    void guardKey(const std::string& key, double untilMs);
    void clearKeyGuard() { guardedKey_.clear(); }

    // The clipboard text fields copy to and paste from. The application connects the
    // system's; without one the display keeps the text itself.
    struct Clipboard {
        std::function<std::string()> read;
        std::function<void(const std::string&)> write;
    };
    void setClipboard(Clipboard c) { clipboard_ = std::move(c); }
    std::string clipboardText() const;
    void setClipboardText(const std::string& text);

    // Runs fn at the start of the next update (deferred work on the UI thread).
    void post(std::function<void()> fn);

    // Advances fades and per-object motion, then runs completions and posted work.
    void update(double nowMs);

    // What a renderer needs to skip frames: the stage's change number (it grows with every
    // change on the stage) and whether something moved by itself in the last update (a fade,
    // a coasting wheel), which is drawn even when no setter ran.
    uint64_t changeNumber() const { return stage_->changeNumber(); }
    bool animating() const { return animating_; }

private:
    struct Listener {
        ListenerId id;
        std::function<bool(const TouchEvent&)> fn;
    };
    int width_, height_;
    float ppu_ = 1;
    std::shared_ptr<Group> stage_;
    Group* scenes_;
    Group* popups_;
    std::weak_ptr<DisplayObject> focus_;
    bool focusSet_ = false;
    bool touchDown_ = false;
    // The blocker that took the touch as it began (none when it began elsewhere).
    std::weak_ptr<DisplayObject> beganOnBlocker_;
    std::vector<Listener> listeners_;
    struct KeyListener {
        ListenerId id;
        std::function<bool(const KeyEvent&)> fn;
    };
    std::vector<KeyListener> keyListeners_;
    std::weak_ptr<DisplayObject> keyFocus_;
    std::string guardedKey_;
    double guardedUntil_ = 0;
    Clipboard clipboard_;
    std::string ownClipboard_;
    ListenerId nextListener_ = 1;
    std::vector<std::function<void()>> posted_, completions_;
    bool animating_ = false;
};

}  // namespace hm
