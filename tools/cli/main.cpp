#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "core/log.h"
#include "cli.h"

namespace {

std::atomic<bool> g_interrupted{false};
extern "C" void onInterrupt(int) { g_interrupted = true; }

// Standard output that remembers why a write failed, so a full disk is told, not passed for done.
class StdoutBuf : public std::streambuf {
public:
    StdoutBuf() { setp(buf_, buf_ + sizeof buf_); }
    int error() const { return error_; }

protected:
    int overflow(int c) override {
        if (!drain()) return traits_type::eof();
        if (c != traits_type::eof()) sputc(static_cast<char>(c));
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        for (const char* p = pbase(); p < pptr();) {
            const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<size_t>(pptr() - p));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (!error_) error_ = n < 0 ? errno : EIO;
                setp(buf_, buf_ + sizeof buf_);
                return false;
            }
            p += n;
        }
        setp(buf_, buf_ + sizeof buf_);
        return true;
    }
    char buf_[8192];
    int error_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Engine diagnostics only with a leading --debug; the commands say what went wrong themselves.
    const bool debug = !args.empty() && args[0] == "--debug";
    if (debug) args.erase(args.begin());
    hm::setDebugOutput(debug);

    // The first Ctrl-C lets a render clean up behind itself; a second one ends the process.
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    hm::CliEnv env;
    env.progressBar = ::isatty(STDERR_FILENO) == 1;
    env.interrupted = &g_interrupted;
    StdoutBuf outBuf;
    std::ostream out(&outBuf);
    const int code = hm::runCli(args, out, std::cerr, env);
    out.flush();
    if (outBuf.error()) {
        std::cerr << "harmolin-cli: cannot write the output: " << std::strerror(outBuf.error()) << "\n";
        return code == 0 ? 1 : code;
    }
    return code;
}
