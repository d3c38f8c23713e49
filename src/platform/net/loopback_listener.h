#pragma once
// Catches the one request a login page sends the browser back with: a tiny HTTP listener on
// 127.0.0.1 only, for one path, that takes only the expected callback (its state or token is
// checked by `accept`), answers the browser with a short page, and gives up at a deadline.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/net/oauth1.h"

namespace hm::net {

class LoopbackListener {
public:
    struct Outcome {
        bool timedOut = false;
        Params query;  // the accepted callback's query parameters
    };
    LoopbackListener() = default;
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Listens on 127.0.0.1:port (0 = any free port) for GET `path`. A request whose query
    // `accept` refuses is answered 400 and the wait goes on. onDone runs once, on the
    // listener's thread, with the accepted query or the time-out; never after stop().
    bool start(int port, const std::string& path, std::function<bool(const Params&)> accept, int timeoutMs,
               std::function<void(const Outcome&)> onDone, std::string* why);
    // The port listened on (after start).
    int port() const { return port_; }
    // Ends the wait; onDone is not called.
    void stop();
    bool running() const { return thread_.joinable(); }

    // The page the browser shows after the callback.
    static const char* donePage();

private:
    void loop();
    bool serve(int client);
    int fd_ = -1;
    int port_ = 0;
    std::string path_;
    std::function<bool(const Params&)> accept_;
    std::function<void(const Outcome&)> onDone_;
    int timeoutMs_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace hm::net
