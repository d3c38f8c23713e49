/*
 * Builds an overlay panel's parts once from its options, and finds such a panel in a tree of
 * groups.
 */
#include "platform/ui/controls/overlay_panel.h"

#include "platform/ui/controls/button.h"

namespace hm {

OverlayPanel::OverlayPanel(OverlayPanelOptions opts) : opts_(std::move(opts)) {
    // The parameter opts is already moved from, so the body reads opts_.
    setName(opts_.name + ".group");
    panel_ = addRoundedRect(opts_.x, opts_.y, opts_.width, opts_.height, opts_.cornerRadius, opts_.fill);
    panel_->setStroke(opts_.border, opts_.borderWidth);
    panel_->setName(opts_.name + ".panel");
    if (opts_.blocksTouches) panel_->setBlocksTouches(true).setHitTestable(true);
    title_ = addText(opts_.title, opts_.x, opts_.y + opts_.titleY, opts_.titleStyle);
    title_->setName(opts_.name + ".title");
    content_ = addGroup();
    content_->setName(opts_.name + ".content");
    // y grows downward: a 400 by 300 panel centred at 0, 0 with inset 5 gets its close image at
    // 195, -145.
    const float cx = opts_.x + opts_.width / 2 - opts_.closeInset;
    const float cy = opts_.y - opts_.height / 2 + opts_.closeInset;
    close_ = add<ImageButton>(opts_.name + ".close", opts_.closeImage, opts_.closeImage, cx, cy, opts_.closeSize,
                              opts_.closeSize, [this](Button&) { close(); });
}

void OverlayPanel::close() {
    // Hides and removes nothing itself; without a callback, closing has no effect.
    if (opts_.onClose) opts_.onClose();
}

OverlayPanel* findOverlayPanel(Group& view) {
    for (const auto& c : view.children()) {
        // Tested before descending, so the outer of two nested panels wins; view itself is not
        // tested.
        if (auto* p = dynamic_cast<OverlayPanel*>(c.get())) return p;
        if (auto* g = dynamic_cast<Group*>(c.get()))
            if (OverlayPanel* p = findOverlayPanel(*g)) return p;
    }
    return nullptr;
}

}  // namespace hm
