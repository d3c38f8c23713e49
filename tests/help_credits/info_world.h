#pragma once
// What the help and credits tests share: a harness showing one of the screens, and where a
// named object stands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "harness/harness.h"
#include "platform/ui/display.h"
#include "platform/ui/scene.h"

namespace hm {

// A harness that shows `scene` at once; `prepare` runs before the scene is built.
inline std::unique_ptr<Harness> showing(const std::string& scene, HarnessOptions o,
                                        const std::function<void(Harness&)>& prepare = {}) {
    o.firstScene = "";
    auto h = std::make_unique<Harness>(o);
    EXPECT_TRUE(h->ok()) << h->error();
    if (!h->ok()) return h;
    if (prepare) prepare(*h);
    h->scenes().gotoScene(scene, Transition::None);
    h->step(1);
    return h;
}

inline Bounds box(Harness& h, const std::string& name) {
    DisplayObject* o = h.find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->stageBounds() : Bounds{};
}

inline Point centre(Harness& h, const std::string& name) {
    Bounds b = box(h, name);
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace hm
