/*
 * Plays each video on a thread of its own and hands pictures, places and outcomes to the UI thread
 * as posted closures. MpvVideo::open creates a Core, starts Core::run on a new thread and returns
 * an MpvSession whose methods only queue Commands. The thread sleeps on `wake` until a command, a
 * libmpv callback or the poll time gives it work, then carries out commands, drains events and
 * draws. What both threads touch is guarded by Core::mutex, and no libmpv call is made while it is
 * held. Closing a session sets `stop` without waiting; the thread frees libmpv's objects itself,
 * and joinFinished collects it later.
 */
#include "platform/sdl/mpv_video.h"

#include <SDL.h>
#include <mpv/client.h>
#include <mpv/render.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

namespace hm {

namespace {

// libmpv and the 200-odd libraries it brings are loaded when the first video opens, on the
// session's thread, not when the app starts: only the tutorials play videos.
#define HM_MPV_FUNCTIONS(X)                                                                              \
    X(mpv_create) X(mpv_initialize) X(mpv_terminate_destroy) X(mpv_set_option_string) X(mpv_set_property) \
    X(mpv_get_property) X(mpv_get_property_string) X(mpv_observe_property) X(mpv_command) X(mpv_free)     \
    X(mpv_wait_event) X(mpv_set_wakeup_callback) X(mpv_error_string) X(mpv_render_context_create)       \
    X(mpv_render_context_free) X(mpv_render_context_render) X(mpv_render_context_set_update_callback)   \
    X(mpv_render_context_update)

// Holds one pointer for each listed function, typed from the header's own declaration, so a call
// through lib() is checked like a direct call.
struct Library {
#define HM_MPV_POINTER(name) decltype(&::name) name = nullptr;
    HM_MPV_FUNCTIONS(HM_MPV_POINTER)
#undef HM_MPV_POINTER
    std::string error;  // empty once every function is there
};

Library loadLibrary() {
    Library l;
    // The library of the API this was built against: libmpv.so.2 for version 2.x.
    const std::string file = "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16);
    // RTLD_NOW resolves the symbols here, so a broken installation fails with a message now and
    // not in the middle of a video.
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        // dlerror clears its message when it is read, so it is fetched once and kept.
        const char* e = dlerror();
        l.error = file + " could not be loaded" + (e ? std::string(" (") + e + ")" : std::string());
        return l;
    }
// Only the first missing function is named. Once `error` is set, start() gives up before it calls
// through any of these pointers.
#define HM_MPV_LOAD(fn)                                             \
    l.fn = reinterpret_cast<decltype(&::fn)>(dlsym(h, #fn));       \
    if (!l.fn && l.error.empty()) l.error = file + " has no " #fn;
    HM_MPV_FUNCTIONS(HM_MPV_LOAD)
#undef HM_MPV_LOAD
    return l;  // never unloaded: its threads may outlive any one session
}

const Library& lib() {
    // The static is initialised once even when two session threads arrive together: the second
    // waits for the first. A failed load is kept too, so later videos report the same error
    // without another try.
    static const Library l = loadLibrary();
    return l;
}

// What the owner asked for, carried out on the session's thread in order.
struct Command {
    enum Kind { Pause, SeekTo, SeekBy, Volume } kind;
    // Pause: nonzero pauses, zero plays. SeekTo: seconds from the start. SeekBy: seconds, negative
    // to go back. Volume: 0 to 100.
    double value = 0;
};

constexpr size_t kMaxFrames = 4;  // pictures in flight: shown, waiting, being drawn, spare
// How often the place is read while playing: a still picture lasts seconds in our videos, and
// libmpv tells the picture's place only when a new one comes.
constexpr auto kPollEvery = std::chrono::milliseconds(100);

// The default case calls into libmpv, so this may be used only after start() has found the library
// loaded.
std::string playError(int code) {
    switch (code) {
    case MPV_ERROR_LOADING_FAILED: return "the file is missing or cannot be read";
    case MPV_ERROR_UNKNOWN_FORMAT: return "the file is damaged or is not a video";
    case MPV_ERROR_NOTHING_TO_PLAY: return "the file holds nothing to play";
    case MPV_ERROR_VO_INIT_FAILED: return "its pictures cannot be shown";
    default: return std::string("it cannot be played (") + lib().mpv_error_string(code) + ")";
    }
}

}  // namespace

// Shared ownership lets a posted closure hold the Core, which may outlive both the session and its
// thread.
struct MpvVideo::Core : std::enable_shared_from_this<MpvVideo::Core> {
    Core(UiPoster& poster, Config cfg, std::string file, VideoEvents ev)
        : ui(poster), config(cfg), path(std::move(file)), events(std::move(ev)) {}

