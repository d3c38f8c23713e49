/*
 * Picks one voicing for each chord so that the four mallet heads move as little as possible in
 * total. voiceChords turns each playable chord into a list of candidates, narrows it by the start
 * voicing and the written top note, then maps the indices chosen by leastTravel back to the
 * original chord positions. Lists from candidatesFor arrive sorted and leastTravel settles ties by
 * the lowest index, so the sorting is what makes the tie rule hold.
 */
#include "charts/voicing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "harmony/geometry.h"
#include "harmony/mallets.h"
#include "harmony/notes.h"

namespace hm::charts {

namespace {

constexpr double kReferenceW = 1280, kReferenceH = 800;

// Built once, on the first call. Head positions and the unit in naturalBar both come from it, so
// they stay in proportion.
const KeyboardGeometry& reference() {
    static const KeyboardGeometry g = keyboardGeometry(kReferenceW, kReferenceH, "PC");
    return g;
}

// The distance from C to D on the reference keyboard: two steps (the accidental between).
double naturalBar() { return 2 * reference().step; }

// The bar comes last so that no two candidates of one type rank equal, and std::sort, which is not
// stable, still gives one fixed order.
bool before(const Candidate& a, const Candidate& b) {
    if (a.registerSum != b.registerSum) return a.registerSum < b.registerSum;
    if (a.disposition != b.disposition) return a.disposition < b.disposition;
    return a.bar < b.bar;
}

}  // namespace

std::optional<Candidate> candidateAt(int bar, int family, int type, int disposition) {
    const Disposition* d = chordsmap("en").disposition(family, type, disposition);
    if (!d || d->intervals.size() < 3 || d->intervals.size() > 4 || !isBar(bar)) return std::nullopt;
    for (int v : d->intervals)
        if (!isBar(bar + v)) return std::nullopt;
    Candidate c;
    c.bar = bar;
    c.family = family;
    c.type = type;
    c.disposition = disposition;
    c.voicing = voice(bar, d->intervals);
    const int n = c.voicing.intervalCount;
    // With four intervals mallet k takes slot k - 1. With three, mallet 1 takes the root bar and
    // mallets 2 to 4 take slots 0 to 2; for k = 1 the index wraps around, but the conditional then
    // never uses it.
    for (int k = 1; k <= 4; ++k) {
        const size_t slot = static_cast<size_t>(n < 4 ? k - 2 : k - 1);
        c.malletBars[static_cast<size_t>(k - 1)] = (n < 4 && k == 1) ? bar : c.voicing.slots[slot];
    }
    const Mallets m = placeMallets(createMallets(kReferenceH), reference(), c.voicing);
    for (size_t k = 0; k < 4; ++k) {
        c.heads[2 * k] = m[k].x;
        c.heads[2 * k + 1] = m[k].y;
        c.registerSum += kMidiBase + c.malletBars[k];
    }
    for (int b : c.voicing.sounded()) c.notes.push_back(kMidiBase + b);
    std::sort(c.notes.begin(), c.notes.end());
    return c;
}

std::vector<Candidate> candidatesFor(int rootClass, int family, int type) {
    std::vector<Candidate> out;
    const ChordType* t = chordsmap("en").type(family, type);
    if (!t) return out;
    for (int bar = 1; bar <= kBars; ++bar) {
        // The double modulo brings a negative root class into range: -1 becomes 11.
        if ((kMidiBase + bar) % 12 != ((rootClass % 12) + 12) % 12) continue;
        for (size_t d = 1; d <= t->dispositions.size(); ++d)
            if (auto c = candidateAt(bar, family, type, static_cast<int>(d))) out.push_back(std::move(*c));
    }
    std::sort(out.begin(), out.end(), before);
    return out;
}

int64_t travel(const Candidate& from, const Candidate& to) {
    double sum = 0;
    for (size_t k = 0; k < 4; ++k)
        sum += std::hypot(to.heads[2 * k] - from.heads[2 * k], to.heads[2 * k + 1] - from.heads[2 * k + 1]);
    // Rounded once per move, after the four distances are summed: 2.5 natural bars give 2500.
    return std::llround(sum / naturalBar() * kTravelUnit);
}

Path leastTravel(const std::vector<std::vector<Candidate>>& lists, bool loop) {
    Path path;
    const size_t n = lists.size();
    if (n == 0) return path;
    // step[i][a][b]: from candidate a of chord i to candidate b of chord i + 1 (the last chord
    // leads to the first in a loop).
    const size_t steps = loop ? n : n - 1;
    std::vector<std::vector<std::vector<int64_t>>> step(steps);
    for (size_t i = 0; i < steps; ++i) {
        const auto& A = lists[i];
        const auto& B = lists[(i + 1) % n];
        step[i].assign(A.size(), std::vector<int64_t>(B.size()));
        for (size_t a = 0; a < A.size(); ++a)
            for (size_t b = 0; b < B.size(); ++b) step[i][a][b] = travel(A[a], B[b]);
    }
    // cost[i][a]: the least travel from candidate a of chord i to the end (and, in a loop,
    // back to the first chord's candidate `first`).
    std::vector<std::vector<int64_t>> cost(n);
    // Fills the rows from the last chord backwards, since row i needs row i + 1 finished. Given
    // `first`, the last row starts with the way back to that candidate instead of zero. An empty
    // list would leave the maximum in the row before it, and adding a step to that could overflow.
    auto solve = [&](std::optional<size_t> first) {
        cost[n - 1].assign(lists[n - 1].size(), 0);
        if (first) {
            for (size_t a = 0; a < lists[n - 1].size(); ++a) cost[n - 1][a] = step[n - 1][a][*first];
        }
        for (size_t i = n - 1; i-- > 0;) {
            cost[i].assign(lists[i].size(), std::numeric_limits<int64_t>::max());
            for (size_t a = 0; a < lists[i].size(); ++a)
                for (size_t b = 0; b < lists[i + 1].size(); ++b)
                    cost[i][a] = std::min(cost[i][a], step[i][a][b] + cost[i + 1][b]);
        }
    };
    size_t first = 0;
    if (loop) {
        // Every first voicing in turn closes its own cycle; the least wins, the earlier in
        // tie order on a tie.
        // A chart of one chord stays on it: any first voicing closes its cycle at no cost.
        int64_t best = std::numeric_limits<int64_t>::max();
        for (size_t s = 0; n > 1 && s < lists[0].size(); ++s) {
            solve(s);
            if (cost[0][s] < best) {
                best = cost[0][s];
                first = s;
            }
        }
        // The table still holds the last start tried, so it is filled again for the winner before
        // the walk below reads it.
        solve(first);
    } else {
        solve(std::nullopt);
        for (size_t a = 1; a < lists[0].size(); ++a)
            if (cost[0][a] < cost[0][first]) first = a;
    }
    path.total = n == 1 ? 0 : cost[0][first];
    path.choice.push_back(first);
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t a = path.choice.back();
        for (size_t b = 0; b < lists[i + 1].size(); ++b) {
            // Costs are integers, so the minimum is met exactly by some b; stopping at the first
            // keeps tie order.
            if (step[i][a][b] + cost[i + 1][b] == cost[i][a]) {
                path.choice.push_back(b);
                break;
            }
        }
    }
    return path;
}

