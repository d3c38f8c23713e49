#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>

#include "app/log.h"
#include "cli.h"

namespace {
std::atomic<bool> g_interrupted{false};
extern "C" void onInterrupt(int) { g_interrupted = true; }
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
    return hm::runCli(args, std::cout, std::cerr, env);
}
