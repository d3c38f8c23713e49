#pragma once
// Scenes and the scene manager: every screen is a Scene with the lifecycle create, show
// (will/did), hide (will/did), destroy, and a root group (its view). gotoScene changes the
// current scene with a transition; a modal overlay sits above the current scene (its parent)
// and blocks touches beneath it; as the overlay begins to hide the parent's overlayEnded is
// called with the overlay's id.
//
// Order of calls for gotoScene(B) from A:
//   [B.create if new] A.hide(Will) B.show(Will) ... transition ... A.hide(Did) B.show(Did)
// showOverlay(O):  [O.create if new] O.show(Will) ... fade ... O.show(Did)
// hideOverlay():   O.hide(Will) parent.overlayEnded(O) ... fade ... O.hide(Did)
// removeScene(X):  [X.hide(Will), X.hide(Did) if showing] X.destroy, view removed.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/input.h"
#include "core/value.h"

namespace hm {

class Display;
class Group;
class DisplayObject;
// What the application hands every scene: the shared state and the services. The UI library
// only passes it along; its definition belongs to the application.
struct AppContext;

enum class ScenePhase { Will, Did };

enum class Transition {
    None,             // at once
    Fade,             // the old scene fades out, then the new one fades in
    CrossFade,        // both at the same time
    SlideFromBottom,  // the new scene comes up from below the screen
    SlideFromTop,     // the new scene comes down from above the screen
    SlideFromRight,
    SlideFromLeft,
};

// What an opener hands the scene or overlay it opens: one value of the hand-over type that the
// scene's key names (SceneKey), or nothing. It is opaque: only a SceneWith<H> reads it, so a
// scene reads the type its opener was made to hand.
class SceneParams {
public:
    SceneParams() = default;
    bool empty() const { return !value_.has_value(); }

private:
    template <class H>
    friend class SceneWith;
    friend class SceneManager;
    template <class H>
    explicit SceneParams(H handover) : value_(std::move(handover)) {}
    template <class H>
    const H* get() const { return std::any_cast<H>(&value_); }
    std::any value_;
};

// A scene's id with the type of what its opener hands it. Opening a scene by its key takes a
// hand-over of that type only, and registering a scene under it takes only a scene that reads
// that type, so both ends are checked when they are compiled.
template <class H>
struct SceneKey {
    const char* id;
};

class SceneManager;

class Scene {
public:
    virtual ~Scene();

    const std::string& id() const { return id_; }
    Group& view() { return *view_; }
    AppContext& ctx() { return *ctx_; }
    SceneManager& scenes() { return *manager_; }
    Display& display();
    // The scene beneath, when this scene is shown as an overlay; else nullptr.
    Scene* parent() const { return parent_; }
    bool isOverlay() const { return parent_ != nullptr; }
    bool isShowing() const { return showing_; }

    // Lifecycle (default: nothing). params: what the opening handed over (read by SceneWith).
    virtual void create(const SceneParams& params) {}
    virtual void show(ScenePhase phase, const SceneParams& params) {}
    virtual void hide(ScenePhase phase) {}
    virtual void destroy() {}
    // Called on the parent as an overlay over it begins to hide.
    virtual void overlayEnded(const std::string& overlayId) {}
    // Escape (or the platform's back key): close what the scene has open (a popup), or act as
    // its Back button where Back may act. True when it did something. An overlay that returns
    // false is closed as by the close image of its panel (OverlayPanel), or hidden when it has
    // none.
    virtual bool onBack() { return false; }

    // Screen-wide touch listeners owned by this scene (removed automatically when the scene
    // hides or is destroyed). Returns an id for removeScreenTouch.
    int addScreenTouch(std::function<bool(const TouchEvent&)> fn);
    void removeScreenTouch(int id);
    void removeAllScreenTouches();

private:
    friend class SceneManager;
    // Given what the opening hands over, before create (for a new scene) and show.
    virtual void receive(const SceneParams&) {}

