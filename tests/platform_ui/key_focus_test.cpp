// The key focus across controls: keys and text reach the focused control first, a press
// elsewhere takes the focus away, an alert holds it while it shows and gives it back.
#include <functional>

#include "platform/ui/controls/alert.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/text_field.h"
#include "platform_ui/controls_world.h"

namespace hm {
namespace {

using KeyFocusTest = ControlsTest;

TEST_F(KeyFocusTest, KeysReachTheFocusedControlBeforeTheScreen) {
    std::vector<std::string> screen;
    display().addKeyListener([&](const KeyEvent& e) {
        if (e.down) screen.push_back(e.key);
        return true;
    });
    SliderOptions so;
    so.name = "s";
    so.x = 400;
    so.y = 300;
    so.value = 10;
    auto* s = view().add<Slider>(so);
    h().pressKey("Right");
    EXPECT_EQ(s->value(), 10);
    EXPECT_EQ(screen, (std::vector<std::string>{"Right"}));
    h().tap(s->pointOf(10).x, s->pointOf(10).y);  // a press takes the focus
    h().pressKey("Right");
    EXPECT_EQ(s->value(), 11);
    h().pressKey("F5");  // one it does not use goes on
    EXPECT_EQ(screen, (std::vector<std::string>{"Right", "F5"}));
    h().tap(1000, 700);  // a press elsewhere takes the focus away
    EXPECT_EQ(display().keyFocus(), nullptr);
    h().pressKey("Right");
    EXPECT_EQ(s->value(), 11);
    // Hidden or removed, it gets nothing.
    s->focus();
    s->setVisible(false);
    h().pressKey("Right");
    EXPECT_EQ(s->value(), 11);
}

TEST_F(KeyFocusTest, AnAlertHoldsTheFocusWhileItShowsAndGivesItBack) {
    TextFieldOptions fo;
    fo.name = "f";
    fo.x = 640;
    fo.y = 200;
    auto* f = view().add<TextField>(fo);
    ASSERT_TRUE(f->focus());
    std::vector<int> results;
    AlertOptions ao;
    ao.title = "Done";
    ao.onResult = [&](int i) { results.push_back(i); };
    Alert::show(display(), ao);
    h().typeText("x");
    EXPECT_EQ(f->text(), "") << "nothing typed reaches the field beneath";
    h().pressKey("Return");  // a lone button
    h().step();
    EXPECT_EQ(results, (std::vector<int>{1}));
    EXPECT_TRUE(f->hasKeyFocus()) << "the focus is back";
    h().typeText("y");
    EXPECT_EQ(f->text(), "y");

    ao.buttons = {"YES", "NO"};
    Alert::show(display(), ao);
    h().pressKey("Return");  // two buttons: Return presses the first, YES
    h().step();
    EXPECT_EQ(results, (std::vector<int>{1, 1}));
    EXPECT_EQ(currentAlert(display()), nullptr);
    Alert::show(display(), ao);
    h().pressKey("Escape");
    h().step();
    EXPECT_EQ(results, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(currentAlert(display()), nullptr);
}

// The key that answered an alert does that alone: pressed again at once, or held so that it
// repeats, it does not go on to the screen's Back (which would leave the screen). Pressed
// again a moment later, it is the screen's key again.
TEST_F(KeyFocusTest, TheKeyThatAnswersAnAlertReachesNothingElseForAMoment) {
    int backs = 0;
    display().addKeyListener([&](const KeyEvent& e) {
        if (e.down && (keyIs(e, "Escape") || keyIs(e, "Return"))) ++backs;
        return true;
    });
    struct Case {
        const char* what;
        const char* key;
        std::function<void()> again;
        int result;
    };
    const Case cases[] = {
        {"Escape twice", "Escape", [&] { h().pressKey("Escape"); }, 0},
        {"Escape held", "Escape",
         [&] {
             h().keyDown("Escape", 0, true);
             h().step(2);
             h().keyDown("Escape", 0, true);
             h().keyUp("Escape");
         },
         0},
        {"Return twice", "Return", [&] { h().pressKey("Return"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backs = 0;
        std::vector<int> results;
        AlertOptions ao;
        ao.title = "Sure?";
        ao.buttons = {"OK", "Cancel"};
        ao.onResult = [&](int i) { results.push_back(i); };
        Alert::show(display(), ao);
        h().step(2);
        h().pressKey(c.key);
        c.again();
        h().step(2);
        EXPECT_EQ(results, std::vector<int>{c.result});
        EXPECT_EQ(backs, 0) << "nothing beneath saw the key";
        h().stepMs(Alert::kKeyGuardMs + 50);
        h().pressKey(c.key);
        EXPECT_EQ(backs, 1) << "later, the key is the screen's again";
    }
}

TEST_F(KeyFocusTest, WithoutASystemClipboardTheDisplayKeepsItsOwn) {
    Display d(800, 600);
    EXPECT_EQ(d.clipboardText(), "");
    d.setClipboardText("kept");
    EXPECT_EQ(d.clipboardText(), "kept");
    // The harness's display is connected to the harness's clipboard.
    display().setClipboardText("shared");
    EXPECT_EQ(h().clipboard(), "shared");
}

}  // namespace
}  // namespace hm
