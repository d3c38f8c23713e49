#include "core/log.h"

#include <atomic>
#include <cstdio>

namespace hm {
namespace {
std::atomic<bool> g_debug{true};
}
void setDebugOutput(bool on) { g_debug = on; }
bool debugOutput() { return g_debug; }
void logLine(const std::string& line) {
    if (g_debug) std::fprintf(stderr, "%s\n", line.c_str());
}
void notice(const std::string& line) { std::fprintf(stderr, "Harmolin: %s\n", line.c_str()); }
}  // namespace hm
