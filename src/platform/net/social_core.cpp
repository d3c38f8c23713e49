#include "platform/net/social_core.h"

#include "core/log.h"
#include "platform/services/services.h"

namespace hm::net {

ClientCore::ClientCore(SocialEnv env) : env_(std::move(env)) {
    worker_ = std::thread([this] { workerLoop(); });
}

ClientCore::~ClientCore() {
    // Threads first: they post through alive_.
    abort_ = true;
    {
        // Locking after abort_ is set means the worker has either seen the flag or is already
        // waiting, so the wake-up below cannot be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    listener_.stop();
    alive_.reset();
    if (active_ && env_.prompt && env_.prompt->isOpen()) env_.prompt->close();
}

void ClientCore::onUi(std::function<void()> fn) {
    if (!env_.ui) return;
    // The test and fn run in one go on the UI thread, so the client has to be destroyed on that
    // thread too, or it could go between them.
    std::weak_ptr<int> alive = alive_;
    env_.ui->post([alive, fn = std::move(fn)] {
        if (alive.lock()) fn();
    });
}

void ClientCore::failedStep(const char* what) { logLine(std::string("a social client's step failed: ") + what); }

void ClientCore::enqueue(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ClientCore::workerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return abort_ || !jobs_.empty(); });
            if (abort_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run outside the lock, so that enqueue() does not have to wait for a slow request.
        job();
    }
}

HttpResponse ClientCore::http(HttpRequest request) const {
    request.connectTimeoutMs = env_.timeouts.connectMs;
    request.timeoutMs = env_.timeouts.requestMs;
    return performHttp(request, &abort_);
}

uint64_t ClientCore::begin() {
    // A new number outdates the old callbacks: after 3 comes 4, and current(3) is false from then
    // on.
    end();
    active_ = true;
    return ++id_;
}

std::string ClientCore::listen(const std::string& setting, std::function<bool(const Params&)> accept,
                               std::function<void(const LoopbackListener::Outcome&)> onOutcome, std::string* why) {
    UrlParts p;
    if (!parseUrl(setting, &p) || p.scheme != "http" || !isLoopbackHost(p.host)) {
        if (why) *why = "the callback address is not on the loopback";
        return "";
    }
    // The listener gets the bare path: "/cb?x=1" becomes "/cb", and a path without "?" or "#"
    // stays whole.
    std::string path = p.path.substr(0, p.path.find_first_of("?#"));
    const uint64_t id = id_;
    auto done = [this, id, onOutcome = std::move(onOutcome)](const LoopbackListener::Outcome& o) {
        onUi([this, id, onOutcome, o] {
            if (current(id)) onOutcome(o);
        });
    };
    if (!listener_.start(p.port, path, std::move(accept), env_.timeouts.authorisationMs, done, why)) return "";
    // The listener binds 127.0.0.1 alone, so that is the address the browser is sent to.
    return "http://127.0.0.1:" + std::to_string(listener_.port()) + path;
}

bool ClientCore::showPage(const std::string& url, const AuthorisationInfo& info, std::function<void()> onCancel,
                          std::function<void(const std::string&)> onCode) {
    if (!env_.services) return false;
    ServiceResult opened = env_.services->openURL(url);
    if (!opened) {
        logLine(info.service + ": the browser could not be opened: " + opened.reason);
        return false;
    }
    if (env_.prompt) env_.prompt->open(info, std::move(onCancel), std::move(onCode));
    return true;
}

void ClientCore::end() {
    listener_.stop();
    if (active_ && env_.prompt && env_.prompt->isOpen()) env_.prompt->close();
    active_ = false;
}

// "/tmp/a.png" stays as it is, while "a.png" is looked up under resourceDir.
std::string ClientCore::resolveImage(const std::string& image) const {
    if (!image.empty() && image[0] == '/') return image;
    return env_.resourceDir + "/" + image;
}

}  // namespace hm::net
