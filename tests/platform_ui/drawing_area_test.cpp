#include <gtest/gtest.h>

#include "platform/ui/drawing_area.h"
#include "state/myapp.h"

namespace hm {
namespace {

TEST(DrawingArea, FollowsTheScreensAspectRatio) {
    struct Case {
        int w, h, expectW, expectH;
    };
    const Case cases[] = {
        {1920, 1080, 1423, 800},  // r > 1.5: ceil(800 r)
        {2048, 1536, 1200, 900},  // r < 1.5: ceil(1200 / r)
        {960, 640, 1200, 800},    // r = 1.5 exactly
        {1080, 1920, 1423, 800},  // portrait input: still laid out in landscape
        {1536, 2048, 1200, 900},
        {640, 960, 1200, 800},
        {1280, 800, 1280, 800},   // 1.6
        {1024, 768, 1200, 900},
        // Narrower than 3:2 where 1200 / r is not whole: the height rounds up.
        {1024, 800, 1200, 938},   // 937.5
        {1152, 870, 1200, 907},   // 906.25
        {1366, 1024, 1200, 900},  // 899.56
        {1280, 1024, 1200, 960},  // 5:4, exact
        {1199, 800, 1200, 801},   // a hair narrower than 3:2: 800.67 rounds up
    };
    for (const Case& c : cases) {
        LogicalSize s = drawingArea(c.w, c.h);
        EXPECT_EQ(s.width, c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.expectH) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace hm
