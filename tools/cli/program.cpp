/*
 * Starts a helper program, copies its two output streams to the caller's while it runs, and passes
 * on its exit code. runBeside finds the helper from the place of the running executable and leaves
 * the rest to runProgram. There the order matters: the pipes are drained to their end before the
 * child is waited for, since a child blocked on a full pipe would never exit.
 */
#include "program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

extern char** environ;

namespace hm {

namespace {

// An end still at -1 was never opened, so this also serves when only the first pipe could be made.
void closeBoth(int fds[2]) {
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) ::close(fds[i]);
}

}  // namespace

int runProgram(const std::string& program, const std::vector<std::string>& args, std::ostream& out,
               std::ostream& err) {
    auto fail = [&](const std::string& why) {
        err << "harmolin-cli: cannot run " << program << ": " << why << "\n";
        return 1;
    };
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    // Close-on-exec keeps the original pipe ends out of the helper; it gets only the copies made
    // below as its standard output and error.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        // Saved first, because the closes may change errno.
        const int e = errno;
        closeBoth(outPipe);
        closeBoth(errPipe);
        return fail(std::strerror(e));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    std::vector<std::string> words{std::filesystem::path(program).filename().string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write ends are closed next, whether or not the start worked: with one left open
    // here, read would never report the end of that pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // posix_spawn returns its error number instead of setting errno.
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return fail(std::strerror(spawned));
    }

    // Both pipes are read as they fill, so a helper that writes much to one never blocks.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::ostream* sinks[2] = {&out, &err};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writer has gone may report only POLLHUP, so that too must lead to the
            // read that finds the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->write(buf, n);
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips entries with a negative descriptor, so the other pipe can go on
                // alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Something is still open here only if poll itself failed.
    for (const pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail(std::strerror(errno));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return fail(WIFSIGNALED(status) ? std::string("ended by signal ") + std::to_string(WTERMSIG(status))
                                    : std::string("did not end normally"));
}

int runBeside(const std::string& name, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        err << "harmolin-cli: cannot find " << name << ": " << ec.message() << "\n";
        return 1;
    }
    // In the build tree the helper is beside; installed, it is among the package's helpers.
    const std::filesystem::path beside = self.parent_path() / name;
    if (std::filesystem::exists(beside, ec)) return runProgram(beside.string(), {}, out, err);
    // Folds the dots away by text alone: /usr/bin with ../libexec/harmolin gives
    // /usr/libexec/harmolin.
    const std::filesystem::path installed = (self.parent_path() / HARMOLIN_INSTALLED_HELPERS / name).lexically_normal();
    return runProgram(installed.string(), {}, out, err);
}

}  // namespace hm