    std::string id_;
    std::shared_ptr<Group> view_;
    AppContext* ctx_ = nullptr;
    SceneManager* manager_ = nullptr;
    Scene* parent_ = nullptr;
    bool showing_ = false;
    std::vector<int> screenTouches_;
};

// A scene that its opener hands an H (see SceneKey).
template <class H>
class SceneWith : public Scene {
public:
    using Handover = H;

protected:
    // What the latest opening handed over; an opening that handed nothing (coming back from
    // another screen, a script's goto) leaves a default H.
    const H& handover() const { return handover_; }
    // Forgets it, so that nothing of the opener's is called any more.
    void dropHandover() { handover_ = H{}; }

private:
    void receive(const SceneParams& p) final {
        const H* h = p.get<H>();
        handover_ = h ? *h : H{};
    }
    H handover_{};
};

class SceneManager {
public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    SceneManager(Display& display, AppContext& ctx);
    ~SceneManager();

    Display& display() { return display_; }
    AppContext& context() { return ctx_; }

    // Scene factories by id; registering an id again replaces its factory.
    void registerScene(const std::string& id, Factory factory);
    // A scene that reads the hand-over its key names.
    template <class H>
    void registerScene(SceneKey<H> key, std::type_identity_t<std::function<std::unique_ptr<SceneWith<H>>()>> factory) {
        registerScene(key.id, [f = std::move(factory)]() -> std::unique_ptr<Scene> { return f ? f() : nullptr; });
    }
    bool isRegistered(const std::string& id) const;
    std::vector<std::string> registeredIds() const;

    // Goes to a scene (created from its factory when not alive). An open overlay is hidden
    // at once first; a running transition is finished at once. False when the id is unknown
    // or is already the current scene.
    bool gotoScene(const std::string& id, Transition t = Transition::CrossFade, double ms = 400) {
        return goTo(id, t, ms, {});
    }
    // The same, handing the scene what its key names.
    template <class H>
    bool gotoScene(SceneKey<H> key, std::type_identity_t<H> handover, Transition t = Transition::CrossFade,
                   double ms = 400) {
        return goTo(key.id, t, ms, SceneParams(std::move(handover)));
    }
    // Shows a modal overlay over the current scene (Fade or None). False when unknown, when
    // there is no current scene, or when the id is the current scene.
    bool showOverlay(const std::string& id, Transition t = Transition::Fade, double ms = 400) {
        return putOverlay(id, t, ms, {});
    }
    template <class H>
    bool showOverlay(SceneKey<H> key, std::type_identity_t<H> handover, Transition t = Transition::Fade,
                     double ms = 400) {
        return putOverlay(key.id, t, ms, SceneParams(std::move(handover)));
    }
    // Hides the overlay, if any. False when none is shown.
    bool hideOverlay(Transition t = Transition::Fade, double ms = 400);
    // Destroys a scene so it is built afresh next time (ignored for the current scene and for
    // an overlay that is showing, and for ids not alive).
    void removeScene(const std::string& id);

    Scene* current() const { return current_; }
    std::string currentId() const;
    Scene* overlay() const { return overlay_; }
    std::string overlayId() const;
    // A live (created) scene by id, or nullptr.
    Scene* find(const std::string& id) const;
    bool isAlive(const std::string& id) const { return find(id) != nullptr; }
    bool inTransition() const { return static_cast<bool>(active_); }

    // Escape or the back key: an alert is dismissed, else the overlay or the current scene
    // handles it (Scene::onBack). Nothing happens during a transition. True when it acted.
    bool handleBack();

    // Advances the running transition; the frame loop calls it every frame.
    void update(double nowMs);
    // Finishes the running transition at once.
    void finishTransition();

    // Every lifecycle call made, as "id:create", "id:show:will", "id:hide:did",
    // "id:overlayEnded:other", "id:destroy" (tests read it; cleared on demand).
    const std::vector<std::string>& lifecycleLog() const { return log_; }
    void clearLifecycleLog() { log_.clear(); }

private:
    struct Running;
    bool goTo(const std::string& id, Transition t, double ms, SceneParams params);
    bool putOverlay(const std::string& id, Transition t, double ms, SceneParams params);
    Scene* obtain(const std::string& id, const SceneParams& params);
    void startTransition(std::unique_ptr<Running> r);
    void logCall(const Scene& s, const std::string& what);
    void attachView(Scene& s, bool onTop);

    Display& display_;
    AppContext& ctx_;
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::unique_ptr<Scene>> alive_;
    Scene* current_ = nullptr;
    Scene* overlay_ = nullptr;
    std::shared_ptr<DisplayObject> overlayBlocker_, transitionBlocker_;
    std::unique_ptr<Running> active_;
    std::vector<std::string> log_;
    double lastNow_ = 0;
    int keyListener_ = 0;
};

}  // namespace hm
