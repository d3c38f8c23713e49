/*
 * Drives FrameLoop by hand on a VirtualClock, so timer results are exact numbers and no test
 * sleeps. Steps, timers, listeners and posted work write to local vectors or counters, and the
 * assertions compare these after runFrame or run returns. One test posts from a second thread, and
 * the last one reads the real SteadyClock.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <string>
#include <vector>

#include "platform/ui/frame_loop.h"

namespace hm {
namespace {

TEST(FrameLoop, StepsRunInOrderEveryFrame) {
    VirtualClock clock;
    FrameLoop loop(clock);
    std::vector<std::string> order;
    loop.setEventStep([&] { order.push_back("events"); });
    // A delay of 0 is already due in the first frame, so the timer fires without the clock being
    // moved.
    loop.performWithDelay(0, [&] { order.push_back("timer"); });
    loop.setAnimationStep([&](double) { order.push_back("animate"); });
    loop.addFrameListener([&](double) { order.push_back("listener"); });
    loop.setDrawStep([&] { order.push_back("draw"); });
    loop.runFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"events", "timer", "animate", "listener", "draw"}));
    EXPECT_EQ(loop.frameCount(), 1u);
}

TEST(FrameLoop, TimersFireWhenDueAndRepeat) {
    VirtualClock clock;
    FrameLoop loop(clock);
    std::vector<double> once, thrice;
    loop.performWithDelay(100, [&] { once.push_back(clock.nowMs()); });
    loop.performWithDelay(50, [&] { thrice.push_back(clock.nowMs()); }, 3);
    int cancelled = 0;
    auto id = loop.performWithDelay(20, [&] { ++cancelled; });
    loop.cancelTimer(id);
    // The frames run at 0, 10 ... 290 ms. The clock lands exactly on 50, 100 and 150, so the
    // recorded times equal the due times, and the repeat count of 3 ends the second timer long
    // before the loop does.
    for (int i = 0; i < 30; ++i) {
        loop.runFrame();
        clock.advance(10);
    }
    EXPECT_EQ(once, (std::vector<double>{100}));
    EXPECT_EQ(thrice, (std::vector<double>{50, 100, 150}));
    EXPECT_EQ(cancelled, 0);
}

TEST(FrameLoop, ListenersAddedOrRemovedDuringAFrame) {
    VirtualClock clock;
    FrameLoop loop(clock);
    int a = 0, b = 0;
    // Declared before the lambda that captures it by reference: the id is known only once
    // addFrameListener has returned.
    FrameLoop::ListenerId ida = 0;
    ida = loop.addFrameListener([&](double) {
        ++a;
        if (a == 2) {
            loop.removeFrameListener(ida);  // removes itself
            loop.addFrameListener([&](double) { ++b; });
        }
    });
    loop.runFrame();
    loop.runFrame();
    EXPECT_EQ(b, 0);  // added during frame 2: first runs on frame 3
    loop.runFrame();
    loop.runFrame();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(loop.frameListenerCount(), 1u);
}

TEST(FrameLoop, RunStopsAfterTheFrameLimitAndPacesOnTheClock) {
    VirtualClock clock;
    FrameLoop loop(clock);
    double waited = 0;
    // The wait callback gets an absolute deadline, and setting the clock to it stands in for
    // sleeping. Sixty waits of about 16.67 ms add up to 1000.
    loop.run(60, [&](double deadline) {
        waited += deadline - clock.nowMs();
        clock.set(deadline);
    });
    EXPECT_EQ(loop.frameCount(), 60u);
    EXPECT_NEAR(waited, 1000, 1e-6);
}

TEST(FrameLoop, WorkPostedFromAnotherThreadRunsOnTheLoopInOrder) {
    VirtualClock clock;
    FrameLoop loop(clock);
    int wakes = 0;
    loop.setWakeUp([&] { ++wakes; });
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i) loop.post([&ran, i] { ran.push_back(i); });
    });
    // The join orders the worker's writes before the reads below.
    worker.join();
    EXPECT_TRUE(ran.empty()) << "posted work waits for the UI thread";
    EXPECT_EQ(wakes, 3);
    loop.runFrame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // A second frame adds nothing, so the first one emptied the queue.
    loop.runFrame();
    EXPECT_EQ(ran.size(), 3u);
}

TEST(FrameLoop, QuitEndsRun) {
    VirtualClock clock;
    FrameLoop loop(clock);
    loop.addFrameListener([&](double) {
        // The count goes up after the listeners have run: it still reads 4 during the fifth frame,
        // which is completed after quit, hence 5 at the end.
        if (loop.frameCount() == 4) loop.quit();
    });
    loop.run(-1, [&](double ms) { clock.advance(ms); });
    EXPECT_EQ(loop.frameCount(), 5u);
}

TEST(SteadyClock, IsMonotonic) {
    SteadyClock c;
    double a = c.nowMs(), b = c.nowMs();
    EXPECT_GE(b, a);
    EXPECT_GE(a, 0);
}

}  // namespace
}  // namespace hm
