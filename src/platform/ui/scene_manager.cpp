/*
 * Makes scenes on demand, keeps them by id and moves the app between them, with at most one
 * overlay above the current scene. goTo, putOverlay and hideOverlay first finish a running
 * transition, call the Will phases and hand a Running record to startTransition; update then moves
 * the views, and finishTransition puts them at rest and calls the Did phases. As active_ holds one
 * record at a time, a new request makes an earlier one jump to its end. Hidden scenes stay alive
 * until removeScene or the destructor.
 */
#include "platform/ui/scene.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "platform/ui/controls/overlay_panel.h"
#include "platform/ui/display.h"
#include "platform/ui/widgets.h"

namespace hm {

// ---- Scene ----

Scene::~Scene() { removeAllScreenTouches(); }

Display& Scene::display() { return manager_->display(); }

// The id is remembered so that the listener can be taken off when the scene hides. Needs manager_,
// which obtain sets after the factory returns, so a scene's constructor is too early to call this.
int Scene::addScreenTouch(std::function<bool(const TouchEvent&)> fn) {
    // Muted while a modal overlay other than this scene is shown above it.
    int id = manager_->display().addScreenTouchListener([this, fn = std::move(fn)](const TouchEvent& e) {
        // Asked at each touch, so listeners need no new registration when an overlay comes or
        // goes. overlay_ is cleared in finishTransition, so the scene beneath stays muted during
        // the fade out.
        Scene* o = manager_->overlay();
        if (o && o != this) return false;
        return fn(e);
    });
    screenTouches_.push_back(id);
    return id;
}

void Scene::removeScreenTouch(int id) {
    if (!manager_) return;
    manager_->display().removeScreenTouchListener(id);
    screenTouches_.erase(std::remove(screenTouches_.begin(), screenTouches_.end(), id), screenTouches_.end());
}

void Scene::removeAllScreenTouches() {
    if (!manager_) return;
    for (int id : screenTouches_) manager_->display().removeScreenTouchListener(id);
    screenTouches_.clear();
}

// ---- SceneManager ----

struct SceneManager::Running {
    enum class Kind { Goto, ShowOverlay, HideOverlay } kind;
    Transition transition;
    double ms;
    // Negative means the clock has not started; the next update takes its own time as the start.
    double startMs = -1;
    Scene* from = nullptr;  // Goto: the old scene
    Scene* to = nullptr;    // Goto: the new scene; overlays: the overlay
    SceneParams params;
};

namespace {
// Makes an invisible rect over the whole content: the shield that lies under an overlay, or the
// full touch block used while scenes move.
std::shared_ptr<DisplayObject> makeBlocker(const Display& d, bool shieldOnly = false) {
    auto r = std::make_shared<Rect>(static_cast<float>(d.contentWidth()), static_cast<float>(d.contentHeight()),
                                    Color{0, 0, 0, 0});
    r->setAnchor(0, 0);
    if (shieldOnly)
        r->setShieldsBeneath(true);
    else
        r->setBlocksTouches(true);
    r->setHitTestable(true);
    return r;
}

// Eases a slide at both ends: 0.25 gives about 0.16, 0.5 gives 0.5, and 0 and 1 stay exact, so
// views land on their places.
float smooth(float p) { return p * p * (3 - 2 * p); }

void resetLook(Group& v) {
    v.setOpacity(1);
    v.setPosition(0, 0);
}
}  // namespace

SceneManager::SceneManager(Display& display, AppContext& ctx) : display_(display), ctx_(ctx) {
    keyListener_ = display_.addKeyListener([this](const KeyEvent& e) {
        if (!e.down || !(keyIs(e, "Escape") || keyIs(e, "AC Back"))) return false;
        // Held down, Back is pressed once: its repeats would close screen after screen.
        if (!e.repeat) handleBack();
        return true;
    });
}

// Each press deals with one layer, topmost first: an open alert, then the overlay, then the
// current scene's own onBack. During a transition it does nothing.
bool SceneManager::handleBack() {
    if (active_) return false;
    if (Alert* a = currentAlert(display_)) {
        a->close();
        return true;
    }
    if (overlay_) {
        if (overlay_->onBack()) return true;
        // As its close image: the overlay's own way of closing runs.
        OverlayPanel* panel = findOverlayPanel(overlay_->view());
        if (panel && panel->options().onClose)
            panel->close();
        else
            hideOverlay();
        return true;
    }
    return current_ && current_->onBack();
}

SceneManager::~SceneManager() {
    display_.removeKeyListener(keyListener_);
    // Drops a running transition without finishing it, so no Did phase reaches scenes that are
    // about to be destroyed.
    active_.reset();
    for (auto& [id, s] : alive_) {
        logCall(*s, "destroy");
        s->destroy();
        s->removeAllScreenTouches();
        display_.sceneLayer().remove(s->view_.get());
    }
    alive_.clear();
    if (overlayBlocker_) display_.sceneLayer().remove(overlayBlocker_.get());
    if (transitionBlocker_) display_.sceneLayer().remove(transitionBlocker_.get());
}

void SceneManager::registerScene(const std::string& id, Factory factory) { factories_[id] = std::move(factory); }

bool SceneManager::isRegistered(const std::string& id) const { return factories_.count(id) != 0; }

std::vector<std::string> SceneManager::registeredIds() const {
    std::vector<std::string> ids;
    for (auto& [id, f] : factories_) ids.push_back(id);
    return ids;
}

std::string SceneManager::currentId() const { return current_ ? current_->id() : std::string(); }
std::string SceneManager::overlayId() const { return overlay_ ? overlay_->id() : std::string(); }

Scene* SceneManager::find(const std::string& id) const {
    auto it = alive_.find(id);
    return it == alive_.end() ? nullptr : it->second.get();
}

// Entries read id:what. Going from a to a scene b not made before logs b:create, a:hide:will,
// b:show:will, a:hide:did, b:show:did.
void SceneManager::logCall(const Scene& s, const std::string& what) { log_.push_back(s.id() + ":" + what); }

Scene* SceneManager::obtain(const std::string& id, const SceneParams& params) {
    if (Scene* s = find(id)) {
        s->receive(params);
        return s;
    }
    auto it = factories_.find(id);
    // An empty factory counts as unknown, since calling an empty std::function would throw.
    if (it == factories_.end() || !it->second) {
        notice("unknown scene \"" + id + "\"");
        return nullptr;
    }
    std::unique_ptr<Scene> s = it->second();
    if (!s) {
        notice("scene \"" + id + "\" could not be made");
        return nullptr;
    }
    s->id_ = id;
    s->ctx_ = &ctx_;
    s->manager_ = this;
    s->view_ = std::make_shared<Group>();
    s->view_->setName(id);
    s->view_->setVisible(false);
    display_.sceneLayer().insert(s->view_, -1);
    Scene* raw = s.get();
    // Stored before receive and create run, so find already knows the scene inside those calls.
    // raw stays good, as moving the unique_ptr does not move the scene.
    alive_[id] = std::move(s);
    raw->receive(params);
    logCall(*raw, "create");
    raw->create(params);
    return raw;
}

void SceneManager::attachView(Scene& s, bool onTop) {
    auto& layer = display_.sceneLayer();
    if (s.view_->parent() != &layer) layer.insert(s.view_, -1);
    if (onTop) layer.toFront(s.view_.get());
}

bool SceneManager::goTo(const std::string& id, Transition t, double ms, SceneParams params) {
    finishTransition();
    if (current_ && current_->id() == id && !overlay_) return false;
    // Checked before the overlay is hidden, so that an unknown id leaves the screen as it was.
    if (!isRegistered(id) && !find(id)) {
        notice("unknown scene \"" + id + "\"");
        return false;
    }
    if (overlay_) hideOverlay(Transition::None, 0);
    // Asking for the scene beneath an overlay ends here: the overlay has been closed, and false
    // says that the current scene did not change.
    if (current_ && current_->id() == id) return false;

    Scene* to = obtain(id, params);
    if (!to) return false;
    Scene* from = current_;

    if (from) {
        logCall(*from, "hide:will");
        from->hide(ScenePhase::Will);
        // The listeners go as the hiding starts, so a kept scene has to add them again when it is
        // next shown.
        from->removeAllScreenTouches();
    }
    attachView(*to, true);
    to->view_->setVisible(true);
    resetLook(*to->view_);
    logCall(*to, "show:will");
    to->show(ScenePhase::Will, params);
    // Set after show(Will), so during the Will calls current_ is still the scene being left, or
    // null at the first goTo.
    current_ = to;

    auto r = std::make_unique<Running>();
    r->kind = Running::Kind::Goto;
    r->transition = ms > 0 ? t : Transition::None;
    r->ms = ms;
    r->from = from;
    r->to = to;
    r->params = std::move(params);
    startTransition(std::move(r));
    return true;
}

bool SceneManager::putOverlay(const std::string& id, Transition t, double ms, SceneParams params) {
    finishTransition();
    if (!current_ || current_->id() == id) return false;
    if (!isRegistered(id) && !find(id)) {
        notice("unknown scene \"" + id + "\"");
        return false;
    }
    // The earlier overlay goes through its hide calls at once. Asking for the overlay already open
    // therefore closes it and shows it again with the new params.
    if (overlay_) hideOverlay(Transition::None, 0);

    Scene* o = obtain(id, params);
    if (!o) return false;
    o->parent_ = current_;
    overlay_ = o;
    if (!overlayBlocker_) overlayBlocker_ = makeBlocker(display_, true);
    overlayBlocker_->setSize(static_cast<float>(display_.contentWidth()), static_cast<float>(display_.contentHeight()));
    // Goes in before attachView brings the overlay to the front, so the overlay ends up above the
    // blocker and can be touched.
    display_.sceneLayer().insert(overlayBlocker_, -1);
    attachView(*o, true);
    o->view_->setVisible(true);
    resetLook(*o->view_);
    logCall(*o, "show:will");
    o->show(ScenePhase::Will, params);

    auto r = std::make_unique<Running>();
    r->kind = Running::Kind::ShowOverlay;
    // Overlays do not slide: SlideFromBottom with 300 ms becomes a 300 ms fade, and a time of 0
    // shows the overlay at once.
    r->transition = ms > 0 && t != Transition::None ? Transition::Fade : Transition::None;
    r->ms = ms;
    r->to = o;
    r->params = std::move(params);
    if (r->transition != Transition::None) o->view_->setOpacity(0);
    startTransition(std::move(r));
    return true;
}

bool SceneManager::hideOverlay(Transition t, double ms) {
    finishTransition();
    if (!overlay_) return false;
    Scene* o = overlay_;
    Scene* parent = o->parent_;
    logCall(*o, "hide:will");
    o->hide(ScenePhase::Will);
    o->removeAllScreenTouches();
    if (parent) {
        logCall(*parent, "overlayEnded:" + o->id());
        // The parent hears of it as the hiding starts, not when the fade ends; overlay_ still
        // points to the overlay during this call.
        parent->overlayEnded(o->id());
    }
    auto r = std::make_unique<Running>();
    r->kind = Running::Kind::HideOverlay;
    r->transition = ms > 0 && t != Transition::None ? Transition::Fade : Transition::None;
    r->ms = ms;
    r->to = o;
    startTransition(std::move(r));
    return true;
}

void SceneManager::removeScene(const std::string& id) {
    auto it = alive_.find(id);
    if (it == alive_.end()) return;
    Scene* s = it->second.get();
    // Running holds bare pointers, so a transition using this scene must end before the scene is
    // erased. An overlay that was fading out is then no longer overlay_ and can be removed.
    if (active_ && (active_->from == s || active_->to == s)) finishTransition();
    if (s == current_ || s == overlay_) {
        logLine("removeScene: \"" + id + "\" is showing; kept");
        return;
    }
    logCall(*s, "destroy");
    s->destroy();
    s->removeAllScreenTouches();
    display_.sceneLayer().remove(s->view_.get());
    alive_.erase(it);
}

void SceneManager::startTransition(std::unique_ptr<Running> r) {
    active_ = std::move(r);
    if (active_->transition == Transition::None) {
        finishTransition();
        return;
    }
    // Nothing is touched while scenes move; the first screen fading in from black leaves
    // nothing behind, so a touch on it is the player's answer to it.
    const bool firstFadeIn = active_->kind == Running::Kind::Goto && !active_->from;
    if (!firstFadeIn) {
        if (!transitionBlocker_) transitionBlocker_ = makeBlocker(display_);
        transitionBlocker_->setSize(static_cast<float>(display_.contentWidth()),
                                    static_cast<float>(display_.contentHeight()));
        display_.sceneLayer().insert(transitionBlocker_, -1);
    }
    // Applies the first step now: startMs takes lastNow_, so p is 0 and a sliding scene is put off
    // the screen before it can be drawn at rest.
    update(lastNow_);
    if (active_) active_->startMs = -1;  // the clock starts on the next frame's update
}

void SceneManager::update(double nowMs) {
    lastNow_ = nowMs;
    if (!active_) return;
    Running& r = *active_;
    if (r.startMs < 0) r.startMs = nowMs;
    // Progress from 0 to 1: started at 1000 with 300 ms, a call at 1150 gives 0.5 and one at 1400
    // is held at 1.
    float p = r.ms > 0 ? static_cast<float>(std::clamp((nowMs - r.startMs) / r.ms, 0.0, 1.0)) : 1.0f;
    float W = static_cast<float>(display_.contentWidth()), H = static_cast<float>(display_.contentHeight());
    Group* from = r.from ? r.from->view_.get() : nullptr;
    Group* to = r.to ? r.to->view_.get() : nullptr;

    switch (r.kind) {
    case Running::Kind::Goto:
        switch (r.transition) {
        case Transition::Fade:
            // Out in the first half, in in the second.
            // Out in the first half, in in the second; with nothing to leave, in all along.
            if (from) from->setOpacity(p < 0.5f ? 1 - p * 2 : 0);
            // At p 0.25 the old scene has opacity 0.5 and the new one 0; at 0.75 it is 0 and 0.5,
            // so the two are never seen together.
            to->setOpacity(!from ? p : p < 0.5f ? 0 : (p - 0.5f) * 2);
            break;
        case Transition::CrossFade:
            if (from) from->setOpacity(1 - p);
            to->setOpacity(p);
            break;
        case Transition::SlideFromBottom:
            if (from) from->setPosition(0, -H * smooth(p));
            to->setPosition(0, H * (1 - smooth(p)));
            break;
        case Transition::SlideFromTop:
            if (from) from->setPosition(0, H * smooth(p));
            to->setPosition(0, -H * (1 - smooth(p)));
            break;
        case Transition::SlideFromRight:
            if (from) from->setPosition(-W * smooth(p), 0);
            to->setPosition(W * (1 - smooth(p)), 0);
            break;
        case Transition::SlideFromLeft:
            if (from) from->setPosition(W * smooth(p), 0);
            to->setPosition(-W * (1 - smooth(p)), 0);
            break;
        case Transition::None:
            break;
        }
        break;
    case Running::Kind::ShowOverlay:
        to->setOpacity(p);
        break;
    case Running::Kind::HideOverlay:
        to->setOpacity(1 - p);
        break;
    }
    // finishTransition destroys the record that r refers to, so r must not be used after this.
    if (p >= 1.0f) finishTransition();
}

void SceneManager::finishTransition() {
    if (!active_) return;
    // Taken out of active_ before scenes are called, so a show or hide that calls goTo starts a
    // fresh transition instead of finishing this one twice.
    std::unique_ptr<Running> r = std::move(active_);
    if (transitionBlocker_) display_.sceneLayer().remove(transitionBlocker_.get());
    switch (r->kind) {
    case Running::Kind::Goto:
        resetLook(*r->to->view_);
        if (r->from) {
            r->from->view_->setVisible(false);
            resetLook(*r->from->view_);
            r->from->showing_ = false;
            logCall(*r->from, "hide:did");
            r->from->hide(ScenePhase::Did);
        }
        r->to->showing_ = true;
        logCall(*r->to, "show:did");
        r->to->show(ScenePhase::Did, r->params);
        break;
    case Running::Kind::ShowOverlay:
        resetLook(*r->to->view_);
        r->to->showing_ = true;
        logCall(*r->to, "show:did");
        r->to->show(ScenePhase::Did, r->params);
        break;
    case Running::Kind::HideOverlay: {
        Scene* o = r->to;
        o->view_->setVisible(false);
        resetLook(*o->view_);
        if (overlayBlocker_) display_.sceneLayer().remove(overlayBlocker_.get());
        o->showing_ = false;
        o->parent_ = nullptr;
        if (overlay_ == o) overlay_ = nullptr;
        logCall(*o, "hide:did");
        o->hide(ScenePhase::Did);
        break;
    }
    }
}

}  // namespace hm