    UiPoster& ui;
    const Config config;
    const std::string path;

    // Shared between the threads, under mutex.
    std::mutex mutex;
    std::condition_variable wake;
    // The reasons to wake. Each is set under the mutex and is part of the wait's condition in
    // run(), so a signal that comes while the thread is busy is not lost.
    bool stop = false, mpvEvents = false, renderUpdate = false;
    std::deque<Command> commands;
    std::shared_ptr<PixelFrame> latest;  // drawn, not yet taken by the UI thread
    // True while a closure that will take `latest` is on its way to the UI thread, which keeps at
    // most one of them queued.
    bool framePosted = false;
    double position = 0;
    // `paused` is what libmpv reports, not what the owner last asked for.
    bool paused = false, progressPosted = false;
    // Set as the last step of run(), after teardown, so that joining a finished thread hardly
    // waits.
    std::atomic<bool> finished{false};

    // UI thread only: the owner's callbacks, and whether the owner still listens.
    VideoEvents events;
    // A plain bool without a lock: posted closures read it and the session's destructor clears it,
    // so a session has to be destroyed on the UI thread.
    bool listening = true;

    // The session's thread only.
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;
    // Every frame made for this session. One whose only reference is the pool's own is free to be
    // drawn into again.
    std::vector<std::shared_ptr<PixelFrame>> pool;
    bool done = false;  // ended or failed has been posted: nothing more is reported
    // Set once a file with a picture is open. Until then the place is not polled and changes of
    // the sound output are ignored.
    bool loaded = false;
    bool toldSilent = false;
    double timePos = 0;  // the place of the picture shown, as libmpv tells it

    void run();
    bool start(std::string* why);
    void carryOut(const Command& c);
    void drainEvents();
    void drawFrame();
    // Where playback stands: the sound's place when there is sound (it moves on between
    // pictures), else the picture's; reported when it changed.
    void readPlace();
    std::shared_ptr<PixelFrame> freeFrame(int w, int h);
    void teardown();

