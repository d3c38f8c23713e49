/*
 * Each opening builds a fresh group in the layer, holding the panel, title, wheel and close image,
 * and remove() takes the whole group out again. A non-null group_ is what counts as open, and
 * wheel_ points into that group, so the two are set and cleared together. Pressing the close image
 * only calls onClose_; the popup stays up until its owner calls remove(), which leaves time to
 * read the chosen row first.
 */
#include "keyboard/picker_popup.h"

namespace hm {

DisplayPickerPopup::DisplayPickerPopup(Group& layer, float cx, float cy, std::function<void()> onClose,
                                       PopupLook look)
    : layer_(layer), cx_(cx), cy_(cy), onClose_(std::move(onClose)), look_(look) {}

DisplayPickerPopup::~DisplayPickerPopup() = default;

void DisplayPickerPopup::open(int column, const std::string& title,
                              const std::vector<std::string>& labels, int startIndex, bool fade) {
    // Opening while a popup is up replaces it, so the layer never holds two groups of this object.
    remove();
    if (Group* p = layer_.parent()) p->toFront(&layer_);
    group_ = layer_.addGroup();
    group_->setName("picker.popup");
    group_->tag = column;

    const float grey = 0.274f, border = 0.784f;
    RoundedRect* panel = group_->addRoundedRect(cx_, cy_, look_.width, look_.height, kPanelRadius,
                                                Color{grey, grey, grey, 1});
    panel->setStroke(Color{border, border, border, 1}, kBorder);
    panel->setBlocksTouches(true);  // the bars beneath get nothing through the panel
    panel->setName("picker.panel");

    TextStyle ts;
    ts.size = 28;
    Text* t = group_->addText(title, cx_, cy_ - 130, ts);
    t->setName("picker.title");

    PickerOptions po;
    po.name = "picker.wheel";
    po.x = cx_;
    po.y = cy_;
    po.width = kWheelW;
    po.height = kWheelH;
    po.labels = labels;
    po.startIndex = startIndex;
    po.columnColor = look_.wheelColor;
    po.font = "systemBold";
    po.align = TextAlign::Center;
    wheel_ = group_->add<PickerWheel>(std::move(po));

    // Centred 5 units in from the panel's corner on both axes: with the default 360 by 300 look
    // that is cx + 175 and cy - 145.
    const float closeX = cx_ + look_.width / 2 - 5, closeY = cy_ - look_.height / 2 + 5;
    group_->add<ImageButton>("picker.close", "images/closebtn.png", "images/closebtn.png", closeX,
                             closeY, kCloseSize, kCloseSize, [this](Button&) {
                                 if (onClose_) onClose_();
                             });

    // This has to follow the last add, since it sets the opacity of the children present now. The
    // panel ends at 0.9 and the rest at 1, whether at once or after the fade.
    for (size_t i = 0; i < group_->numChildren(); ++i) {
        DisplayObject* o = group_->child(i);
        const float target = o == panel ? 0.9f : 1.0f;
        if (fade) {
            o->setOpacity(0);
            o->fadeTo(target, kFadeMs);
        } else {
            o->setOpacity(target);
        }
    }
}

// The row the player chose: a tapped row counts at once, before the wheel has come to rest on it.
int DisplayPickerPopup::chosenIndex() const { return wheel_ ? wheel_->headingIndex() : 0; }

// With no popup open there is no wheel, and the answer is an empty label, as chosenIndex() then
// gives 0.
std::string DisplayPickerPopup::chosenLabel() const { return wheel_ ? wheel_->headingLabel() : std::string{}; }

void DisplayPickerPopup::remove() {
    if (!group_) return;
    Group* g = group_;
    // Both pointers are cleared before the group is given up, so shown() is already false and a
    // repeated call returns early.
    group_ = nullptr;
    wheel_ = nullptr;
    layer_.remove(g);  // deferred by the display while the close image's listener runs
}

void DisplayPickerPopup::setButtonLabel(int column, const std::string& text) {
    // Columns outside 1..3 are ignored, and so is a column whose button was never set; column 3
    // uses slot 2.
    if (column < 1 || column > 3) return;
    if (Button* b = buttons_[static_cast<size_t>(column - 1)]) b->setLabel(text);
}

}  // namespace hm
