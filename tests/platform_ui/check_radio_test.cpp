// Check boxes and radio buttons from the two-frame sheet.
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/radio_button.h"
#include "platform_ui/controls_world.h"

namespace hm {
namespace {

using SwitchTest = ControlsTest;

// Builds options that serve both check boxes and radio buttons. The callback copies the name but
// keeps only the pointer to the log, so the log must outlive the switch. A change is written as
// the name and the new state, such as "mute:on".
SwitchOptions at(const std::string& name, float x, float y, bool on, std::vector<std::string>* log) {
    SwitchOptions o;
    o.name = name;
    o.x = x;
    o.y = y;
    o.on = on;
    o.onChange = [log, name](SheetSwitch&, bool now) { log->push_back(name + (now ? ":on" : ":off")); };
    return o;
}

TEST_F(SwitchTest, ACheckBoxFlipsOnReleaseOnly) {
    auto* c = view().add<CheckBox>(at("mute", 300, 300, false, &log));
    auto* sheet = dynamic_cast<Image*>(h().find("mute.sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->file(), "images/checkSheet.png");
    EXPECT_EQ(sheet->frameCount(), 2);
    EXPECT_EQ(c->frame(), SheetSwitch::kOff);
    h().touch(300, 300, TouchPhase::Began);
    h().step();
    EXPECT_FALSE(c->isOn()) << "nothing before the lift";
    h().touch(300, 300, TouchPhase::Ended);
    h().step();
    EXPECT_TRUE(c->isOn());
    EXPECT_EQ(c->frame(), SheetSwitch::kOn);
    h().drag({{300, 300}, {500, 300}});  // lifted off it
    EXPECT_TRUE(c->isOn());
    h().tap(300, 300);
    EXPECT_FALSE(c->isOn());
    // Two completed taps give two entries; the drag that was lifted elsewhere left none.
    EXPECT_EQ(log, (std::vector<std::string>{"mute:on", "mute:off"}));
    c->setOn(true);
    EXPECT_EQ(c->frame(), SheetSwitch::kOn);
    EXPECT_EQ(log.size(), 2u) << "setOn is quiet";
}

TEST_F(SwitchTest, RadioButtonsOfOneGroupAreExclusive) {
    // No set is named in the options: the buttons are exclusive because they share this parent
    // group.
    Group* modes = view().addGroup();
    auto* factory = modes->add<RadioButton>(at("factory", 300, 300, true, &log));
    auto* user = modes->add<RadioButton>(at("user", 400, 300, false, &log));
    Group* other = view().addGroup();
    auto* lone = other->add<RadioButton>(at("lone", 600, 300, true, &log));
    h().tap(400, 300);
    EXPECT_TRUE(user->isOn());
    EXPECT_FALSE(factory->isOn());
    EXPECT_EQ(factory->frame(), SheetSwitch::kOff);
    EXPECT_TRUE(lone->isOn()) << "another group is another set";
    h().tap(400, 300);  // already on
    // Only the tapped button reports. Neither factory being switched off by its neighbour nor the
    // second tap on user adds an entry.
    EXPECT_EQ(log, (std::vector<std::string>{"user:on"}));
    // Setting a radio button from code also turns its neighbour off, but without any report, so
    // the log keeps its single entry.
    factory->setOn(true);
    EXPECT_FALSE(user->isOn());
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SwitchTest, SpaceActsOnAFocusedSwitch) {
    auto* c = view().add<CheckBox>(at("mute", 300, 300, false, &log));
    c->setFocusable(true);
    // Stops the test here if the focus is refused, since the Space key below is meant for the
    // focused switch.
    ASSERT_TRUE(c->focus());
    h().pressKey("Space");
    EXPECT_TRUE(c->isOn());
    c->setEnabled(false);
    h().pressKey("Space");
    h().tap(300, 300);
    EXPECT_TRUE(c->isOn()) << "a disabled switch does nothing";
}

}  // namespace
}  // namespace hm