    // Runs fn on the UI thread while the owner listens.
    void toUi(std::function<void(Core&)> fn) {
        // `listening` is tested when the closure runs, not when it is posted, so closing a session
        // also silences reports that are already queued.
        ui.post([self = shared_from_this(), fn = std::move(fn)] {
            if (self->listening) fn(*self);
        });
    }
    void silent(const std::string& why) {
        if (toldSilent) return;
        toldSilent = true;
        toUi([why](Core& c) {
            if (c.events.silent) c.events.silent(why);
        });
    }
    // Whether the file has a sound track.
    bool hasSound() {
        char* aid = lib().mpv_get_property_string(mpv, "aid");
        const bool sound = aid && std::strcmp(aid, "no") != 0 && std::strcmp(aid, "auto") != 0;
        lib().mpv_free(aid);
        return sound;
    }
    // The first outcome wins: after an end or a failure, later failures are dropped.
    void fail(const std::string& why) {
        if (done) return;
        done = true;
        toUi([why](Core& c) {
            if (c.events.failed) c.events.failed(why);
        });
    }
};

void MpvVideo::Core::run() {
    std::string why;
    // A failed start may have created the player already, so teardown runs on this path as well.
    if (!start(&why)) {
        fail(why);
        teardown();
        finished = true;
        return;
    }
    auto nextPoll = std::chrono::steady_clock::now() + kPollEvery;
    for (;;) {
        std::deque<Command> todo;
        bool events = false, redraw = false, poll = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Wakes at nextPoll even without a signal. A command that comes 30 ms into the wait is
            // handled at once and leaves nextPoll alone, so the poll still falls due at 100 ms.
            wake.wait_until(lock, nextPoll, [&] { return stop || mpvEvents || renderUpdate || !commands.empty(); });
            // Stopping comes before queued commands, which are dropped.
            if (stop) break;
            // The work is taken out under the lock and done after it is released, because libmpv's
            // callbacks and the UI thread's push() need the same mutex.
            todo.swap(commands);
            events = mpvEvents;
            redraw = renderUpdate;
            // Cleared before the work is done: a callback that fires meanwhile sets its flag
            // again, and the next wait returns at once.
            mpvEvents = renderUpdate = false;
            poll = loaded && !done && !paused;
        }
        for (const Command& c : todo) carryOut(c);
        if (events) drainEvents();
        if (redraw) drawFrame();
        if (std::chrono::steady_clock::now() >= nextPoll) {
            if (poll) readPlace();
            // Moved on even when nothing was polled; a time left in the past would make every wait
            // return at once and the loop spin.
            nextPoll = std::chrono::steady_clock::now() + kPollEvery;
        }
    }
    teardown();
    finished = true;
}

// On failure sets `why` and leaves whatever was created in `mpv` and `render` for teardown to
// free.
bool MpvVideo::Core::start(std::string* why) {
    if (!lib().error.empty()) {
        *why = "video playback needs libmpv: " + lib().error;
        return false;
    }
    mpv = lib().mpv_create();
    if (!mpv) {
        *why = "video playback could not be started on this system";
        return false;
    }
    // Only what this file needs: no configuration files, scripts, key bindings, on-screen
    // controller, network helpers or files found next to it.
    const std::pair<const char*, const char*> options[] = {
        {"vo", "libmpv"},
        {"ao", !config.audio ? "null" : config.audioOutput.c_str()},
        {"audio-fallback-to-null", "yes"},
        {"hwdec", "no"},
        {"terminal", "no"},
        {"config", "no"},
        {"load-scripts", "no"},
        {"osc", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        {"hr-seek", "yes"},
        {"keep-open", "no"},
        {"idle", "yes"},
    };
    // An empty value is skipped, so an empty audioOutput leaves "ao" unset and libmpv chooses. The
    // options go in before mpv_initialize because some of them, such as "config", count only then.
    for (const auto& [name, value] : options)
        if (*value) lib().mpv_set_option_string(mpv, name, value);
    if (lib().mpv_initialize(mpv) < 0) {
        *why = "video playback could not be started on this system";
        return false;
    }
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    // Created before the file is loaded, since the "libmpv" video output draws through this
    // context.
    if (lib().mpv_render_context_create(&render, mpv, params) < 0) {
        // Keeps teardown from freeing a context that was never made.
        render = nullptr;
        *why = "video pictures cannot be drawn on this system";
        return false;
    }
    // Both callbacks come from libmpv's own threads: they only note the work and wake ours.
    lib().mpv_set_wakeup_callback(
        mpv,
        [](void* p) {
            // A raw pointer is enough: the thread's own reference keeps the Core alive until run()
            // returns, and teardown has ended the player by then.
            auto* c = static_cast<Core*>(p);
            std::lock_guard<std::mutex> lock(c->mutex);
            c->mpvEvents = true;
            c->wake.notify_one();
        },
        this);
    lib().mpv_render_context_set_update_callback(
        render,
        [](void* p) {
            auto* c = static_cast<Core*>(p);
            std::lock_guard<std::mutex> lock(c->mutex);
            c->renderUpdate = true;
            c->wake.notify_one();
        },
        this);
    // Changes of both properties arrive as events, from which drainEvents updates timePos and
    // `paused`.
    lib().mpv_observe_property(mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    lib().mpv_observe_property(mpv, 0, "pause", MPV_FORMAT_FLAG);
    // The file name goes as one argument, never through a command line parser.
    const char* load[] = {"loadfile", path.c_str(), nullptr};
    // Success means only that the command was accepted. Whether the file opens is told later, by a
    // FILE_LOADED or END_FILE event.
    int rc = lib().mpv_command(mpv, load);
    if (rc < 0) {
        *why = playError(rc);
        return false;
    }
    return true;
}

void MpvVideo::Core::carryOut(const Command& c) {
    switch (c.kind) {
    case Command::Pause: {
        int flag = c.value != 0 ? 1 : 0;
        lib().mpv_set_property(mpv, "pause", MPV_FORMAT_FLAG, &flag);
        break;
    }
    case Command::SeekTo:
    case Command::SeekBy: {
        // to_string gives 12.5 as "12.500000". The decimal point depends on LC_NUMERIC, which the
        // MpvVideo constructor sets to "C". "exact" seeks to the place itself and not to a nearby
        // keyframe.
        std::string amount = std::to_string(c.value);
        const char* cmd[] = {"seek", amount.c_str(), c.kind == Command::SeekTo ? "absolute+exact" : "relative+exact",
                             nullptr};
        lib().mpv_command(mpv, cmd);
        break;
    }
    case Command::Volume: {
        double v = std::clamp(c.value, 0.0, 100.0);
        lib().mpv_set_property(mpv, "volume", MPV_FORMAT_DOUBLE, &v);
        break;
    }
    }
}

// One wakeup can stand for several events, so the queue is read until it is empty; the zero
// timeout keeps mpv_wait_event from blocking. An event's data is valid only until the next call.
void MpvVideo::Core::drainEvents() {
    for (;;) {
        mpv_event* e = lib().mpv_wait_event(mpv, 0);
        if (!e || e->event_id == MPV_EVENT_NONE) return;
        switch (e->event_id) {
        case MPV_EVENT_FILE_LOADED: {
            char* vid = lib().mpv_get_property_string(mpv, "vid");
            bool picture = vid && std::strcmp(vid, "no") != 0;
            lib().mpv_free(vid);
            if (!picture) {
                // The END_FILE event that follows a stop has neither the error nor the end-of-file
                // reason, so it adds no second report.
                const char* stopCmd[] = {"stop", nullptr};
                lib().mpv_command(mpv, stopCmd);
                fail("the file holds no picture");
                break;
            }
            double duration = 0;
            // A length that is unknown or not finite is reported as 0.
            if (lib().mpv_get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &duration) < 0 || !std::isfinite(duration))
                duration = 0;
            loaded = true;
            toUi([duration](Core& c) {
                if (c.events.opened) c.events.opened(duration);
            });
            if (!config.audio && hasSound()) silent(config.noAudioReason);
            break;
        }
        case MPV_EVENT_AUDIO_RECONFIG: {
            // The output libmpv opened for the sound: "null" when the one asked for failed.
            if (!config.audio || !loaded || !hasSound()) break;
            // With "audio-fallback-to-null" an output that cannot be opened does not stop the
            // video; it plays on with "null" as its output, which is how the loss of sound is
            // noticed here.
            char* ao = lib().mpv_get_property_string(mpv, "current-ao");
            if (!ao || std::strcmp(ao, "null") == 0)
                silent("no sound output could be opened for it" +
                       (config.audioOutput.empty() ? std::string() : " (" + config.audioOutput + ")"));
            lib().mpv_free(ao);
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(e->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                fail(playError(end->error));
            } else if (end->reason == MPV_END_FILE_REASON_EOF && !done) {
                // The thread does not end with the file: it goes on waiting until the session is
                // closed.
                done = true;
                toUi([](Core& c) {
                    if (c.events.ended) c.events.ended();
                });
            }
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* p = static_cast<const mpv_event_property*>(e->data);
            // The format is checked before the data is read, because a property that has no value
            // at the moment comes with another format and no data.
            if (p->format == MPV_FORMAT_DOUBLE && std::strcmp(p->name, "time-pos") == 0) {
                timePos = *static_cast<const double*>(p->data);
            } else if (p->format == MPV_FORMAT_FLAG && std::strcmp(p->name, "pause") == 0) {
                std::lock_guard<std::mutex> lock(mutex);
                paused = *static_cast<const int*>(p->data) != 0;
            } else {
                break;
            }
            readPlace();
            break;
        }
        default: break;
        }
    }
}

void MpvVideo::Core::readPlace() {
    // With sound at 7.3 s under a still picture from 5.0 s the place is 7.3; without a usable
    // sound place it stays 5.0.
    double place = timePos, sound = 0;
    if (lib().mpv_get_property(mpv, "audio-pts", MPV_FORMAT_DOUBLE, &sound) >= 0 && std::isfinite(sound) && sound >= 0)
        place = sound;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        position = place;
        post = !progressPosted;
        progressPosted = true;
    }
    // One report at a time: the UI thread reads the newest values when it runs.
    if (post)
        toUi([](Core& c) {
            double pos;
            bool pause;
            {
                // The values are copied and the flag cleared under one lock, so a newer place gets
                // its own report. The callback runs after the lock is released because it may call
                // the session, whose push() locks the same mutex.
                std::lock_guard<std::mutex> lock(c.mutex);
                pos = c.position;
                pause = c.paused;
                c.progressPosted = false;
            }
            if (c.events.progress) c.events.progress(pos, pause);
        });
}

// Returns a frame nobody else holds, resized if need be, or null when all kMaxFrames are in use.
// Only this thread hands out pool frames, so a count of 1 cannot rise meanwhile.
std::shared_ptr<PixelFrame> MpvVideo::Core::freeFrame(int w, int h) {
    for (auto& f : pool) {
        // Only the pool holds it: nobody reads it any more.
        if (f.use_count() == 1) {
            // use_count() gives no ordering by itself; the fence makes sure the last reader's
            // accesses are over before the pixels are overwritten.
            std::atomic_thread_fence(std::memory_order_acquire);
            if (f->width != w || f->height != h) f->resize(w, h);
            return f;
        }
    }
    if (pool.size() >= kMaxFrames) return nullptr;
    auto f = std::make_shared<PixelFrame>();
    f->resize(w, h);
    pool.push_back(f);
    return f;
}

void MpvVideo::Core::drawFrame() {
    uint64_t flags = lib().mpv_render_context_update(render);
    // The update callback can also fire without a new picture, and then there is nothing to draw.
    if (!(flags & MPV_RENDER_UPDATE_FRAME)) return;
    int64_t vw = 0, vh = 0;
    if (lib().mpv_get_property(mpv, "dwidth", MPV_FORMAT_INT64, &vw) < 0 ||
        lib().mpv_get_property(mpv, "dheight", MPV_FORMAT_INT64, &vh) < 0 || vw <= 0 || vh <= 0)
        return;
    // The 1.0 prevents enlarging, and one factor for both sides keeps the shape. With limits of
    // 1920x1200, a 3840x2160 video gets min(1, 0.5, 0.556) = 0.5 and is drawn at 1920x1080.
    double scale = std::min({1.0, static_cast<double>(config.maxWidth) / static_cast<double>(vw),
                             static_cast<double>(config.maxHeight) / static_cast<double>(vh)});
    int w = std::max(1, static_cast<int>(std::lround(static_cast<double>(vw) * scale)));
    // A very flat picture would round to no height: 10000x2 at 0.192 gives 0.38, hence the minimum
    // of 1.
    int h = std::max(1, static_cast<int>(std::lround(static_cast<double>(vh) * scale)));
    std::shared_ptr<PixelFrame> f = freeFrame(w, h);
    if (!f) return;  // the UI thread is behind: this picture is skipped
    int size[2] = {w, h};
    char format[] = "bgr0";
    size_t stride = f->stride;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, f->bytes.data()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    // After a failure `latest` is untouched, and the frame is free again once `f` goes out of
    // scope.
    if (lib().mpv_render_context_render(render, params) < 0) return;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A picture the UI thread has not taken yet is replaced, which returns its frame to the
        // pool.
        latest = f;
        post = !framePosted;
        framePosted = true;
    }
    if (post)
        toUi([](Core& c) {
            std::shared_ptr<const PixelFrame> shown;
            {
                std::lock_guard<std::mutex> lock(c.mutex);
                shown = std::move(c.latest);
                c.latest.reset();
                c.framePosted = false;
            }
            if (shown && c.events.frame) c.events.frame(std::move(shown));
        });
}

