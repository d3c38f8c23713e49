#pragma once
// What the tests of a keyboard screen (the Coach, the Sequencer) share: the headless harness,
// touches on named objects and on the bars, and reading back texts, labels and what shows.
#include <string>
#include <utility>

#include "harness/harness.h"
#include "keyboard/keyboard_controller.h"
#include "platform/ui/widgets.h"

namespace hm::test {

struct KeyboardWorld {
    Harness h;
    Display& display;

    explicit KeyboardWorld(HarnessOptions o) : h(std::move(o)), display(h.display()) {}
    virtual ~KeyboardWorld() = default;
    KeyboardWorld(const KeyboardWorld&) = delete;
    KeyboardWorld& operator=(const KeyboardWorld&) = delete;

    // The screen's keyboard.
    virtual KeyboardController* keys() = 0;

    void touch(TouchPhase p, float x, float y) { h.touch(x, y, p); }
    Point centre(const std::string& name) {
        DisplayObject* o = display.find(name);
        if (!o) return {-1, -1};
        Bounds b = o->stageBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // Press and release in the same frame (no frame stepped between them).
    void tap(const std::string& name) {
        Point p = centre(name);
        touch(TouchPhase::Began, p.x, p.y);
        touch(TouchPhase::Ended, p.x, p.y);
    }
    // A point well inside bar i (away from the overlapping neighbours).
    Point barPoint(int i) {
        const BarLayout& b = keys()->bar(i);
        float x = static_cast<float>(b.light.x + b.light.w / 2);
        float y = static_cast<float>(b.isSharp ? b.bar.y + b.bar.h - 60 : b.bar.y + 60);
        return {x, y};
    }
    void press(int bar) {
        Point p = barPoint(bar);
        touch(TouchPhase::Began, p.x, p.y);
    }
    void release(int bar) {
        Point p = barPoint(bar);
        touch(TouchPhase::Ended, p.x, p.y);
    }
    void tapBar(int bar) {
        press(bar);
        release(bar);
    }
    std::string textOf(const std::string& name) {
        auto* t = dynamic_cast<Text*>(display.find(name));
        return t ? t->text() : "<no " + name + ">";
    }
    std::string buttonLabel(const std::string& name) {
        auto* b = dynamic_cast<Button*>(display.find(name));
        return b ? b->label() : "<no " + name + ">";
    }
    bool shown(const std::string& name) { return h.isVisible(name) && h.opacityOf(name) > 0; }
};

}  // namespace hm::test
