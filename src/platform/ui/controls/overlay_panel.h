#pragma once
// The panel every overlay stands on: a rounded panel with a border, its title, and the close
// image at its top-right corner, which closes on release (a press that slides off it closes
// nothing). Escape closes the same way: the scene manager calls close() on the panel of the
// overlay that shows, unless the overlay's onBack took the key first.
//
// The panel is a group at the origin, its parts placed in the coordinates of the scene, so the
// overlay may move it as a whole (the file name editor rises while its field is edited). What
// the overlay adds to content() draws above the panel and the title and beneath the close image.
//
// Object names, from `name`: "<name>.group" (this), "<name>.panel", "<name>.title",
// "<name>.content", "<name>.close".
#include <functional>
#include <string>

#include "platform/ui/display.h"

namespace hm {

class Button;

struct OverlayPanelOptions {
    std::string name;
    float x = 0, y = 0;            // the panel's centre
    float width = 0, height = 0;
    float cornerRadius = 24;
    Color fill{0.274f, 0.274f, 0.274f, 0.8f};
    Color border{0.784f, 0.784f, 0.784f, 1};
    float borderWidth = 8;
    // The panel holds the touches that land on it, so none reaches the overlay's screen-wide
    // listeners.
    bool blocksTouches = false;
    std::string title;
    TextStyle titleStyle = defaultTitleStyle();
    float titleY = 0;              // the title's centre, from the panel's centre
    std::string closeImage = "images/closebtn.png";
    float closeSize = 44;
    float closeInset = 5;          // the close image's centre, this far in from the top-right corner
    // A release on the close image, or Escape.
    std::function<void()> onClose;

    static TextStyle defaultTitleStyle() {
        TextStyle s;
        s.size = 28;
        return s;
    }
};

class OverlayPanel : public Group {
public:
    explicit OverlayPanel(OverlayPanelOptions opts);

    const OverlayPanelOptions& options() const { return opts_; }
    RoundedRect* panel() const { return panel_; }
    Text* title() const { return title_; }
    Group& content() const { return *content_; }
    Button* closeButton() const { return close_; }

    // As a release on the close image.
    void close();

private:
    OverlayPanelOptions opts_;
    RoundedRect* panel_ = nullptr;
    Text* title_ = nullptr;
    Group* content_ = nullptr;
    Button* close_ = nullptr;
};

// The overlay panel in a scene's view (the first, depth first), or nullptr.
OverlayPanel* findOverlayPanel(Group& view);

}  // namespace hm