void MpvVideo::Core::teardown() {
    // The render context goes before the player it draws for.
    if (render) lib().mpv_render_context_free(render);
    render = nullptr;
    // Waits until the player has shut down, so no callback can reach this Core afterwards.
    if (mpv) lib().mpv_terminate_destroy(mpv);
    mpv = nullptr;
}

namespace {

class MpvSession : public VideoSession {
public:
    explicit MpvSession(std::shared_ptr<MpvVideo::Core> core) : core_(std::move(core)) {}
    // Does not wait for the thread, so closing a video never holds up the UI. The thread stays
    // listed in MpvVideo until joinFinished joins it.
    ~MpvSession() override {
        core_->listening = false;
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->stop = true;
        core_->wake.notify_one();
    }
    void setPaused(bool paused) override { push({Command::Pause, paused ? 1.0 : 0.0}); }
    void seekTo(double seconds) override { push({Command::SeekTo, std::max(0.0, seconds)}); }
    void seekBy(double seconds) override { push({Command::SeekBy, seconds}); }
    void setVolume(int volume) override { push({Command::Volume, static_cast<double>(std::clamp(volume, 0, 100))}); }

private:
    // Only the last queued command is compared. SeekTo 3, SeekTo 4 leaves just 4, while SeekTo 3,
    // Pause, SeekTo 4 keeps all three. SeekBy is never merged, since each step adds to the one
    // before.
    void push(Command c) {
        std::lock_guard<std::mutex> lock(core_->mutex);
        // A seek replaces a seek that has not been carried out yet: only where the finger is
        // now matters.
        if (c.kind == Command::SeekTo && !core_->commands.empty() && core_->commands.back().kind == Command::SeekTo)
            core_->commands.back() = c;
        else
            core_->commands.push_back(c);
        core_->wake.notify_one();
    }
    std::shared_ptr<MpvVideo::Core> core_;
};

}  // namespace

