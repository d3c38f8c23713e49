// The overlay panel: its parts where its options put them, the close image acting on release,
// Escape closing through the panel (and only once an alert above it is gone), and the panel
// moving as one piece.
#include "platform/ui/controls/overlay_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "harness/harness.h"
#include "platform/ui/controls/alert.h"
#include "platform/ui/controls/button.h"

namespace hm {
namespace {

// The scene beneath the overlay adds nothing, so what the tests find, touch or close belongs to
// the overlay.
class EmptyScene : public Scene {};

// An overlay standing on a panel (or on nothing) whose close image hides it and counts.
struct PanelOverlay : Scene {
    // These are static because the scene manager builds the overlay itself through a factory,
    // which leaves a test no instance to set up or ask. They outlive a test, so SetUp puts the
    // flags and the count back.
    static inline int closes = 0;
    static inline bool withPanel = true;
    static inline bool backTaken = false;  // onBack takes Escape before the panel
    static inline OverlayPanel* panel = nullptr;
    void create(const SceneParams&) override {
        // Cleared before the early return, so an overlay without a panel does not leave the
        // pointer of an earlier opening behind.
        panel = nullptr;
        if (!withPanel) return;
        OverlayPanelOptions o;
        o.name = "probe";
        o.x = 600;
        o.y = 400;
        o.width = 400;
        o.height = 300;
        o.title = "Probe";
        // Measured from the panel's centre: 400 - 110 puts the title at y = 290.
        o.titleY = -110;
        // Transition::None hides the overlay within the call, so a test can check the count and
        // the overlay straight after the input that closed it.
        o.onClose = [this] {
            ++closes;
            scenes().hideOverlay(Transition::None, 0);
        };
        panel = view().add<OverlayPanel>(std::move(o));
        // Placed in stage coordinates while the panel is unmoved: its centre is at y = 420 now,
        // and at 320 once the panel's y is -100.
        panel->content().addRect(600, 420, 300, 150, Color{0, 0, 1, 1})->setName("probe.body");
    }
    // False passes Escape on: to the panel's onClose if there is a panel, otherwise to a plain
    // hiding of the overlay.
    bool onBack() override { return backTaken; }
};

class OverlayPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        PanelOverlay::closes = 0;
        PanelOverlay::withPanel = true;
        PanelOverlay::backTaken = false;
        HarnessOptions o;
        o.firstScene = "under";
        o.registerAppScenes = false;
        o.runStartUp = false;
        o.windowWidth = 1200;
        o.windowHeight = 800;
        o.registerScenes = [](SceneManager& s) {
            s.registerScene("under", [] { return std::make_unique<EmptyScene>(); });
            s.registerScene("probeOverlay", [] { return std::make_unique<PanelOverlay>(); });
        };
        h_ = std::make_unique<Harness>(o);
        ASSERT_TRUE(h_->ok()) << h_->error();
        h_->step(30);
    }
    // A hidden scene stays alive, so it is removed first to make create run again and read
    // withPanel. Set that flag before calling this, and hide an overlay that is still shown.
    void open() {
        h_->scenes().removeScene("probeOverlay");
        ASSERT_TRUE(h_->scenes().showOverlay("probeOverlay", Transition::None, 0));
        h_->step();
    }
    std::string overlay() { return h_->scenes().overlayId(); }
    // A name that is not found fails the test but gives empty bounds, so the caller goes on
    // without touching a null pointer.
    Bounds bounds(const std::string& name) {
        DisplayObject* o = h_->find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->stageBounds() : Bounds{};
    }
    Point centre(const std::string& name) {
        const Bounds b = bounds(name);
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    std::unique_ptr<Harness> h_;
};

TEST_F(OverlayPanelTest, ThePartsStandWhereTheOptionsPutThem) {
    open();
    OverlayPanel* p = PanelOverlay::panel;
    ASSERT_NE(p, nullptr);
    const Bounds panel = bounds("probe.panel");
    EXPECT_FLOAT_EQ(panel.width(), 400);
    EXPECT_FLOAT_EQ(panel.height(), 300);
    // The stroke adds nothing to the bounds, which measured exactly 400 by 300 above.
    EXPECT_FLOAT_EQ(p->panel()->strokeWidth(), 8);
    EXPECT_FLOAT_EQ((panel.xMin + panel.xMax) / 2, 600);
    EXPECT_FLOAT_EQ((panel.yMin + panel.yMax) / 2, 400);
    EXPECT_FLOAT_EQ(p->panel()->cornerRadius(), 24);
    EXPECT_EQ(h_->textOf("probe.title"), "Probe");
    EXPECT_FLOAT_EQ(h_->find("probe.title")->y(), 400 - 110);
    // The close image, 44 square, its centre 5 in from the panel's top-right corner.
    const Bounds close = bounds("probe.close");
    EXPECT_FLOAT_EQ(close.width(), 44);
    // This is 795, and the y below is 255: the panel spans x 400 to 800 and y 250 to 550.
    EXPECT_FLOAT_EQ((close.xMin + close.xMax) / 2, 600 + 200 - 5);
    EXPECT_FLOAT_EQ((close.yMin + close.yMax) / 2, 400 - 150 + 5);
    // Drawn in order: panel, title, what the overlay added, and the close image on top.
    ASSERT_EQ(p->numChildren(), 4u);
    EXPECT_EQ(p->child(0)->name(), "probe.panel");
    EXPECT_EQ(p->child(1)->name(), "probe.title");
    EXPECT_EQ(p->child(2)->name(), "probe.content");
    EXPECT_EQ(p->child(3)->name(), "probe.close");
    EXPECT_EQ(findOverlayPanel(h_->scenes().overlay()->view()), p);
}

TEST_F(OverlayPanelTest, TheCloseImageClosesOnReleaseOnItOnly) {
    struct Case {
        const char* what;
        bool slideOff, comeBack;
        int closes;
    } cases[] = {
        {"pressed and released on it", false, false, 1},
        {"slid off before the release", true, false, 0},
        {"slid off and back", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is static and the cases share one test, so it has to start from 0 in each.
        PanelOverlay::closes = 0;
        open();
        const Point p = centre("probe.close");
        h_->touch(p.x, p.y, TouchPhase::Began);
        h_->step();
        EXPECT_EQ(PanelOverlay::closes, 0) << "nothing happens on touch-down";
        EXPECT_EQ(overlay(), "probeOverlay");
        float x = p.x;
        if (c.slideOff) {
            // From 795 to 645: well outside the image, which reaches 22 either side of its centre,
            // yet still over the panel.
            x = p.x - 150;
            h_->touch(x, p.y, TouchPhase::Moved);
            h_->step();
        }
        if (c.comeBack) {
            x = p.x;
            h_->touch(x, p.y, TouchPhase::Moved);
            h_->step();
        }
        h_->touch(x, p.y, TouchPhase::Ended);
        h_->step();
        EXPECT_EQ(PanelOverlay::closes, c.closes);
        EXPECT_EQ(overlay(), c.closes ? "" : "probeOverlay");
        // After a release off the image the overlay is still up, and it must go before open()
        // rebuilds it for the next case.
        if (!overlay().empty()) h_->scenes().hideOverlay(Transition::None, 0);
    }
}

TEST_F(OverlayPanelTest, EscapeClosesThroughThePanelOnceAnAlertAboveItIsAnswered) {
    open();
    AlertOptions ao;
    ao.title = "Sure?";
    Alert::show(h_->display(), ao);
    h_->step();
    h_->pressKey("Escape");
    EXPECT_EQ(currentAlert(h_->display()), nullptr) << "the alert goes first";
    EXPECT_EQ(overlay(), "probeOverlay");
    EXPECT_EQ(PanelOverlay::closes, 0);
    // The second Escape waits until the alert's key guard time has passed, with 50 ms to spare.
    h_->stepMs(Alert::kKeyGuardMs + 50);
    h_->pressKey("Escape");
    EXPECT_EQ(PanelOverlay::closes, 1) << "the panel's own close ran";
    EXPECT_EQ(overlay(), "");
    // With no overlay left, a further Escape must not run the close of the panel that has gone.
    h_->pressKey("Escape");
    EXPECT_EQ(PanelOverlay::closes, 1);
}

TEST_F(OverlayPanelTest, AnOverlayThatTakesEscapeKeepsItAndOneWithoutAPanelIsHidden) {
    PanelOverlay::backTaken = true;
    open();
    h_->pressKey("Escape");
    EXPECT_EQ(PanelOverlay::closes, 0);
    EXPECT_EQ(overlay(), "probeOverlay");
    // Escape was taken by onBack, so the overlay is hidden by hand before the second half opens it
    // again.
    h_->scenes().hideOverlay(Transition::None, 0);

    PanelOverlay::backTaken = false;
    PanelOverlay::withPanel = false;
    open();
    h_->pressKey("Escape");
    h_->stepMs(500);  // past the fade
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(PanelOverlay::closes, 0);
}

TEST_F(OverlayPanelTest, ThePanelMovesAsOnePieceAndItsCloseImageGoesWithIt) {
    open();
    OverlayPanel* p = PanelOverlay::panel;
    const Point before = centre("probe.close");
    p->setY(-100);
    h_->step();
    const Point after = centre("probe.close");
    EXPECT_FLOAT_EQ(after.y, before.y - 100);
    EXPECT_FLOAT_EQ(centre("probe.body").y, 420 - 100);
    // The image's centre went from y = 255 to 155, so it now covers 133 to 177 and the old spot
    // lies below it.
    h_->tap(before.x, before.y);
    EXPECT_EQ(PanelOverlay::closes, 0) << "where the image was is empty now";
    h_->tap(after.x, after.y);
    EXPECT_EQ(PanelOverlay::closes, 1);
}

}  // namespace
}  // namespace hm
