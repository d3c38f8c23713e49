// Voicing a 200-bar chart: the text read and voiced with the least mallet travel, as the
// progression screen does whenever the chart or an option changes. Goal: under 50 ms, for the
// chart alone, looped back to its start, and with its top notes kept. The program prints the
// median and spread of each and exits 1 when a median misses the goal (--goal-ms to change it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "charts/arrangement.h"
#include "charts/chart.h"
#include "charts/symbols.h"

namespace {

using namespace hm::charts;

constexpr int kBars = 200;

// Bars of one or two chords of every type a symbol names, on every root, with top notes on
// some; the same chart every run.
std::string chartText(bool tops) {
    std::vector<std::string> qualities;
    for (const Spelling& s : spellingTable())
        if (canonicalQuality(s.family, s.type) == s.quality) qualities.push_back(s.quality);
    std::mt19937 rng(200);
    std::string out;
    for (int b = 0; b < kBars; ++b) {
        out += "|";
        const int chords = 1 + static_cast<int>(rng() % 2);
        for (int c = 0; c < chords; ++c) {
            std::string sym = pitchName(static_cast<int>(rng() % 12)) + qualities[rng() % qualities.size()];
            // A top note the chord can have: one of its own voicings' tops.
            if (tops && rng() % 3 == 0) {
                const auto p = parseChordSymbol(sym);
                const auto cands = candidatesFor(p.symbol->root, p.symbol->family, p.symbol->type);
                const int top = cands[rng() % cands.size()].topNote();
                sym += "@" + pitchName(top % 12) + std::to_string(top / 12 - 1);
            }
            out += " " + sym;
        }
        out += " ";
        if (b % 4 == 3) out += "|\n";
    }
    return out + "|";
}

struct Case {
    const char* name;
    bool loop, melody;
};
const Case kCases[] = {{"chart", false, false}, {"looped", true, false}, {"top_notes", false, true}};

void VoiceChart(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    const std::string text = chartText(c.melody);
    size_t voiced = 0, chords = 0;
    for (auto _ : state) {
        const Chart chart = parseChart(text);
        VoiceOptions o;
        o.loop = c.loop;
        o.melody = c.melody;
        const Arranged a = arrange(chart, o);
        benchmark::DoNotOptimize(a.voiced.total);
        chords = a.chords.size();
        voiced = 0;
        for (const auto& v : a.voiced.chords) voiced += v ? 1 : 0;
    }
    state.SetLabel(c.name);
    state.counters["chords"] = static_cast<double>(chords);
    state.counters["voiced"] = static_cast<double>(voiced);
}
BENCHMARK(VoiceChart)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(false);

// Keeps each case's per-run times, for the judgement.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) ms[r.report_label].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    double goal = 50;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--goal-ms") == 0 && i + 1 < argc) {
            goal = std::atof(argv[++i]);
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    bool ok = !collector.ms.empty();
    std::printf("\nVoicing a %d-bar chart, goal: under %.1f ms\n", kBars, goal);
    for (auto& [name, v] : collector.ms) {
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2];
        const bool pass = median < goal;
        ok = ok && pass;
        std::printf("  %-10s median %7.2f ms   min %7.2f   max %7.2f   (n=%zu)   %s\n", name.c_str(), median, v.front(),
                    v.back(), v.size(), pass ? "ok" : "FAIL");
    }
    return ok ? 0 : 1;
}