std::string mpvAudioOutputFor(const std::string& sdlDriver) {
    static const std::pair<const char*, const char*> kOutputs[] = {
        {"pulseaudio", "pulse"}, {"pipewire", "pipewire"}, {"alsa", "alsa"}, {"jack", "jack"},
        {"sndio", "sndio"},      {"dsp", "oss"},
    };
    for (const auto& [driver, output] : kOutputs)
        if (sdlDriver == driver) return output;
    return "";
}

std::string currentSdlAudioDriver() {
    const char* d = SDL_GetCurrentAudioDriver();
    // SDL returns null while its audio is not started, and a std::string must not be built from
    // null.
    return d ? d : "";
}

// setlocale changes the whole process, so it is done here, before this object starts any thread.
MpvVideo::MpvVideo(UiPoster& ui, Config config) : ui_(ui), config_(config) {
    // libmpv refuses to start unless numbers are read and written the C way.
    std::setlocale(LC_NUMERIC, "C");
}

MpvVideo::~MpvVideo() { joinFinished(true); }

// Joins the threads that have finished or, with `all`, stops and joins every one. Entries leave
// the list under mutex_, but the joins happen after it is released.
void MpvVideo::joinFinished(bool all) {
    std::vector<Thread> ending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (all || it->core->finished) {
                ending.push_back(std::move(*it));
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Thread& t : ending) {
        if (all) {
            std::lock_guard<std::mutex> lock(t.core->mutex);
            t.core->listening = false;
            t.core->stop = true;
            t.core->wake.notify_one();
        }
        // The Core's lock has been released by now: run() needs it to see `stop`, so a join with
        // it held would never return.
        if (t.thread.joinable()) t.thread.join();
    }
}

// Threads of sessions that are still open are counted too.
size_t MpvVideo::runningThreads() {
    joinFinished(false);
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size();
}

// Returns before the file has been opened, so a bad file is reported through events.failed. Null,
// with `why` set, means only that no thread could be started.
std::unique_ptr<VideoSession> MpvVideo::open(const std::string& path, VideoEvents events, std::string* why) {
    joinFinished(false);
    auto core = std::make_shared<Core>(ui_, config_, path, std::move(events));
    Thread t;
    t.core = core;
    try {
        // The lambda's copy of `core` keeps the state alive until run() returns, even if the
        // session is gone by then.
        t.thread = std::thread([core] { core->run(); });
    } catch (const std::system_error&) {
        if (why) *why = "video playback could not be started (no thread)";
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threads_.push_back(std::move(t));
    }
    return std::make_unique<MpvSession>(core);
}

}  // namespace hm
