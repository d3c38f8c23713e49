/*
 * Runs a private jackd for the lifetime of one object. The constructor publishes the server's name
 * through the environment, forks a child that becomes jackd, then polls until that child exits or
 * a probe client gets in. The destructor stops and reaps the child. Both rely on pid_, which is
 * positive only while there is a child left to reap.
 */
#include "jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace hm::test {

namespace {

void quiet(const char*) {}

// JackNoStartServer keeps the library from launching a server itself, so an opened client proves
// that the named one is already up.
bool answers(const std::string& name) {
    jack_status_t status{};
    jack_client_t* c = jack_client_open("hm-test-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                        &status, name.c_str());
    if (!c) return false;
    jack_client_close(c);
    return true;
}

}  // namespace

JackServer::JackServer(int periodFrames, int rate) {
    static std::atomic<int> counter{0};
    // The pid separates processes and the counter separates servers within one: process 4321 gets
    // harmolin-test-4321-0, then harmolin-test-4321-1.
    name_ = "harmolin-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    log_ = "/tmp/" + name_ + ".log";
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);

    const std::string period = std::to_string(periodFrames), r = std::to_string(rate);
    // Read before the fork so the child can notice a parent that died before prctl took effect,
    // when no death signal would come.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        error_ = "fork failed";
        return;
    }
    if (pid_ == 0) {
        // The server ends with the test program, however that ends (a crash included). The
        // signal follows the thread that forked, so servers are started on the test's own thread.
        // SIGTERM, not SIGKILL: a killed server keeps its place in JACK's registry of servers
        // (eight places a machine), and after eight no server starts any more.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(126);
        ::setpgid(0, 0);
        const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execlp("jackd", "jackd", "-n", name_.c_str(), "--no-realtime", "-d", "dummy", "-r", r.c_str(), "-p",
                 period.c_str(), "-C", "2", "-P", "2", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has reaped the child, so its pid may be reused; -1 keeps the destructor from
            // signalling it.
            pid_ = -1;
            std::ifstream in(log_);
            std::stringstream ss;
            ss << in.rdbuf();
            // 127 is the child's own exit code after a failed execlp.
            error_ = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "jackd is not installed (Debian's jackd2)"
                                                                      : "jackd stopped at once: " + ss.str();
            return;
        }
        if (answers(name_)) {
            ok_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // pid_ stays set here, so the destructor still stops the silent server.
    error_ = "jackd did not answer within 10 s";
}

JackServer::~JackServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        bool gone = false;
        // 300 waits of 10 ms give the server about 3 s to leave before SIGKILL.
        for (int i = 0; i < 300 && !gone; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) gone = true;
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!gone) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    if (!std::getenv("HARMOLIN_KEEP_JACK_LOG")) ::unlink(log_.c_str());
}

}  // namespace hm::test
