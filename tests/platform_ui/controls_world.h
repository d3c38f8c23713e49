#pragma once
// The world the control tests run in: the real application through the harness (window,
// renderer and fonts, virtual clock), opened on an empty scene that each test fills, and a
// log the controls' callbacks write into.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/harness.h"

namespace hm {

class EmptyScene : public Scene {};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        HarnessOptions o;
        o.firstScene = "controls";
        o.registerAppScenes = false;
        o.runStartUp = false;
        o.registerScenes = [](SceneManager& s) { s.registerScene("controls", [] { return std::make_unique<EmptyScene>(); }); };
        h_ = std::make_unique<Harness>(o);
        ASSERT_TRUE(h_->ok()) << h_->error();
        h_->step(30);  // past the opening fade
    }
    void TearDown() override { h_.reset(); }

    Harness& h() { return *h_; }
    Group& view() { return h_->scenes().current()->view(); }
    Display& display() { return h_->display(); }
    // The centre of a named object on the stage.
    Point centre(const std::string& name) {
        DisplayObject* o = h_->find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        Bounds b = o->stageBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    void tapAt(Point p) { h_->tap(p.x, p.y); }
    // Holds a finger still for ms, then lifts it.
    void hold(Point p, double ms) {
        h_->touch(p.x, p.y, TouchPhase::Began);
        h_->stepMs(ms);
        h_->touch(p.x, p.y, TouchPhase::Ended);
        h_->step();
    }
    // A slow drag that rests before the lift, so nothing is thrown.
    void slowDrag(Point from, Point to, int frames = 10) {
        std::vector<Point> path;
        for (int i = 0; i <= frames; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(frames);
            path.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        for (int i = 0; i < 8; ++i) path.push_back(to);
        h_->drag(path);
    }

    std::vector<std::string> log;
    std::unique_ptr<Harness> h_;
};

}  // namespace hm
