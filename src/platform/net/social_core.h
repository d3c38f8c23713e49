#pragma once
// What both desktop social clients share: a worker thread for their requests, the guarded
// road back onto the UI thread, and one browser authorisation at a time (the loopback
// listener, the full-screen panel, cancel and time-out).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/post.h"
#include "platform/net/answers.h"
#include "platform/net/auth_store.h"
#include "platform/net/http.h"
#include "platform/net/loopback_listener.h"
#include "platform/services/social.h"

namespace hm {
struct BuildSettings;
class Services;
}  // namespace hm

namespace hm::net {

// Everything a client is handed; all of it outlives the client.
struct SocialEnv {
    const BuildSettings* settings = nullptr;
    Services* services = nullptr;  // opens the authorisation page in the browser
    UiPoster* ui = nullptr;
    AuthorisationPrompt* prompt = nullptr;
    AuthStore* store = nullptr;
    std::string resourceDir;       // where image names without a folder are looked up
    SocialTimeouts timeouts;
};

class ClientCore {
public:
    explicit ClientCore(SocialEnv env);
    ~ClientCore();
    ClientCore(const ClientCore&) = delete;
    ClientCore& operator=(const ClientCore&) = delete;

    const SocialEnv& env() const { return env_; }

    // Runs fn on the UI thread later, unless the client is gone by then.
    void onUi(std::function<void()> fn);
    // Runs work on the worker thread, then `then` with its result on the UI thread. A step
    // that throws (on bytes from the network, say) gives T's empty value, a failure, instead
    // of ending the app.
    template <class T>
    void call(std::function<T()> work, std::function<void(T)> then) {
        enqueue([this, work = std::move(work), then = std::move(then)]() mutable {
            auto result = std::make_shared<T>();
            try {
                *result = work();
            } catch (const std::exception& e) {
                failedStep(e.what());
            }
            onUi([then = std::move(then), result] { then(std::move(*result)); });
        });
    }
    // One request with the client's time-outs, ended early when the client goes (worker only).
    HttpResponse http(HttpRequest request) const;

    // --- The browser authorisation (UI thread) ---
    // Starts one; returns its number, which later steps check with current() so that the
    // answers of a cancelled or timed-out one are dropped.
    uint64_t begin();
    bool current(uint64_t id) const { return active_ && id == id_; }
    bool active() const { return active_; }
    // Listens for the callback at a loopback address setting (http://127.0.0.1:PORT/PATH).
    // onOutcome runs on the UI thread, only for the current authorisation. The address the
    // service is to send the browser to is returned; "" when the setting is not a loopback
    // address or nothing can listen there (why says which).
    std::string listen(const std::string& setting, std::function<bool(const Params&)> accept,
                       std::function<void(const LoopbackListener::Outcome&)> onOutcome, std::string* why);
    // Opens the page in the browser and the panel over the app. False when the browser could
    // not be opened.
    bool showPage(const std::string& url, const AuthorisationInfo& info, std::function<void()> onCancel,
                  std::function<void(const std::string&)> onCode);
    // Ends the current authorisation: listener stopped, panel closed.
    void end();

    // "name" in a resource folder or a full path.
    std::string resolveImage(const std::string& image) const;

private:
    void enqueue(std::function<void()> job);
    static void failedStep(const char* what);
    void workerLoop();

    SocialEnv env_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::atomic<bool> abort_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    LoopbackListener listener_;
    uint64_t id_ = 0;
    bool active_ = false;
    std::thread worker_;
};

}  // namespace hm::net
