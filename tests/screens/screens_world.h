#pragma once
// A small headless world for the menu screens: display, scene manager and frame loop on a
// virtual clock, an audio stand-in that reports ends when told, and recording services.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/context.h"
#include "app/myapp.h"
#include "app/settings.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/folders.h"
#include "platform/frame_loop.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "screens/screens.h"

namespace hm::test {

// Plays nothing; a test decides when a voice has played to its end. Like some engines, it
// also reports a voice that stopAll cut short as finished.
class ScriptedAudio : public AudioOut {
public:
    // One call to play. Once done is set, the voice no longer counts as playing and its completion
    // cannot be queued a second time.
    struct Play {
        SampleId id;
        VoiceId voice;
        std::function<void()> onComplete;
        bool done = false;
    };
    std::map<SampleId, std::string> paths;
    std::vector<SampleId> released;
    std::vector<Play> plays;
    int stopAllCalls = 0;
    bool failLoads = false;

    SampleId load(const std::string& path) override {
        // Ids start at 1, so 0 can stand for a failed load without matching a stored path.
        if (failLoads) return 0;
        SampleId id = next_++;
        paths[id] = path;
        return id;
    }
    // The path stays in the map after a release, so pathOf can still name a released sample.
    void release(SampleId id) override { released.push_back(id); }
    VoiceId play(SampleId id, const PlayOptions& o) override {
        // A voice's number is its place in plays, counted from 1: with two entries already there,
        // the next play gets voice 3. Clearing plays would make the numbers repeat.
        plays.push_back({id, static_cast<VoiceId>(plays.size() + 1), o.onComplete});
        return plays.back().voice;
    }
    void setChannelVolume(int, float) override {}
    void reserveChannels(int) override {}
    void stopAll() override {
        ++stopAllCalls;
        finishAll();
    }
    void stopChannel(int) override {}
    bool isPlaying(VoiceId v) const override {
        return std::any_of(plays.begin(), plays.end(), [v](const Play& p) { return p.voice == v && !p.done; });
    }
    void pump() override {
        // The queue is taken over before the callbacks run. A completion may start or stop sounds,
        // and whatever it ends waits for the next pump instead of growing the list being walked.
        auto due = std::move(due_);
        due_.clear();
        for (auto& fn : due) fn();
    }
    bool hasDevice() const override { return true; }
    int sampleRate() const override { return 48000; }

    // Every voice still sounding ends; its completion runs on the next pump.
    void finishAll() {
        for (Play& p : plays)
            if (!p.done) {
                p.done = true;
                // Copied, not referred to: a completion may call play later, and a growing vector
                // moves its entries.
                if (p.onComplete) due_.push_back(p.onComplete);
            }
    }
    std::string pathOf(SampleId id) const {
        auto it = paths.find(id);
        return it == paths.end() ? "" : it->second;
    }
    bool wasReleased(SampleId id) const {
        return std::find(released.begin(), released.end(), id) != released.end();
    }

private:
    SampleId next_ = 1;
    std::vector<std::function<void()>> due_;
};

class RecordingServices : public Services {
public:
    std::vector<std::string> urls;
    std::vector<MailRequest> mails;
    bool composerMissing = false;
    std::string missingReason = "no mail composer (xdg-email) on this system";

    ServiceResult openURL(const std::string& url) override {
        urls.push_back(url);
        return ServiceResult::success();
    }
    ServiceResult composeMail(const MailRequest& m) override {
        // A refused mail is not recorded, so mails holds just the accepted ones.
        if (composerMissing) return ServiceResult::failure(missingReason);
        mails.push_back(m);
        return ServiceResult::success();
    }
    ServiceResult captureJpeg(const std::string&) override { return ServiceResult::failure("none"); }
    ServiceResult playVideo(const std::string&, std::function<void()> onDone) override {
        // The callback runs before the call returns, and the result is a failure all the same.
        if (onDone) onDone();
        return ServiceResult::failure("none");
    }
    std::string deviceModel() const override { return "PC"; }
    std::string platformName() const override { return "Linux"; }
    std::string localeLanguage() const override { return "en"; }
};

// Members are built in the order they are declared: frames takes clock, and scenes_ takes display_
// and ctx_, so those must stay above them.
class ScreensWorld {
public:
    AppState myapp;
    BuildSettings settings;
    Folders folders;
    VirtualClock clock;
    FrameLoop frames{clock};
    ScriptedAudio audio;
    RecordingServices services;

