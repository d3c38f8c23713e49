// Buttons built from a style, toggle buttons (switch pairs), the enabled flag, and the
// styles the application builds from myapp's look.
#include "looks/button_styles.h"
#include "state/myapp.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/scroll_view.h"
#include "platform/ui/controls/toggle_button.h"
#include "platform_ui/controls_world.h"

namespace hm {
namespace {

using ButtonTest = ControlsTest;

// Splits one press into Began and Ended, with a step after each, so that the pressed face and
// label colour can be checked while the finger is still down. The release callback must have run
// once by the end, and the default face and colour must be back.
TEST_F(ButtonTest, AStyledButtonIsOneLineAndShowsItsPressedFace) {
    const ButtonStyles st = buttonStyles(h().myapp());
    int releases = 0;
    auto* b = view().add<Button>(st.black, "b", "Hold", 300, 200, 110, 52, [&](Button&) { ++releases; });
    EXPECT_EQ(b->options().defaultFile, "widget_ios/button/blackLarge/default.png");
    EXPECT_EQ(b->options().overFile, "widget_ios/button/blackLarge/over.png");
    EXPECT_FLOAT_EQ(b->width(), 110);
    EXPECT_EQ(h().textOf("b.label"), "Hold");

    h().touch(300, 200, TouchPhase::Began);
    h().step();
    EXPECT_TRUE(h().isVisible("b.over"));
    EXPECT_FALSE(h().isVisible("b.default"));
    EXPECT_EQ(*h().colorOf("b.label"), h().myapp().labelColorPressed);
    h().touch(300, 200, TouchPhase::Ended);
    h().step();
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(h().isVisible("b.default"));
    EXPECT_EQ(*h().colorOf("b.label"), h().myapp().labelColorNormal);
}

// Builds the styles from a separate AppState rather than the running application's. The label
// colour is changed before buttonStyles is called, so the redTopic check shows that the value is
// taken from the state passed in. The red default image serves three styles: as the normal face of
// red and as the pressed face of back and blackRed.
TEST_F(ButtonTest, TheStylesFollowTheLook) {
    AppState app;
    app.labelColor2Normal = Color{0.1f, 0.2f, 0.3f, 1};
    const ButtonStyles st = buttonStyles(app);
    EXPECT_EQ(st.back.overFile, app.defButtonRedFileName) << "Back turns red while pressed";
    EXPECT_EQ(st.back.labelOver, (Color{1, 1, 1, 1}));
    EXPECT_EQ(st.red.defaultFile, app.defButtonRedFileName);
    EXPECT_EQ(st.red.overFile, app.overButtonRedFileName);
    EXPECT_EQ(st.redTopic.labelDefault, app.labelColor2Normal);
    EXPECT_FLOAT_EQ(st.redTopic.fontSize, 28);
    EXPECT_EQ(st.blackRed.overFile, app.defButtonRedFileName);
    EXPECT_EQ(st.green.defaultFile, app.defPlayBtn);
    EXPECT_FLOAT_EQ(st.black.fontSize, 24);
}

// A disabled button must still stop the touch, not let it fall through to what lies under it. The
// same tap is repeated after enabling, which shows that the first one was aimed at the button and
// was ignored only because of the flag.
TEST_F(ButtonTest, ADisabledButtonSwallowsItsTouchesAndDoesNothing) {
    int releases = 0, beneath = 0;
    auto* under = view().addRect(300, 200, 400, 200, Color{0, 0, 0, 1});
    // The comma expression counts the touch and then returns true, so one that got through would
    // show in beneath.
    under->setTouchHandler([&](DisplayObject&, const TouchEvent&) { return ++beneath, true; });
    ButtonStyle plain;
    auto* b = view().add<Button>(plain, "b", "Go", 300, 200, 120, 50, [&](Button&) { ++releases; });
    b->setEnabled(false);
    h().tap(300, 200);
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(beneath, 0);
    EXPECT_FALSE(b->pressed());
    b->setEnabled(true);
    h().tap(300, 200);
    EXPECT_EQ(releases, 1);
}

// The count traces the rule: Space without focus adds nothing, the tap gives the focus and makes
// 1, Space makes 2, Return makes 3, and the repeated Return key-down leaves it at 3.
TEST_F(ButtonTest, AFocusedButtonActsOnSpaceAndReturnButNotOnRepeats) {
    int releases = 0;
    ButtonStyle plain;
    auto* b = view().add<Button>(plain, "b", "Go", 300, 200, 120, 50, [&](Button&) { ++releases; });
    h().pressKey("Space");
    EXPECT_EQ(releases, 0) << "buttons do not take the focus by themselves";
    b->setFocusable(true);
    h().tap(300, 200);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(b->hasKeyFocus());
    h().pressKey("Space");
    h().pressKey("Return");
    h().keyDown("Return", 0, true);
    EXPECT_EQ(releases, 3);
}

// The pair starts on with the default image as its face. Each completed tap flips the state,
// exchanges defaultFile and overFile, and reports the new state, so two taps report false and then
// true.
TEST_F(ButtonTest, ASwitchPairSwapsItsFacesAtEachRelease) {
    const LookState& look = h().myapp();
    std::vector<bool> toggles;
    auto* t = view().add<ToggleButton>("metro", look.defMetroBtnIcon, look.overMetroBtnIcon, 500, 300, 52, 52, true,
                                       [&](ToggleButton&, bool on) { toggles.push_back(on); });
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(t->options().defaultFile, look.defMetroBtnIcon);
    EXPECT_EQ(t->options().overFile, look.overMetroBtnIcon);
    h().tap(500, 300);
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(t->options().defaultFile, look.overMetroBtnIcon) << "off shows the other image";
    EXPECT_EQ(t->options().overFile, look.defMetroBtnIcon);
    // The pointer is kept and read again after setOn, so this also relies on the toggle changing
    // the file of the same Image object rather than building a new one.
    auto* face = dynamic_cast<Image*>(h().find("metro.default"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->file(), look.overMetroBtnIcon);
    h().tap(500, 300);
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(toggles, (std::vector<bool>{false, true}));

    // Set from the stored state: no report.
    t->setOn(false);
    // Still the two reports from the taps, although setOn(false) has turned the toggle off and
    // changed its face.
    EXPECT_EQ(toggles.size(), 2u);
    EXPECT_EQ(face->file(), look.overMetroBtnIcon);
    // A press that slides off before the lift changes nothing.
    h().drag({{500, 300}, {700, 300}});
    // The toggle was already off, so a flip caused by this drag would show as on. The drag ends
    // 200 units from the centre of a button 52 wide.
    EXPECT_FALSE(t->isOn());
}

// Starts off, so the first checks read the off label and fill; one tap must change both together.
// The two fills differ in their red and green parts, so a mix-up cannot pass.
TEST_F(ButtonTest, AToggleWithLabelsAndFillsShowsItsState) {
    ToggleOptions o;
    o.name = "mallets";
    o.x = 400;
    o.y = 200;
    o.width = 150;
    o.height = 52;
    o.onLabel = "Mallets ON";
    o.offLabel = "Mallets OFF";
    o.onStyle.fillDefault = Color{0, 0.5f, 0, 1};
    o.offStyle.fillDefault = Color{0.5f, 0, 0, 1};
    o.on = false;
    view().add<ToggleButton>(o);
    EXPECT_EQ(h().textOf("mallets.label"), "Mallets OFF");
    EXPECT_EQ(*h().colorOf("mallets.shape"), (Color{0.5f, 0, 0, 1}));
    h().tap(400, 200);
    EXPECT_EQ(h().textOf("mallets.label"), "Mallets ON");
    EXPECT_EQ(*h().colorOf("mallets.shape"), (Color{0, 0.5f, 0, 1}));
}

// The button and the scroll view compete for one touch: a tap or a sideways drag belongs to the
// button, while a vertical drag is taken over by the scroll view. The button then sees its press
// cancelled and must not call onRelease.
TEST_F(ButtonTest, AVerticalDragFromAButtonInAScrollViewScrollsInsteadOfPressing) {
    ScrollViewOptions so;
    so.name = "sv";
    so.left = 100;
    so.top = 100;
    so.width = 600;
    so.height = 400;
    // 2000 of content in a view 400 high leaves ample room for the drag of 100 below.
    so.scrollHeight = 2000;
    auto* sv = view().add<ScrollView>(so);
    int releases = 0;
    std::vector<std::string> phases;
    ButtonOptions bo;
    bo.name = "inner";
    bo.x = 300;
    bo.y = 100;
    bo.width = 200;
    bo.height = 60;
    bo.onRelease = [&](Button&) { ++releases; };
    bo.onEvent = [&](Button&, const ButtonEvent& e) { phases.push_back(phaseName(e.phase)); };
    sv->content().add<Button>(bo);  // on the stage at (400, 200)

    h().tap(400, 200);
    EXPECT_EQ(releases, 1) << "a tap inside a scroll view still presses";
    // Forgets the tap's phases, so that front and back describe the drag alone.
    phases.clear();
    // The drag starts at y 220, inside the button, which covers 170 to 230 on the stage. Moving up
    // by 100 should scroll by about as much, with 10 allowed either way.
    slowDrag({400, 220}, {400, 120});
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(phases.front(), "began");
    EXPECT_EQ(phases.back(), "cancelled");
    EXPECT_NEAR(sv->scrollY(), 100, 10);
    // Sideways drags stay the button's own.
    phases.clear();
    // The scrolling has moved the button, so its height on the stage is looked up again. The drag
    // runs from x 350 to 440, within the button's 300 to 500, and so ends as a normal lift.
    float y = centre("inner").y;
    h().drag({{350, y}, {380, y}, {410, y}, {440, y}});
    EXPECT_EQ(phases.back(), "ended");
}

}  // namespace
}  // namespace hm
