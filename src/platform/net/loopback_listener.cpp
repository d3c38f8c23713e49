#include "platform/net/loopback_listener.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>

namespace hm::net {

namespace {
using Clock = std::chrono::steady_clock;

constexpr size_t kMaxRequestBytes = 8192;
constexpr int kStopCheckMs = 50;

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ip.clear();
    port = 0;
    if (rc != 0 || addr.ss_family != AF_INET) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    char text[INET_ADDRSTRLEN] = {0};
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in->sin_port);
}

// One connection's socket: every wait ends at the read time-out, at the connection's own
// deadline, or when the listener stops, whichever comes first.
class TimedStream : public httplib::Stream {
public:
    TimedStream(int fd, Clock::time_point deadline, int readTimeoutMs, const std::atomic<bool>& stopping)
        : fd_(fd), deadline_(deadline), readTimeoutMs_(readTimeoutMs), stopping_(stopping) {}

    bool is_readable() const override { return have_ < got_ || wait(POLLIN); }
    bool is_writable() const override { return wait(POLLOUT); }

    ssize_t read(char* ptr, size_t size) override {
        if (have_ == got_) {
            if (!wait(POLLIN)) return -1;
            ssize_t n;
            do n = ::recv(fd_, buffer_, sizeof buffer_, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            have_ = 0;
            got_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, got_ - have_);
        std::memcpy(ptr, buffer_ + have_, n);
        have_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!wait(POLLOUT)) return -1;
        ssize_t n;
        do n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
    ::socket_t socket() const override { return fd_; }

private:
    bool wait(short events) const {
        const Clock::time_point end = std::min(deadline_, Clock::now() + std::chrono::milliseconds(readTimeoutMs_));
        for (;;) {
            if (stopping_) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd_, events, 0};
            const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kStopCheckMs)));
            // Ready, hung up or failed: the read or write that follows tells which.
            if (rc > 0) return true;
            if (rc < 0 && errno != EINTR) return false;
        }
    }

    int fd_;
    Clock::time_point deadline_;
    int readTimeoutMs_;
    const std::atomic<bool>& stopping_;
    char buffer_[2048];
    size_t have_ = 0, got_ = 0;
};

// A request's query string as the browser sent it (the part of the target after '?').
std::string queryOf(const std::string& target) {
    const size_t q = target.find('?');
    if (q == std::string::npos) return "";
    const size_t hash = target.find('#', q);
    return target.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
}

void page(httplib::Response& res, int status, const std::string& html) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(html, "text/html; charset=utf-8");
}
}  // namespace

// cpp-httplib's server, with each connection run on a TimedStream, one request per connection,
// and every open connection known so that stop() can end it.
class LoopbackListener::Server : public httplib::Server {
public:
    explicit Server(const Limits& limits) : limits_(limits) {
        set_socket_options([](::socket_t fd) {
            // Not SO_REUSEPORT: a port that another program listens on must stay refused.
            int yes = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        set_payload_max_length(kMaxRequestBytes);
        const size_t n = static_cast<size_t>(std::max(1, limits.connections));
        new_task_queue = [n] { return new httplib::ThreadPool(n); };
    }

    std::atomic<bool> stopping{false};

    // Shuts every open connection; their waits end at once.
    void endConnections() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }

private:
    bool process_and_close_socket(::socket_t sock) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_.insert(sock);
        }
        bool ok = false;
        if (!stopping) {
            TimedStream stream(sock, Clock::now() + std::chrono::milliseconds(limits_.connectionMs),
                               limits_.readTimeoutMs, stopping);
            bool closed = false;
            ok = process_request(stream, /*close_connection=*/true, closed, [](httplib::Request&) {});
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_.erase(sock);
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
        }
        return ok;
    }

    Limits limits_;
    std::mutex mutex_;
    std::set<int> open_;
};

const char* LoopbackListener::donePage() {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Harmolin</title></head>"
           "<body><h2>Harmolin</h2><p>Done. You can close this page and return to Harmolin.</p></body></html>";
}

LoopbackListener::LoopbackListener() : LoopbackListener(Limits{}) {}
LoopbackListener::LoopbackListener(Limits limits) : limits_(limits) {}
LoopbackListener::~LoopbackListener() { stop(); }

bool LoopbackListener::finish(const Outcome& o) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_) return false;
    finished_ = true;
    if (onDone_) onDone_(o);
    wake_.notify_all();
    return true;
}

bool LoopbackListener::start(int port, const std::string& path, std::function<bool(const Params&)> accept,
                             int timeoutMs, std::function<void(const Outcome&)> onDone, std::string* why) {
    stop();
    auto server = std::make_unique<Server>(limits_);
    int bound = -1;
    errno = 0;
    if (port == 0)
        bound = server->bind_to_any_port("127.0.0.1");  // never any other interface
    else if (port > 0 && port <= 65535 && server->bind_to_port("127.0.0.1", port))
        bound = port;
    if (bound <= 0) {
        if (why)
            *why = "cannot listen on 127.0.0.1:" + std::to_string(port) +
                   (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    port_ = bound;
    path_ = path.empty() ? "/" : path;
    accept_ = std::move(accept);
    onDone_ = std::move(onDone);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = false;
    }
    server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET") {
            page(res, 405, "<html><body>Not here.</body></html>");
        } else if (req.path != path_) {
            page(res, 404, "<html><body>Not here.</body></html>");
        } else {
            Params query = parseForm(queryOf(req.target));
            if (!accept_ || !accept_(query)) {
                page(res, 400, "<html><body>This is not the answer Harmolin is waiting for.</body></html>");
            } else {
                page(res, 200, donePage());
                finish(Outcome{false, std::move(query)});
            }
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    server_ = std::move(server);
    Server* s = server_.get();
    serving_ = std::thread([s] { s->listen_after_bind(); });
    // stop() must find it running, or it would not end it.
    for (int i = 0; i < 2000 && !s->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    deadline_ = std::thread([this, s, timeoutMs] {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            const bool ended = wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return finished_; });
            if (!ended) {
                finished_ = true;
                if (onDone_) onDone_(Outcome{true, {}});
            }
        }
        // The callback came, the time is up, or stop() ends it: no more connections.
        s->stop();
    });
    return true;
}

void LoopbackListener::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
    if (server_) {
        server_->stopping = true;
        server_->endConnections();
        server_->stop();
    }
    if (deadline_.joinable()) deadline_.join();
    if (serving_.joinable()) serving_.join();
    server_.reset();
}

}  // namespace hm::net
