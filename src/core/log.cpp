/*
 * Prints diagnostics to stderr behind one atomic switch, and queues messages for the player. A
 * told message goes into g_told, which lasts the whole run, and into g_pending, which
 * takePlayerMessages empties. One mutex guards both and the renderer.
 */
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
struct Told {
    std::string key;
    std::vector<std::string> values;
    auto operator<=>(const Told&) const = default;
};
std::mutex g_toldMutex;
std::set<Told> g_told;
std::vector<Told> g_pending;
PlayerTextRenderer g_render;

std::string render(const PlayerTextRenderer& r, const Told& t) {
    if (r) return r(t.key, t.values);
    std::string out = t.key;
    // Key "k" with values "a" and "b" gives "k: a, b".
    for (size_t i = 0; i < t.values.size(); ++i) out += (i == 0 ? ": " : ", ") + t.values[i];
    return out;
}
}  // namespace

void tellPlayer(const std::string& key, const std::vector<std::string>& values) {
    Told t{key, values};
    PlayerTextRenderer r;
    {
        std::lock_guard<std::mutex> lock(g_toldMutex);
        // Key and values together identify a message, so the same key with other values is still
        // told.
        if (!g_told.insert(t).second) return;
        g_pending.push_back(t);
        // Copied so that rendering happens after the lock is released; a renderer that called
        // tellPlayer under it would deadlock.
        r = g_render;
    }
    notice(render(r, t));
}

void tellPlayerAgain(const std::string& key, const std::vector<std::string>& values) {
    Told t{key, values};
    PlayerTextRenderer r;
    {
        std::lock_guard<std::mutex> lock(g_toldMutex);
        // Recorded here too, so a later tellPlayer of this message stays silent.
        g_told.insert(t);
        g_pending.push_back(t);
        r = g_render;
    }
    notice(render(r, t));
}

std::vector<std::string> takePlayerMessages() {
    std::vector<Told> taken;
    PlayerTextRenderer r;
    {
        std::lock_guard<std::mutex> lock(g_toldMutex);
        // Empties the queue in one step, while g_told keeps its entries.
        taken.swap(g_pending);
        r = g_render;
    }
    std::vector<std::string> out;
    for (const Told& t : taken) out.push_back(render(r, t));
    return out;
}

void setPlayerTexts(PlayerTextRenderer render) {
    std::lock_guard<std::mutex> lock(g_toldMutex);
    g_render = std::move(render);
}
}  // namespace hm
