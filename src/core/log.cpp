#include "core/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

namespace hm {
namespace {
std::atomic<bool> g_debug{true};
}
void setDebugOutput(bool on) { g_debug = on; }
bool debugOutput() { return g_debug; }
void logLine(const std::string& line) {
    if (g_debug) std::fprintf(stderr, "%s\n", line.c_str());
}
void notice(const std::string& line) {
    if (g_debug) std::fprintf(stderr, "Harmolin: %s\n", line.c_str());
}
void commandLineError(const std::string& line) { std::fprintf(stderr, "harmolin: %s\n", line.c_str()); }

namespace {
std::mutex g_toldMutex;
std::set<std::string> g_told;
std::vector<std::string> g_pending;
}  // namespace

void tellPlayer(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(g_toldMutex);
        if (!g_told.insert(text).second) return;
        g_pending.push_back(text);
    }
    notice(text);
}

void tellPlayerAgain(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(g_toldMutex);
        g_told.insert(text);
        g_pending.push_back(text);
    }
    notice(text);
}

std::vector<std::string> takePlayerMessages() {
    std::lock_guard<std::mutex> lock(g_toldMutex);
    std::vector<std::string> out;
    out.swap(g_pending);
    return out;
}
}  // namespace hm