VoiceResult voiceChords(const std::vector<const ChordSymbol*>& chords, const VoiceOptions& options) {
    VoiceResult r;
    r.chords.resize(chords.size());
    std::vector<std::vector<Candidate>> lists;
    std::vector<size_t> where;  // chord index of each list
    bool startUsed = false;
    for (size_t i = 0; i < chords.size(); ++i) {
        const ChordSymbol* s = chords[i];
        if (!s || s->noChord || s->family == 0) continue;
        std::vector<Candidate> list;
        if (options.start && !startUsed) {
            // Spent on the first chord not skipped, even when the roots differ; that chord then
            // falls back to all its candidates.
            startUsed = true;
            if (((kMidiBase + options.start->bar) % 12) == s->root) {
                list.push_back(*options.start);
            } else {
                r.issues.push_back({VoiceIssueKind::StartNotOfChord, i});
            }
        }
        if (list.empty()) list = candidatesFor(s->root, s->family, s->type);
        // Without an octave any top note of the right pitch class stays; "@E5" keeps only MIDI
        // note 76.
        if (options.melody && s->melodyClass >= 0) {
            std::erase_if(list, [&](const Candidate& c) {
                return c.topNote() % 12 != s->melodyClass || (s->melodyMidi >= 0 && c.topNote() != s->melodyMidi);
            });
        }
        // A chord left without candidates gets no list, so its neighbours are joined directly and
        // leastTravel never receives an empty one.
        if (list.empty()) {
            r.issues.push_back({VoiceIssueKind::NoCandidate, i});
            continue;
        }
        lists.push_back(std::move(list));
        where.push_back(i);
    }
    const Path p = leastTravel(lists, options.loop);
    for (size_t j = 0; j < where.size(); ++j) {
        VoicedChord v;
        v.candidate = lists[j][p.choice[j]];
        if (j > 0) v.travelIn = travel(lists[j - 1][p.choice[j - 1]], v.candidate);
        else if (options.loop && where.size() > 1) v.travelIn = travel(lists.back()[p.choice.back()], v.candidate);
        r.chords[where[j]] = v;
    }
    r.total = p.total;
    return r;
}

std::string travelText(int64_t t) {
    // Adding 5 rounds half up: 12345 gives 1235, "12.35". For 12050 the remainder is 5 and needs
    // the padding to read "12.05".
    const int64_t hundredths = (t + 5) / 10;
    std::string frac = std::to_string(hundredths % 100);
    if (frac.size() < 2) frac = "0" + frac;
    return std::to_string(hundredths / 100) + "." + frac;
}

}  // namespace hm::charts
