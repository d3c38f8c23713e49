#pragma once
// Catches the one request a login page sends the browser back with: a small HTTP server on
// 127.0.0.1 only, for one path, that takes only the expected callback (its state or token is
// checked by `accept`), answers the browser with a short page, and gives up at a deadline.
// Several connections are served at once, each with a read time-out and a deadline of its own,
// so a local program that opens a connection and dawdles neither holds up the real callback
// nor the app's quitting: stop() ends every connection at once.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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
    // How long a connection may stay silent, and how long it may last in all.
    struct Limits {
        int readTimeoutMs = 2000;
        int connectionMs = 5000;
        int connections = 4;  // served at the same time
    };
    LoopbackListener();
    explicit LoopbackListener(Limits limits);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Listens on 127.0.0.1:port (0 = any free port) for GET `path`. A request whose query
    // `accept` refuses is answered 400 and the wait goes on. onDone runs once, on one of the
    // listener's threads, with the accepted query or the time-out; never after stop() has
    // returned, and never while stop() runs unless it began before.
    bool start(int port, const std::string& path, std::function<bool(const Params&)> accept, int timeoutMs,
               std::function<void(const Outcome&)> onDone, std::string* why);
    // The port listened on (after start).
    int port() const { return port_; }
    // Ends the wait and every open connection; onDone is not called.
    void stop();
    bool running() const { return serving_.joinable(); }

    // The page the browser shows after the callback.
    static const char* donePage();

private:
    class Server;
    // Runs onDone with o unless it ran already or the wait was stopped; true when it ran.
    bool finish(const Outcome& o);
    Limits limits_;
    int port_ = 0;
    std::string path_;
    std::function<bool(const Params&)> accept_;
    std::function<void(const Outcome&)> onDone_;
    std::unique_ptr<Server> server_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;  // onDone ran, or must not run any more
    std::thread serving_;
    std::thread deadline_;
};

}  // namespace hm::net
