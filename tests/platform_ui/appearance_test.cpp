// The fingerprint of what a display draws: every change that shows changes it, and what does
// not show (a hidden object, a transparent one, a tree built again the same) leaves it as is.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/appearance.h"
#include "platform/ui/display.h"

namespace hm {
namespace {

// Takes a display's appearance fingerprint before and after a single change and compares the two.
// Tree builds the scene: several kinds of object under one group, with a hidden group beside it,
// and plain pointers that let a test reach each object. The tests run tables of named changes,
// each on a Tree of its own, so no row sees what another row did. The first table must alter the
// print and the second must leave it as it was.
struct Tree {
    Display d{1200, 800};
    Group* g;
    Rect* rect;
    RoundedRect* round;
    Text* text;
    Image* image;
    Line* line;
    PixelImage* pixels;
    Group* hidden;
    Tree() {
        g = d.sceneLayer().addGroup();
        rect = g->addRect(10, 10, 50, 20, Color{1, 0, 0, 1});
        round = g->addRoundedRect(100, 100, 40, 40, 8, Color{0, 1, 0, 1});
        text = g->addText("C  Major  Chord 1", 300, 80, TextStyle{});
        image = g->addImage("images/keyGold.png", 400, 400, 30, 300);
        line = g->addLine({{0, 0}, {10, 10}}, Color{1, 1, 1, 1}, 2);
        pixels = g->add<PixelImage>(160, 100);
        hidden = g->addGroup();
        hidden->setVisible(false);
        // Gives the hidden group something to draw, so that showing the group has a visible effect
        // and recolouring its child has none.
        hidden->addRect(5, 5, 5, 5);
    }
    uint64_t print() { return appearanceFingerprint(d); }
};

TEST(Appearance, EveryChangeThatShowsChangesTheFingerprint) {
    // Many rows take a small step, such as x from 10 to 11 or a scale from 1 to 1.01, so the print
    // has to notice slight differences. The rows for cornerRadius and points[1].x write the fields
    // directly, with no setter called, so the print must read the values as they stand.
    const std::pair<const char*, std::function<void(Tree&)>> changes[] = {
        {"moved", [](Tree& t) { t.rect->setX(11); }},
        {"turned", [](Tree& t) { t.image->setRotation(3); }},
        {"scaled", [](Tree& t) { t.g->setScale(1.01f, 1); }},
        {"resized", [](Tree& t) { t.round->setSize(41, 40); }},
        {"faded", [](Tree& t) { t.text->setOpacity(0.5f); }},
        {"hidden", [](Tree& t) { t.rect->setVisible(false); }},
        {"shown", [](Tree& t) { t.hidden->setVisible(true); }},
        {"filled", [](Tree& t) { t.rect->setFill(Color{1, 0.5f, 0, 1}); }},
        {"stroked", [](Tree& t) { t.rect->setStroke(Color{1, 1, 1, 1}, 2); }},
        {"rounded", [](Tree& t) { t.round->cornerRadius = 9; }},
        {"retext", [](Tree& t) { t.text->setText("C  Major 7  Chord 1"); }},
        {"recoloured text", [](Tree& t) { t.text->setColor(Color{1, 0, 0, 1}); }},
        {"another picture", [](Tree& t) { t.image->setFile("images/keySilver.png"); }},
        {"another frame", [](Tree& t) { t.image->setSheet(2, 2); }},
        {"line point", [](Tree& t) { t.line->points[1].x = 11; }},
        {"new video frame", [](Tree& t) { t.pixels->setFrame(std::make_shared<PixelFrame>()); }},
        {"added", [](Tree& t) { t.g->addRect(1, 1, 1, 1); }},
        {"reordered", [](Tree& t) { t.g->toFront(t.rect); }},
        {"removed", [](Tree& t) { t.g->remove(t.line); }},
        {"clipped", [](Tree& t) { t.hidden->setVisible(true); t.g->setSize(500, 500); t.g->setClipsChildren(true); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        Tree t;
        uint64_t before = t.print();
        // A print that varied from call to call would pass the inequality below for any row, so it
        // must first repeat itself on an untouched tree.
        EXPECT_EQ(t.print(), before) << "the same tree, the same print";
        change(t);
        EXPECT_NE(t.print(), before);
    }
}

TEST(Appearance, WhatDoesNotShowLeavesTheFingerprint) {
    // The first row casts child(0) without a check, so the Rect must stay the first child of the
    // hidden group.
    const std::pair<const char*, std::function<void(Tree&)>> changes[] = {
        {"inside a hidden group", [](Tree& t) { static_cast<Rect*>(t.hidden->child(0))->setFill(Color{0, 0, 1, 1}); }},
        {"a hidden object moved", [](Tree& t) { t.hidden->setX(300); }},
        {"a name", [](Tree& t) { t.rect->setName("renamed"); }},
        {"a tag", [](Tree& t) { t.rect->tag = 7; }},
        {"a touch handler", [](Tree& t) { t.rect->setTouchHandler([](DisplayObject&, const TouchEvent&) { return true; }); }},
        {"the same text again", [](Tree& t) { t.text->setText("C  Major  Chord 1"); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        Tree t;
        uint64_t before = t.print();
        change(t);
        EXPECT_EQ(t.print(), before);
    }
    Tree a, b;
    // The two trees hold different objects at different addresses, so the print may depend only on
    // what the objects contain.
    EXPECT_EQ(a.print(), b.print()) << "two trees built alike";
    Display other(1280, 800);
    EXPECT_NE(appearanceFingerprint(other), appearanceFingerprint(a.d)) << "another screen size";
}

}  // namespace
}  // namespace hm