    explicit ScreensWorld(int width = 1200, int height = 800) : display_(width, height) {
        namespace fs = std::filesystem;
        // The process id keeps test programs running side by side apart, and the counter separates
        // worlds within one process: with id 4711 the folders end in 4711_0, 4711_1 and so on.
        root_ = fs::temp_directory_path() /
                ("hm_screens_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        fs::create_directories(root_ / "res" / "images");
        fs::create_directories(root_ / "docs");
        std::ofstream(root_ / "res" / "images" / "HLIcon.png") << "icon";
        folders.resourceDir = (root_ / "res").string();
        folders.documentsDir = (root_ / "docs").string();

        settings.productUrlApple = "https://apps.example/apple/harmolin";
        settings.productUrlGoogle = "https://apps.example/google/harmolin";
        settings.productUrlAmazon = "https://apps.example/amazon/harmolin";
        settings.appleStoreId = "123456789";
        settings.androidPackageId = "org.example.harmolin";
        settings.appleMailStoreUrl = "https://apps.example/apple/harmolin?mail=1";
        settings.facebookPageUrl = "https://social.example/harmolin";
        settings.supportMail = "help@harmolin.example";
        myapp.device = "PC";

        ctx_.myapp = &myapp;
        ctx_.audio = &audio;
        ctx_.folders = &folders;
        ctx_.clock = &clock;
        ctx_.settings = &settings;
        ctx_.frames = &frames;
        ctx_.services = &services;
        scenes_ = std::make_unique<SceneManager>(display_, ctx_);
        // The manager is built from the context and the context points back to the manager, so
        // this pointer can only be set once the manager exists.
        ctx_.scenes = scenes_.get();
        registerScreenScenes(*scenes_);
        // The Coach is another module's; an empty scene holds its id here.
        scenes_->registerScene("vibe", [] { return std::make_unique<Scene>(); });
        frames.setAudio(&audio);
        frames.setAnimationStep([this](double now) {
            scenes_->update(now);
            display_.update(now);
        });
    }
    ~ScreensWorld() {
        // The scenes go first, while the folder and the objects their context points to still
        // exist.
        scenes_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    Display& display() { return display_; }
    SceneManager& scenes() { return *scenes_; }
    std::string resource(const std::string& name) const { return folders.resource(name); }

    // Opens a scene at once and runs a frame so it is shown.
    void open(const std::string& id) {
        scenes_->gotoScene(id, Transition::None);
        step(0);
    }
    // Runs frames for ms of virtual time (at least one frame).
    void step(double ms) {
        // Time is rounded up to whole frames: two and a half frames' worth of ms runs three, and 0
        // runs one because the test comes after the body.
        double end = clock.nowMs() + ms;
        do {
            clock.advance(FrameLoop::kFrameMs);
            frames.runFrame();
        } while (clock.nowMs() < end);
    }
    void touch(float x, float y, TouchPhase phase) {
        TouchEvent e;
        e.phase = phase;
        e.x = x;
        e.y = y;
        // Later phases carry the point where the finger went down, so a gesture has to begin with
        // Began; otherwise it would report the start of the previous one.
        if (phase == TouchPhase::Began) {
            startX_ = x;
            startY_ = y;
        }
        e.xStart = startX_;
        e.yStart = startY_;
        e.timeMs = clock.nowMs();
        display_.dispatchTouch(e);
    }
    void tapAt(float x, float y) {
        touch(x, y, TouchPhase::Began);
        step(0);
        touch(x, y, TouchPhase::Ended);
        step(0);
    }
    // Touches the centre of a named object (fails the test when it is not on the stage).
    void touchOn(const std::string& name, TouchPhase phase) {
        DisplayObject* o = display_.find(name);
        // A failed assertion leaves only this function, so tap still goes on to its frames and its
        // second touch.
        ASSERT_NE(o, nullptr) << name;
        // Measured anew for each phase, so the release follows an object that moved or changed
        // size during the press.
        Bounds b = o->stageBounds();
        touch((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, phase);
    }
    void tap(const std::string& name) {
        touchOn(name, TouchPhase::Began);
        step(0);
        touchOn(name, TouchPhase::Ended);
        step(0);
    }
    // How often a lifecycle call ("menu:show:will") was made.
    int count(const std::string& call) const {
        const auto& log = scenes_->lifecycleLog();
        return static_cast<int>(std::count(log.begin(), log.end(), call));
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    Display display_;
    AppContext ctx_;
    std::unique_ptr<SceneManager> scenes_;
    std::filesystem::path root_;
    float startX_ = 0, startY_ = 0;
};

}  // namespace hm::test
