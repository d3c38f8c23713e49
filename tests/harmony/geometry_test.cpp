/*
 * Checks where keyboardGeometry() puts the bars for a given stage size and device name. Horizontal
 * positions are compared in steps, and lengths and rows against the formulas for sharps, naturals
 * and lights. Each test builds its own geometry, so they can run in any order.
 */
#include "harmony/geometry.h"

#include <gtest/gtest.h>

namespace hm {
namespace {

constexpr double W = 1423, H = 800;

TEST(Geometry, StepWidthAndEnds) {
    const KeyboardGeometry g = keyboardGeometry(W, H, "Desktop");
    // The last bar starts at step 42: 36 bars before it plus six gaps, one before each C and each
    // F except the first. Bars are wider than a step, so neighbours overlap sideways.
    const double s = W / 43.5;
    EXPECT_DOUBLE_EQ(g.step, s);
    EXPECT_DOUBLE_EQ(g.width, W / 26);
    EXPECT_DOUBLE_EQ(g.at(1).bar.x, 0);
    EXPECT_NEAR(g.at(37).bar.x, 42 * s, 1e-9);
}

TEST(Geometry, GapsBeforeEveryCAndFButTheFirst) {
    const KeyboardGeometry g = keyboardGeometry(W, H, "");
    const double s = g.step;
    // Bar -> left edge in steps: F at 0; E (bar 12) then F (bar 13) skips one step.
    struct Row {
        int bar;
        double steps;
    };
    const Row rows[] = {{1, 0}, {2, 1}, {7, 6}, {8, 8}, {12, 12}, {13, 14}, {19, 20}, {20, 22}, {25, 28}, {32, 36}};
    for (const auto& r : rows) EXPECT_NEAR(g.at(r.bar).bar.x, r.steps * s, 1e-9) << "bar " << r.bar;
}

TEST(Geometry, RowsLengthsAndLights) {
    const KeyboardGeometry g = keyboardGeometry(W, H, "Desktop");
    for (int i = 1; i <= kBars; ++i) {
        const BarGeometry& b = g.at(i);
        SCOPED_TRACE(i);
        // Bars get shorter to the right, from 305.9 for bar 1 to 158.3 for bar 37.
        EXPECT_NEAR(b.bar.h, 310 - 4.1 * i, 1e-9);
        if (b.isSharp) {
            // Sharps end 6 above the middle of the stage and naturals start at the middle, which
            // keeps the two rows apart.
            EXPECT_NEAR(b.bar.bottom(), H / 2 - 6, 1e-9);
            EXPECT_NEAR(b.refY, H / 2 - 6, 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(b.bar.y, H / 2);
            EXPECT_DOUBLE_EQ(b.refY, H / 2);
        }
        // Light: 4 narrower and shorter, flush top and right; a strip shows left and bottom.
        EXPECT_DOUBLE_EQ(b.light.y, b.bar.y);
        EXPECT_NEAR(b.light.right(), b.bar.right(), 1e-9);
        EXPECT_NEAR(b.light.x - b.bar.x, 4, 1e-9);
        EXPECT_NEAR(b.bar.bottom() - b.light.bottom(), 4, 1e-9);
    }
    EXPECT_NEAR(g.at(37).bar.h, 310 - 151.7, 1e-9);
}

TEST(Geometry, IPadBarsAreTenUnitsShorter) {
    const KeyboardGeometry pad = keyboardGeometry(1200, 900, "iPad");
    const KeyboardGeometry other = keyboardGeometry(1200, 900, "iPhone");
    for (int i = 1; i <= kBars; ++i) EXPECT_NEAR(other.at(i).bar.h - pad.at(i).bar.h, 10, 1e-9);
    EXPECT_NEAR(pad.at(1).bar.h, 300 - 4.1, 1e-9);
}

}  // namespace
}  // namespace hm
