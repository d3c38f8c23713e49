/*
 * Waits on a background thread for one accepted browser callback. start() binds the socket, stores
 * the settings and launches loop(), which polls in short slices and hands each connection to
 * serve(). A refused request leaves the loop waiting; an accepted one, or the deadline, reports
 * through onDone and ends the thread. The socket stays open until stop(), which joins the thread
 * before closing it.
 */
#include "platform/net/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace hm::net {

namespace {
// Checked before each read of up to 1024 bytes, so the buffer can end slightly above it, at 9215
// bytes at most.
constexpr size_t kMaxRequestBytes = 8192;
constexpr int kPeerTimeoutMs = 2000;

// send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a browser that has
// already hung up into an error return instead of a SIGPIPE that could end the process.
void sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

void answer(int fd, int status, const char* reason, const std::string& html) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                      "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                      "Connection: close\r\nContent-Length: " +
                      std::to_string(html.size()) + "\r\n\r\n" + html;
    sendAll(fd, out);
}
}  // namespace

const char* LoopbackListener::donePage() {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Harmolin</title></head>"
           "<body><h2>Harmolin</h2><p>Done. You can close this page and return to Harmolin.</p></body></html>";
}

// Destroying a std::thread that is still joinable terminates the program, so the thread is joined
// here.
LoopbackListener::~LoopbackListener() { stop(); }

bool LoopbackListener::start(int port, const std::string& path, std::function<bool(const Params&)> accept,
                             int timeoutMs, std::function<void(const Outcome&)> onDone, std::string* why) {
    // Ends an earlier wait first, so the fields below are never rewritten while an old thread
    // reads them.
    stop();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (why) *why = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    // Lets a fixed port be bound again soon after an earlier login, while old connections still
    // linger in TIME_WAIT.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never any other interface
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        // The reason is built before close(), which could overwrite errno.
        if (why) *why = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // With port 0 the system picks the port, so the real number is read back from the socket for
    // port().
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    fd_ = fd;
    port_ = ntohs(addr.sin_port);
    path_ = path.empty() ? "/" : path;
    accept_ = std::move(accept);
    onDone_ = std::move(onDone);
    timeoutMs_ = timeoutMs;
    // Must be cleared before the thread starts, because the stop() above left it true and loop()
    // would end at once.
    stop_ = false;
    thread_ = std::thread([this] { loop(); });
    return true;
}

// Joining before closing matters: the thread would otherwise poll a closed descriptor, or one
// reused elsewhere. It must not be called from accept or onDone, since the thread would then join
// itself.
void LoopbackListener::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void LoopbackListener::loop() {
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the deadline unaffected by changes to the system time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    while (!stop_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            if (!stop_ && onDone_) onDone_(Outcome{true, {}});
            return;
        }
        pollfd p{fd_, POLLIN, 0};
        // Slices of at most 100 ms let the loop notice stop_ soon; with 30 ms left it waits just
        // 30. A time-out or an interrupted poll simply goes round again.
        int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
        if (rc <= 0 || !(p.revents & POLLIN)) continue;
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        bool done = serve(client);
        ::close(client);
        if (done) return;
    }
}

// Reads one request; true when it was the expected callback (onDone has run).
bool LoopbackListener::serve(int client) {
    // Bounds each recv, so a browser connection opened without sending data cannot hold the thread
    // there: 2000 ms becomes 2 s and 0 µs.
    timeval tv{kPeerTimeoutMs / 1000, (kPeerTimeoutMs % 1000) * 1000};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string req;
    char buf[1024];
    while (req.find("\r\n\r\n") == std::string::npos && req.size() < kMaxRequestBytes) {
        ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
    }
    size_t lineEnd = req.find("\r\n");
    if (lineEnd == std::string::npos) return false;
    std::string line = req.substr(0, lineEnd);
    // "GET /path?query HTTP/1.1"
    size_t sp1 = line.find(' ');
    size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    if (sp2 == std::string::npos || line.substr(0, sp1) != "GET") {
        answer(client, 405, "Method Not Allowed", "<html><body>Not here.</body></html>");
        return false;
    }
    std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = target.find('?');
    std::string path = target.substr(0, q);
    Params query = q == std::string::npos ? Params{} : parseForm(target.substr(q + 1));
    // Browsers may ask for other things, such as an icon; those get a 404 and do not end the wait.
    if (path != path_) {
        answer(client, 404, "Not Found", "<html><body>Not here.</body></html>");
        return false;
    }
    if (!accept_ || !accept_(query)) {
        answer(client, 400, "Bad Request", "<html><body>This is not the answer Harmolin is waiting for.</body></html>");
        return false;
    }
    // The page goes out before onDone runs, so the browser does not wait for the work done there.
    // stop_ is checked again because stop() may have begun during this request.
    answer(client, 200, "OK", donePage());
    if (!stop_ && onDone_) onDone_(Outcome{false, std::move(query)});
    return true;
}

}  // namespace hm::net
