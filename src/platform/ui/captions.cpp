/*
 * Shows the caption and the marks as named children of one group in the display's popup layer. No
 * state is kept here: every call looks the group up again, and the names of its children tell what
 * is shown. setCaption takes the old banner away and builds a new one, while addMark adds a badge
 * beside those already there.
 */
#include "platform/ui/captions.h"

#include <algorithm>

namespace hm {

namespace {

constexpr const char* kLayer = "stage.captions";
const Color kWhite{1, 1, 1, 1};
const Color kGold{0.96f, 0.721f, 0, 1};
const Color kRed{0.98f, 0.19f, 0.039f, 1};

// The layer, on top of the popup layer (brought back on top whenever it changes).
Group& layer(Display& d) {
    // A missing group is made on the spot, so even a plain query such as markCount creates it.
    Group* g = dynamic_cast<Group*>(d.popupLayer().find(kLayer));
    if (!g) {
        g = d.popupLayer().addGroup();
        g->setName(kLayer);
    }
    d.popupLayer().toFront(g);
    return *g;
}

}  // namespace

void setCaption(Display& display, const std::string& text) {
    Group& l = layer(display);
    if (DisplayObject* old = l.find("caption")) old->removeSelf();
    if (text.empty()) return;
    const float W = static_cast<float>(display.contentWidth());
    const float H = static_cast<float>(display.contentHeight());
    const float maxW = W * CaptionStyle::kWidthFraction;
    TextStyle style;
    style.size = CaptionStyle::kTextSize;
    style.color = kWhite;
    style.align = TextAlign::Center;
    Text probe(text, style);
    // At a content width of 1000 the banner is at most 900 wide, so text wider than 900 - 28 = 872
    // wraps there and is measured again.
    if (probe.width() > maxW - 2 * CaptionStyle::kPad) {
        style.wrapWidth = maxW - 2 * CaptionStyle::kPad;
        probe.setStyle(style);
    }
    const float w = std::min(maxW, probe.width() + 2 * CaptionStyle::kPad);
    const float h = probe.height() + 2 * CaptionStyle::kPad;
    Group* g = l.addGroup();
    g->setName("caption");
    g->setPosition(W / 2 - w / 2, H - CaptionStyle::kBottomMargin - h);
    g->addRoundedRect(w / 2, h / 2, w, h, 12, Color{0, 0, 0, 0.75f})->setStroke(kGold, 2);
    g->addText(text, w / 2, h / 2, style)->setName("caption.text");
}

std::string captionText(Display& display) {
    auto* t = dynamic_cast<Text*>(layer(display).find("caption.text"));
    return t ? t->text() : "";
}

void addMark(Display& display, Point at, const std::string& label) {
    Group& l = layer(display);
    // Numbers run on from the count, so after two marks comes "mark.3"; clearMarks removes the
    // whole run, and numbering then restarts at 1.
    int n = markCount(display) + 1;
    const std::string name = "mark." + std::to_string(n);
    const float r = CaptionStyle::kMarkRadius;
    Group* g = l.addGroup();
    g->setName(name);
    g->setPosition(at.x, at.y);
    // A corner radius of half the side turns the 44 by 44 square into a circle.
    g->addRoundedRect(0, 0, 2 * r, 2 * r, r, kWhite)->setStroke(kRed, 4);
    TextStyle style;
    style.font = "systemBold";
    style.size = CaptionStyle::kMarkTextSize;
    style.color = Color{0, 0, 0, 1};
    g->addText(label, 0, 0, style)->setName(name + ".label");
    // The caption stays above the marks.
    if (DisplayObject* c = l.find("caption")) l.toFront(c);
}

void clearMarks(Display& display) {
    Group& l = layer(display);
    // Walks backwards because a removal shifts only the children after it, which have been visited
    // already.
    for (size_t i = l.numChildren(); i-- > 0;) {
        DisplayObject* o = l.child(i);
        if (o->name().rfind("mark.", 0) == 0) l.remove(o);
    }
}

int markCount(Display& display) {
    Group& l = layer(display);
    int n = 0;
    for (size_t i = 0; i < l.numChildren(); ++i)
        if (l.child(i)->name().rfind("mark.", 0) == 0) ++n;
    return n;
}

}  // namespace hm
