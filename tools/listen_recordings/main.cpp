// Makes recordings for the listener's tests and benchmarks: a plan of strikes as a MIDI file
// (for fluidsynth) or rendered with the app's samples, and the plan's truth.
//   listen-recordings midi OUT.mid TRUTH.tsv PROGRAM [--seed N] [--count N]
//   listen-recordings own OUT.wav TRUTH.tsv INSTRUMENT RESOURCES [--seed N] [--count N] [--noise-db DB] [--dry]
//                     [--chords "62 65 69 72/60 64 67"]  (these strikes instead of a random plan)
//   listen-recordings judge TRUTH.tsv HEARD.tsv
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "recordings.h"

namespace {
// Returns 2 so main can pass it on as an exit status, distinct from the 1 used when reading,
// writing or rendering fails.
int usage() {
    std::cerr << "usage: listen-recordings midi OUT.mid TRUTH.tsv PROGRAM [--seed N] [--count N]\n"
                 "       listen-recordings own OUT.wav TRUTH.tsv INSTRUMENT RESOURCES [--seed N] [--count N]\n"
                 "                         [--noise-db DB] [--dry] [--chords \"N N N/N N ...\"]\n"
                 "       listen-recordings judge TRUTH.tsv HEARD.tsv\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace hm::rec;
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() < 3) return usage();
    if (a[0] == "judge") {
        std::ifstream t(a[1]), h(a[2]);
        std::string why;
        auto truth = readHeard(t, &why);
        auto heard = readHeard(h, &why);
        if (!truth || !heard) {
            std::cerr << why << "\n";
            return 1;
        }
        std::vector<PlannedStrike> plan;
        // The judging looks only at onsets and notes, so the velocities can stay empty here.
        for (const HeardStrike& s : *truth) plan.push_back(PlannedStrike{s.onsetS, s.notes, {}, s.name});
        const Judgement j = judge(plan, *heard);
        for (const std::string& f : j.faults) std::cout << f << "\n";
        std::cout << summary(j) << "\n";
        // Faults don't change the exit status: a completed judgement returns 0 and the score is in
        // the printed text.
        return 0;
    }
    const bool midi = a[0] == "midi";
    // The counts include the mode word: midi needs 4 words, own needs 5 because of the resource
    // directory. Options start right after them.
    if ((!midi && a[0] != "own") || a.size() < (midi ? 4u : 5u)) return usage();
    PlanOptions po;
    OwnRenderOptions oo;
    std::string chords;
    for (size_t i = midi ? 4 : 5; i < a.size(); ++i) {
        // Moves i onto the option's value, so the loop's own step then reaches the next option. At
        // the end of the line it gives an empty string, which the number conversions turn into 0.
        auto next = [&]() -> std::string { return i + 1 < a.size() ? a[++i] : std::string(); };
        // Options apply in order. --dry sets the noise level to 1 because renderOwn adds noise
        // only at 0 dB or below, so a later --noise-db can bring it back.
        if (a[i] == "--seed") po.seed = static_cast<uint32_t>(std::strtoul(next().c_str(), nullptr, 10));
        else if (a[i] == "--count") po.count = std::atoi(next().c_str());
        else if (a[i] == "--noise-db") oo.noiseDb = std::atof(next().c_str());
        else if (a[i] == "--dry") oo.reverb = false, oo.noiseDb = 1;
        else if (a[i] == "--chords") chords = next();
        else return usage();
    }
    // One seed drives both the random strikes and the noise.
    oo.seed = po.seed;
    std::vector<PlannedStrike> plan;
    if (chords.empty()) {
        plan = planStrikes(po);
    } else {
        std::istringstream all(chords);
        std::string one;
        for (int k = 0; std::getline(all, one, '/'); ++k) {
            PlannedStrike s;
            // With the default timing, "62 65 69 72/60 64 67" gives strikes at 0.75 s and 2.25 s.
            s.onsetS = po.firstS + k * po.everyS;
            std::istringstream notes(one);
            for (int m; notes >> m;) s.notes.push_back(m);
            // Notes may be typed in any order, but judge compares note lists element by element
            // and expects them ascending.
            std::sort(s.notes.begin(), s.notes.end());
            s.velocities.assign(s.notes.size(), 100);
            s.name = "-";
            plan.push_back(std::move(s));
        }
    }
    {
        // The truth is written before the recording, so a failure further down leaves a truth file
        // without a new recording.
        std::ofstream t(a[2]);
        writeTruth(plan, t);
        if (!t) {
            std::cerr << "cannot write " << a[2] << "\n";
            return 1;
        }
    }
    if (midi) {
        const std::string bytes = planMidi(plan, po, std::atoi(a[3].c_str()));
        std::string why;
        if (!hm::writeFileAtomically(a[1], bytes, &why)) {
            std::cerr << "cannot write " << a[1] << ": " << why << "\n";
            return 1;
        }
        return 0;
    }
    oo.instrument = std::atoi(a[3].c_str());
    std::string error;
    if (!renderOwn(plan, po, oo, a[4], a[1], error)) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}
