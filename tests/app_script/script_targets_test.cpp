// Where a script's targets lie and what its expect checks see, on a display tree built by hand.
#include <gtest/gtest.h>

#include "app/script.h"
#include "platform/ui/widgets.h"

namespace hm {
namespace {

using Kind = ScriptTarget::Kind;

// Each test builds its own tree, so no state passes between tests. The scene member is a reference
// to a group that the display holds, and members are initialised in the order they are declared,
// so display has to stay above scene.
struct Screen {
    Display display{1200, 800};
    Group& scene = *display.sceneLayer().addGroup();

    // With no group given the text goes into the scene; a test passes the popup's group to put it
    // above the blocker. The returned pointer is borrowed, since the display tree holds the text.
    Text* text(const std::string& s, float x, float y, Group* into = nullptr) {
        return (into ? into : &scene)->addText(s, x, y, TextStyle{});
    }
    // The two zeros fill the x and y slots that a point target uses. For a label or a name the
    // string alone picks the target.
    TargetPoint label(const std::string& s) { return locateTarget(display, {Kind::Label, 0, 0, s}); }
    TargetPoint named(const std::string& s) { return locateTarget(display, {Kind::Name, 0, 0, s}); }
    // A modal popup: a full-screen blocker with its own content above it.
    Group* popup() {
        // The blocker is placed by its centre, so 600, 400 with a size of 1200 x 800 covers the
        // screen from corner to corner. It is half transparent, which leaves the scene visible
        // while touches are stopped. Content added to the returned group later lies above it.
        Group* g = display.popupLayer().addGroup();
        g->addRect(600, 400, 1200, 800, Color{0, 0, 0, 0.5f})->setBlocksTouches(true);
        return g;
    }
};

// The ASSERT leaves only this helper, not the calling test, and keeps the coordinates of a failed
// lookup from being compared. ASSERT macros need a function that returns void.
void expectAt(const TargetPoint& p, float x, float y) {
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_NEAR(p.at.x, x, 0.01);
    EXPECT_NEAR(p.at.y, y, 0.01);
}

// The part may stand anywhere in the error, so a test can give the whole message or just the
// telling piece of it.
void expectError(const TargetPoint& p, const std::string& part) {
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.error.find(part), std::string::npos) << p.error;
}

TEST(ScriptTargets, ALabelIsTheOneVisibleTextShowingExactlyIt) {
    Screen s;
    // The three texts differ by an ending or by case only. "Hold" must find the first without
    // being ambiguous with the other two, and "Hol", the start of two of them, must find nothing.
    s.text("Hold", 300, 100);
    s.text("Hold ON", 500, 100);
    s.text("hold", 700, 100);
    expectAt(s.label("Hold"), 300, 100);
    expectAt(s.label("Hold ON"), 500, 100);
    expectError(s.label("Hol"), "no visible control or text shows \"Hol\"");
}

TEST(ScriptTargets, TwoReachableTextsWithTheLabelAreAmbiguous) {
    Screen s;
    s.text("OK", 300, 100);
    Text* second = s.text("OK", 900, 100);
    // The expected message fixes the order of the points too: the text added last, at 900, is
    // listed before the one at 300.
    expectError(s.label("OK"), "2 visible texts show \"OK\" (at 900 100, 300 100): use a name or a point");
    // Hiding one of the pair leaves a single candidate, so the same label resolves again.
    second->setVisible(false);
    expectAt(s.label("OK"), 300, 100);
}

TEST(ScriptTargets, UnseenTextsDoNotCount) {
    struct Case {
        const char* what;
        // Gets a fresh screen and its one text. A case changes either the text itself or the scene
        // group above it, to show that a parent's state counts as well.
        std::function<void(Screen&, Text*)> hide;
    };
    const Case cases[] = {
        {"hidden", [](Screen&, Text* t) { t->setVisible(false); }},
        {"hidden parent", [](Screen& s, Text*) { s.scene.setVisible(false); }},
        {"transparent", [](Screen&, Text* t) { t->setOpacity(0); }},
        {"transparent parent", [](Screen& s, Text*) { s.scene.setOpacity(0); }},
        {"off the screen", [](Screen&, Text* t) { t->setPosition(1500, 100); }},
        {"clipped away", [](Screen& s, Text* t) {
             // The point 100, 400 is on the 1200 x 800 screen, so only the 200 x 200 clipping
             // group can make the text unseen. insert takes a shared pointer, which the text
             // supplies itself because the test holds a plain one.
             Group* clip = s.scene.addGroup();
             clip->setPosition(0, 0);
             clip->setSize(200, 200);
             clip->setClipsChildren(true);
             clip->insert(t->shared_from_this());
             t->setPosition(100, 400);  // below the clipping box
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        Text* t = s.text("Gone", 300, 100);
        // The label must be found first; otherwise the error below could come from a bad setup and
        // not from the hiding step.
        expectAt(s.label("Gone"), 300, 100);
        c.hide(s, t);
        expectError(s.label("Gone"), "no visible control or text");
        // An empty name makes checkExpect search the visible texts, and an empty result means that
        // the check holds. Here it must report something.
        EXPECT_NE(checkExpect(s.display, "", "Gone"), "");
    }
}

TEST(ScriptTargets, TextsBeneathAModalPopupCannotBeTouchedButTheTopOneCan) {
    Screen s;
    s.text("Close", 300, 100);
    Group* pop = s.popup();
    expectError(s.label("Close"), "\"Close\" is covered, by a popup, an overlay or a scene change");
    EXPECT_EQ(checkExpect(s.display, "", "Close"), "") << "still visible, so expect sees it";
    // Two visible texts now read "Close", yet the label is not ambiguous: the covered one drops
    // out and the popup's is the only one within reach.
    s.text("Close", 600, 500, pop);
    expectAt(s.label("Close"), 600, 500);
}

TEST(ScriptTargets, AButtonsLabelStandsForTheButton) {
    Screen s;
    ButtonOptions o;
    o.name = "play";
    o.x = 400;
    o.y = 300;
    o.width = 120;
    o.height = 60;
    o.label = "Play";
    // The offset moves the label away from the button's centre, to 300 + 12 = 312. Without it the
    // test could not tell whether "Play" gave the button's place or the text's own.
    o.labelYOffset = 12;
    s.scene.add<Button>(o);
    expectAt(s.label("Play"), 400, 300);
    expectAt(s.named("play"), 400, 300);
    expectAt(s.named("play.label"), 400, 312);
}

TEST(ScriptTargets, NamesAndPoints) {
    Screen s;
    s.text("x", 100, 200)->setName("line");
    s.text("y", 100, 300)->setName("hiddenLine");
    s.display.find("hiddenLine")->setVisible(false);
    s.text("z", 1300, 300)->setName("away");
    expectAt(s.named("line"), 100, 200);
    expectError(s.named("nothing"), "no object is named nothing");
    expectError(s.named("hiddenLine"), "hiddenLine is hidden");
    expectError(s.named("away"), "away lies outside the screen");
    // The screen's edges count as inside: 0, 0 and 1200, 800 are accepted, while 1201 and -1 are
    // refused.
    expectAt(locateTarget(s.display, {Kind::Point, 0, 0, {}}), 0, 0);
    expectAt(locateTarget(s.display, {Kind::Point, 1200, 800, {}}), 1200, 800);
    expectError(locateTarget(s.display, {Kind::Point, 1201, 5, {}}), "the point 1201 5 lies outside the screen (1200 x 800)");
    expectError(locateTarget(s.display, {Kind::Point, 5, -1, {}}), "outside the screen");
}

TEST(ScriptTargets, ExpectChecksAnyVisibleTextOrANamedOne) {
    Screen s;
    // The double spaces matter. The text must match character for character, so the single-spaced
    // form in the cases below is not found.
    s.text("C  Major  Chord 1", 600, 80)->setName("coach.chordLine");
    // An empty text can still be checked by name, and then "" is the wording it must show.
    s.text("", 600, 120)->setName("coach.notesLine");
    s.text("HOLD", 1100, 110)->setName("coach.holdIndicator");
    s.display.find("coach.holdIndicator")->setVisible(false);
    ButtonOptions o;
    o.name = "coach.hold";
    o.label = "Hold ON";
    o.x = 900;
    o.y = 30;
    s.scene.add<Button>(o);
    // A plain rectangle has a name but nothing to read, which needs a different error from that of
    // a missing name.
    s.scene.addRect(10, 10, 5, 5)->setName("dot");

    struct Case {
        const char* name;
        const char* text;
        const char* wrong;  // "" when the check holds
    };
    const Case cases[] = {
        {"", "C  Major  Chord 1", ""},
        {"", "Hold ON", ""},
        {"", "C Major Chord 1", "no visible text shows \"C Major Chord 1\""},
        {"", "HOLD", "no visible text shows \"HOLD\""},
        {"coach.chordLine", "C  Major  Chord 1", ""},
        {"coach.chordLine", "C  Minor  Chord 1", "coach.chordLine shows \"C  Major  Chord 1\""},
        {"coach.notesLine", "", ""},
        {"coach.hold", "Hold ON", ""},
        {"coach.hold", "Hold", "coach.hold shows \"Hold ON\""},
        {"coach.holdIndicator", "HOLD", "coach.holdIndicator shows \"HOLD\" but is hidden"},
        {"coach.missing", "x", "no object is named coach.missing"},
        {"dot", "x", "dot is not a text or a control with a label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.text);
        // The whole message is compared here, not a part of it, so any change to the wording of
        // checkExpect has to be made in the table as well.
        EXPECT_EQ(checkExpect(s.display, c.name, c.text), c.wrong);
    }
}

}  // namespace
}  // namespace hm
