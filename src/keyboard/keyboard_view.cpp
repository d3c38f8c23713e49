/*
 * Draws one image and one light for each bar and keeps them matched to the controller. A touch
 * goes from a bar's handler into the controller's play() as a BarEvent. What comes of it is drawn
 * when sync() next runs, since the handler itself redraws nothing. The handlers capture this view,
 * so detach() must come before the view goes if the bars can still be touched.
 */
#include "keyboard/keyboard_view.h"

#include <string>

namespace hm {

KeyboardView::KeyboardView(KeyboardController& kbd, Group& keyboard, Group* mallets) : kbd_(kbd) {
    const std::string& image = kbd.instrument().barImage;
    // The bars never change while the lights do: the lights lie in a layer of their own above
    // them (no two bars overlap), so the renderer can keep the bars as one picture.
    Group& bars = *keyboard.addGroup();
    bars.setName("keyboard.bars");
    Group& lights = *keyboard.addGroup();
    lights.setName("keyboard.lights");
    for (int i = 1; i <= kBars; ++i) {
        const BarLayout& b = kbd.bar(i);
        Group* bar = bars.addGroup();
        bar->setName("bar." + std::to_string(i));
        // The 1-based bar number, which the touch handler reads back as BarEvent::bar.
        bar->tag = i;
        Image* img = bar->addImage(image, static_cast<float>(b.bar.x), static_cast<float>(b.bar.y),
                                   static_cast<float>(b.bar.w), static_cast<float>(b.bar.h));
        img->setAnchor(0, 0);
        img->setName("bar." + std::to_string(i) + ".image");
        Rect* light = lights.addRect(static_cast<float>(b.light.x), static_cast<float>(b.light.y),
                                   static_cast<float>(b.light.w), static_cast<float>(b.light.h),
                                   kTouchColor);
        light->setAnchor(0, 0);
        light->setOpacity(0);
        light->setName("bar." + std::to_string(i) + ".light");
        bar->setTouchHandler([this](DisplayObject& target, const TouchEvent& e) {
            BarEvent in;
            in.bar = target.tag;
            in.phase = e.phase;
            in.timeMs = e.timeMs;
            in.source = kPointerInput;
            in.touchY = e.y;
            kbd_.play(in);
            return true;
        });
        bars_[static_cast<size_t>(i - 1)] = bar;
        lights_[static_cast<size_t>(i - 1)] = light;
    }
    // Drawn in the order 2, 1, 3, 4: each later one on top.
    for (int k : {2, 1, 3, 4}) {
        // With no mallet group the four pointers stay null, and sync() skips them.
        if (!mallets) break;
        Image* m = mallets->addImage("images/mallets/M1.png", 0, 0, kMalletWidth, kMalletLength);
        // 0.05 of the 400 length puts the anchor 20 from the top end, so the position sync() sets
        // is where the head lies.
        m->setAnchor(0.5f, 0.05f);  // turns about its head
        m->setName("mallet." + std::to_string(k));
        mallets_[static_cast<size_t>(k - 1)] = m;
    }
    // Until this first sync() the mallets all lie at 0, 0.
    sync();
}

void KeyboardView::sync() {
    for (int i = 1; i <= kBars; ++i) {
        Rect* l = lights_[static_cast<size_t>(i - 1)];
        // No colour means unlit: the old fill stays but opacity 0 hides it.
        if (auto c = kbd_.light(i)) {
            l->setFill(*c);
            l->setOpacity(1);
        } else {
            l->setOpacity(0);
        }
    }
    const auto& m = kbd_.mallets();
    for (size_t k = 0; k < 4; ++k) {
        Image* img = mallets_[k];
        if (!img) continue;
        img->setPosition(static_cast<float>(m[k].x), static_cast<float>(m[k].y));
        img->setRotation(static_cast<float>(m[k].rotation));
        img->setVisible(m[k].visible);
    }
}

// Bars and lights stay in their groups, and sync() still works afterwards.
void KeyboardView::detach() {
    for (Group* b : bars_)
        if (b) b->setTouchHandler({});
}

}  // namespace hm
