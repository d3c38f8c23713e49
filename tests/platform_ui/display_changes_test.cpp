// The change numbers a renderer skips unchanged frames by: every change that alters what is
// drawn moves the stage's number, a setter that changes nothing does not, and a group's own
// number moves only for changes at or below it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/display.h"
#include "platform/ui/widgets.h"

namespace hm {
namespace {

// One of each kind on a stage, with a group holding two of them.
struct World {
    // The pointers below lead into this display's tree. Rows that remove or clear children may
    // leave some of them stale, so after a change the tests read only the display and the
    // untouched sibling group.
    Display d;
    Group* group;
    Rect* rect;
    RoundedRect* rounded;
    Line* line;
    Text* text;
    Image* image;
    Group* other;  // a sibling group, to check numbers do not leak sideways
    World() {
        group = d.sceneLayer().addGroup();
        rect = group->addRect(10, 10, 20, 20, Color{1, 0, 0, 1});
        // Added after the rectangle, which puts the text on top and the rectangle at the bottom.
        // The front and back changes rely on this order.
        text = group->addText("A", 50, 50, TextStyle{});
        rounded = d.sceneLayer().addRoundedRect(100, 100, 40, 40, 6);
        line = d.sceneLayer().addLine({{0, 0}, {10, 10}});
        image = d.sceneLayer().addImage("images/none.png", 200, 200, 30, 30);
        other = d.sceneLayer().addGroup();
        other->addRect(0, 0, 5, 5);
    }
};

struct Change {
    const char* what;
    std::function<void(World&)> fn;
};

// Each row must set a value that differs from the one World starts with, as in a position of 10
// going to 11 or a corner radius of 6 going to 9, because a setter that changes nothing leaves the
// number alone. No row may touch the group called other, whose number is expected to stand still.
const Change kChanges[] = {
    {"position", [](World& w) { w.rect->setPosition(11, 10); }},
    {"x", [](World& w) { w.rect->setX(12); }},
    {"y", [](World& w) { w.rect->setY(12); }},
    {"size", [](World& w) { w.rect->setSize(21, 20); }},
    {"anchor", [](World& w) { w.rect->setAnchor(0, 0); }},
    {"rotation", [](World& w) { w.rect->setRotation(15); }},
    {"scale", [](World& w) { w.rect->setScale(2, 1); }},
    {"opacity", [](World& w) { w.rect->setOpacity(0.5f); }},
    {"visibility", [](World& w) { w.rect->setVisible(false); }},
    {"fill", [](World& w) { w.rect->setFill(Color{0, 1, 0, 1}); }},
    {"stroke", [](World& w) { w.rect->setStroke(Color{0, 0, 1, 1}, 2); }},
    {"corner radius", [](World& w) { w.rounded->setCornerRadius(9); }},
    {"line points", [](World& w) { w.line->setPoints({{0, 0}, {20, 5}}); }},
    {"line point added", [](World& w) { w.line->append({30, 30}); }},
    {"line colour", [](World& w) { w.line->setColor(Color{0, 0, 0, 1}); }},
    {"line width", [](World& w) { w.line->setLineWidth(3); }},
    {"text", [](World& w) { w.text->setText("B"); }},
    {"text colour", [](World& w) { w.text->setColor(Color{0, 1, 1, 1}); }},
    {"font size", [](World& w) { w.text->setFontSize(30); }},
    {"text style", [](World& w) { w.text->setStyle(TextStyle{"systemBold", 12}); }},
    {"wrap width", [](World& w) { w.text->setSize(300, 0); }},
    {"image file", [](World& w) { w.image->setFile("images/other.png"); }},
    {"image sheet", [](World& w) { w.image->setSheet(4, 2); }},
    {"child added", [](World& w) { w.group->addRect(0, 0, 1, 1); }},
    {"child removed", [](World& w) { w.group->remove(w.rect); }},
    {"children cleared", [](World& w) { w.group->clear(); }},
    {"child to front", [](World& w) { w.group->toFront(w.rect); }},
    {"child to back", [](World& w) { w.group->toBack(w.text); }},
    {"clipping", [](World& w) { w.group->setClipsChildren(true); }},
};

TEST(DisplayChanges, EveryDrawnChangeMovesTheStagesNumber) {
    for (const Change& c : kChanges) {
        World w;
        // Both numbers are read after the World is built, since building it moves them too.
        const uint64_t stage = w.d.changeNumber(), other = w.other->changeNumber();
        c.fn(w);
        EXPECT_GT(w.d.changeNumber(), stage) << c.what;
        EXPECT_EQ(w.other->changeNumber(), other) << c.what << " reached a sibling group";
    }
}

TEST(DisplayChanges, AChangeBelowAGroupMovesTheGroupsNumber) {
    World w;
    const uint64_t before = w.group->changeNumber();
    w.text->setText("changed");
    EXPECT_GT(w.group->changeNumber(), before);
    // The group and the stage end on the same number, so a change passes one new value up through
    // its parents; they do not each keep a count of their own.
    EXPECT_EQ(w.group->changeNumber(), w.d.changeNumber());
}

TEST(DisplayChanges, SettingWhatIsAlreadyThereChangesNothing) {
    World w;
    // This is a real change, so it comes before the number is read; the same sheet and frame set
    // again below must then count for nothing.
    w.image->setSheet(3, 2);
    const uint64_t before = w.d.changeNumber();
    // The values from here on repeat those in World's constructor or an object's defaults, so they
    // have to be kept in step with it.
    w.rect->setPosition(10, 10);
    w.rect->setX(10);
    w.rect->setSize(20, 20);
    w.rect->setOpacity(1);
    w.rect->setVisible(true);
    w.rect->setRotation(0);
    w.rect->setFill(Color{1, 0, 0, 1});
    w.rounded->setCornerRadius(6);
    w.text->setText("A");
    w.text->setColor(TextStyle{}.color);
    w.text->setFontSize(TextStyle{}.size);
    w.image->setFile("images/none.png");
    w.image->setSheet(3, 2);
    w.image->setFrame(2);
    w.group->toFront(w.text);  // already on top
    w.group->toBack(w.rect);   // already at the bottom
    EXPECT_EQ(w.d.changeNumber(), before);
}

TEST(DisplayChanges, AnObjectBuiltOffTheStageCountsWhenItArrives) {
    World w;
    auto loose = std::make_shared<Group>();
    loose->addRect(0, 0, 10, 10);
    const uint64_t before = w.d.changeNumber();
    loose->setPosition(5, 5);
    // With no parent yet, the moved group has no stage to tell, and the display's number stays
    // put.
    EXPECT_EQ(w.d.changeNumber(), before);
    // The insertion itself is the change that counts, whatever was done to the group beforehand.
    w.d.popupLayer().insert(loose);
    EXPECT_GT(w.d.changeNumber(), before);
}

TEST(DisplayChanges, NoTwoObjectsShareANumber) {
    Group a, b;
    // Neither group is on a display, yet their numbers differ. If every object counted from the
    // same start, swapping one for another could look like no change at all.
    EXPECT_NE(a.changeNumber(), b.changeNumber());
}

TEST(DisplayChanges, AFadeAnimatesEachUpdateUntilItEnds) {
    World w;
    w.rect->fadeTo(0, 100);
    double now = 0;
    int animated = 0;
    uint64_t last = w.d.changeNumber();
    for (int i = 0; i < 20; ++i) {
        // Each pass moves the clock on by a sixtieth of a second, about 16.7 ms, so twenty passes
        // cover some 333 ms and the 100 ms fade ends well inside the loop.
        w.d.update(now += 1000.0 / 60);
        if (w.d.animating()) {
            ++animated;
            EXPECT_TRUE(i == 0 || w.d.changeNumber() > last) << "frame " << i;  // the first has not moved yet
        }
        last = w.d.changeNumber();
    }
    EXPECT_EQ(w.rect->opacity(), 0);
    // 100 ms at 60 frames a second: the frame that starts it, six of motion, then rest.
    EXPECT_GE(animated, 6);
    // The expected count is seven, one starting frame and six of motion; the bounds leave one
    // frame either way.
    EXPECT_LE(animated, 8);
    // Once the fade has ended, a further update must leave the number alone, or an idle screen
    // would be drawn again each frame.
    const uint64_t still = w.d.changeNumber();
    w.d.update(now += 1000.0 / 60);
    EXPECT_FALSE(w.d.animating());
    EXPECT_EQ(w.d.changeNumber(), still);
}

TEST(DisplayChanges, ACoastingWheelAnimatesUntilItRests) {
    Display d;
    PickerOptions o;
    o.labels = {"a", "b", "c", "d", "e", "f"};
    auto* wheel = d.sceneLayer().add<PickerWheel>(o);
    wheel->setSelectedIndex(5, /*animate=*/true);
    double now = 0;
    int frames = 0;
    // The update runs before animating() is asked, so the wheel has had a chance to start. The
    // counter rises only while it is still moving, and the limit of 600, ten seconds of frames,
    // ends the loop if it never rests.
    do {
        d.update(now += 1000.0 / 60);
    } while (d.animating() && ++frames < 600);
    EXPECT_LT(frames, 600);
    // More than one moving frame shows that the wheel travelled to its row and did not jump there.
    EXPECT_GT(frames, 1);
    EXPECT_EQ(wheel->selectedIndex(), 5);
    d.update(now += 1000.0 / 60);
    EXPECT_FALSE(d.animating());
}

}  // namespace
}  // namespace hm
