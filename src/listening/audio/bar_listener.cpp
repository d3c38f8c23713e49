#include "listening/audio/bar_listener.h"

#include <aubio/aubio.h>
#include <dlfcn.h>
#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <deque>
#include <mutex>

#include "core/log.h"
#include "harmony/notes.h"

namespace hm {

namespace {

// aubio is opened when the first listener starts, not when the app does: it brings ffmpeg's
// libraries, some eighty of them, which cost every start 18 ms to load.
#define HM_AUBIO_FUNCTIONS(X)                                                                      \
    X(new_aubio_onset) X(del_aubio_onset) X(aubio_onset_set_minioi_ms) X(aubio_onset_set_threshold) \
    X(aubio_onset_set_silence) X(aubio_onset_do) X(aubio_onset_get_last) X(new_fvec) X(del_fvec)

struct Aubio {
#define HM_AUBIO_POINTER(name) decltype(&::name) name = nullptr;
    HM_AUBIO_FUNCTIONS(HM_AUBIO_POINTER)
#undef HM_AUBIO_POINTER
    bool ok = false;
};

const Aubio& aubio() {
    static const Aubio a = [] {
        Aubio l;
        const char* file = "libaubio.so.5";
        void* h = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* e = dlerror();
            notice(std::string("sounds cannot be listened to: ") + file + " could not be loaded" +
                   (e ? std::string(" (") + e + ")" : std::string()));
            return l;
        }
        l.ok = true;
#define HM_AUBIO_LOAD(fn)                                          \
    l.fn = reinterpret_cast<decltype(&::fn)>(dlsym(h, #fn));       \
    l.ok = l.ok && l.fn;
        HM_AUBIO_FUNCTIONS(HM_AUBIO_LOAD)
#undef HM_AUBIO_LOAD
        if (!l.ok) notice(std::string("sounds cannot be listened to: ") + file + " lacks a function it needs");
        return l;  // never unloaded
    }();
    return a;
}

constexpr int kHop = 256;            // aubio's step: 5.3 ms
constexpr int kOnsetBuf = 1024;
constexpr int kWin = 4096;           // the analysis window: 85 ms
constexpr int kFft = 8192;           // zero-padded, for finer peaks
constexpr int kHistory = 1 << 16;    // 1.37 s of sound kept
constexpr int kLow = kMidiBase + 1, kHigh = kMidiBase + kBars;
constexpr int kNotes = kBars;
constexpr double kBinHz = static_cast<double>(BarListener::kRate) / kFft;

// Where a bar's partials are looked for, as ratios to the note's frequency: the fundamental
// within 45 cents, the partial two octaves up within 1.5 %, the third near 10 (tuned bars
// place it anywhere from about 9.2 to 10.4).
constexpr double kFundLow = 0.974, kFundHigh = 1.0263;
constexpr double kP4Low = 3.94, kP4High = 4.06;
constexpr double kP10Low = 9.2, kP10High = 10.45;
// A note weaker than this against the strike's strongest is no note of it (-22 dB).
constexpr float kStopRatio = 0.08f;
// A weak note (against the strongest) needs its partial two octaves up, this strong against
// its fundamental; the highest notes may be weaker and need less, their partials lying high,
// where a bar rings least.
constexpr float kWeakRatio = 0.2f, kWeakSupport = 0.03f;
constexpr int kHighNotes = 80;
constexpr float kWeakHighRatio = 0.1f, kWeakHighSupport = 0.012f;
// A fundamental two octaves above a sounding note is a note of its own when it is louder than
// that note's partial can be (partialRatio()) by this much, or when it brings a partial of its
// own, this strong against it and against the strike.
constexpr float kClearOfPartial = 1.2f;
constexpr float kOwnPartial = 0.02f, kOwnPartialAbs = 0.025f;
// Below this note, neighbours a semitone or two apart overlap in the fit: one weaker than this
// against a neighbour heard needs its partial, this strong.
constexpr int kCloseRange = 77;
constexpr float kBesideRatio = 0.35f, kNearSupport = 0.05f;
// Lowest of all, a semitone is less than one and a half of the window's bins: there the fit
// shares notes out more evenly still.
constexpr int kCrowded = 62;
constexpr float kCrowdedRatio = 0.85f;
// A peak stands out when it is above this many times the spectrum's floor around it.
constexpr float kProminence = 3.0f;
constexpr float kNoiseAmp = 0.5f;  // on the FFT's scale: a partial of about -80 dBFS
constexpr size_t kMaxNotes = 6;
// A note ringing before the onset counts as struck again only if it comes back this much louder.
constexpr float kRestrike = 2.0f;
// The energy at a strike's onset rises at least this much above the loudest of the 20 ms
// before it.
constexpr double kAttackRise = 1.5;
// A struck note's own aftermath (a resonator swelling, a second trigger) is no new strike.
constexpr int64_t kRecentFrames = 150 * 48;
// The player's strongest note against the strongest of the app's (or of a note just struck)
// at the same onset: weaker, it is what their sound left in the fit (-16 dB).
constexpr float kBesideTaken = 0.16f;
// The app's own notes count around an onset from this long before to this long after it.
constexpr double kEngineBeforeMs = 60, kEngineAfterMs = 40;
// The fit's ridge, against the normal matrix's mean diagonal: close notes' columns are alike.
constexpr double kFitRidge = 1e-3;

double hzOf(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
size_t idx(int midi) { return static_cast<size_t>(midi - kLow); }

// FFTW's planner is not safe to call from two threads at once.
std::mutex& plannerLock() {
    static std::mutex m;
    return m;
}

struct Found {
    double hz = 0;
    float amp = 0;
};

// The strongest peak of mag between f0 and f1 (parabolic on the log magnitude).
Found peakIn(const std::vector<float>& mag, double f0, double f1) {
    Found best;
    const size_t k0 = std::max<size_t>(1, static_cast<size_t>(std::floor(f0 / kBinHz)));
    const size_t k1 = std::min(mag.size() - 2, static_cast<size_t>(std::ceil(f1 / kBinHz)));
    for (size_t k = k0; k <= k1; ++k) {
        if (!(mag[k] > mag[k - 1] && mag[k] >= mag[k + 1]) || mag[k] <= best.amp) continue;
        const double a = std::log(mag[k - 1] + 1e-9), b = std::log(mag[k] + 1e-9), c = std::log(mag[k + 1] + 1e-9);
        const double den = a - 2 * b + c;
        const double p = den < 0 ? std::clamp(0.5 * (a - c) / den, -0.5, 0.5) : 0;
        const double hz = (static_cast<double>(k) + p) * kBinHz;
        if (hz < f0 || hz > f1) continue;
        best.hz = hz;
        best.amp = static_cast<float>(std::exp(b - 0.25 * (a - c) * p));
    }
    return best;
}

struct NotePartials {
    std::array<double, 3> hz{};
    std::array<float, 3> amp{};  // fundamental, ~4x, ~10x: how far each stands above the floor
};

}  // namespace

struct BarListener::Impl {
    BarListenerOptions opts;
    double startMs = 0;
    int64_t fed = 0;  // frames fed since restart
    std::vector<float> history = std::vector<float>(kHistory, 0.0f);

    aubio_onset_t* onset = nullptr;
    fvec_t* hopIn = nullptr;
    fvec_t* onsetOut = nullptr;
    std::vector<float> hopBuf;

    float* fftIn = nullptr;
    fftwf_complex* fftOut = nullptr;
    fftwf_plan plan = nullptr;
    std::vector<float> window;
    // The fundamentals' fit: each note's column (the window's response to a sinusoid at the
    // note's frequency, 1 at its peak) over the fundamentals' bins, and the fit's solving matrix.
    using Cx = std::complex<double>;
    std::vector<std::vector<Cx>> columns;  // [note][bin - lsLo]
    std::vector<Cx> solver;                // kNotes x kNotes
    size_t lsLo = 0, lsHi = 0;
    std::vector<Cx> spectrumCx;

    struct Onset {
        int64_t frame;
        double rise;  // how sharply the sound rose there
    };
    std::deque<Onset> pending;  // onsets waiting for their window
    int64_t lastOnset = -1000000;
    std::vector<float> lastAfter;
    int64_t lastAnalysed = -1000000;
    std::vector<Strike> heard;

    struct EngineNote {
        int midi;
        double ms;
        float level;
    };
    std::deque<EngineNote> engine;
    // When each note was last heard struck.
    std::array<int64_t, kNotes> ringFrame = [] {
        std::array<int64_t, kNotes> a;
        a.fill(-1000000);
        return a;
    }();

    std::function<void(const OnsetReport&)> report;

    Impl() {
        // Without aubio no onset is found, so nothing is heard struck.
        const Aubio& a = aubio();
        if (a.ok) onset = a.new_aubio_onset("specflux", kOnsetBuf, kHop, BarListener::kRate);
        if (onset) {
            a.aubio_onset_set_minioi_ms(onset, 15);
            a.aubio_onset_set_threshold(onset, 0.3f);
            a.aubio_onset_set_silence(onset, -60);
            hopIn = a.new_fvec(kHop);
            onsetOut = a.new_fvec(1);
        }
        {
            std::lock_guard<std::mutex> lock(plannerLock());
            fftIn = fftwf_alloc_real(kFft);
            fftOut = fftwf_alloc_complex(kFft / 2 + 1);
            plan = fftwf_plan_dft_r2c_1d(kFft, fftIn, fftOut, FFTW_ESTIMATE);
        }
        window.resize(kWin);
        for (int i = 0; i < kWin; ++i)
            window[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * (i + 0.5) / kWin));
        buildFit();
    }
    ~Impl() {
        if (onset) aubio().del_aubio_onset(onset);
        if (hopIn) aubio().del_fvec(hopIn);
        if (onsetOut) aubio().del_fvec(onsetOut);
        std::lock_guard<std::mutex> lock(plannerLock());
        fftwf_destroy_plan(plan);
        fftwf_free(fftIn);
        fftwf_free(fftOut);
    }

    float at(int64_t frame) const {
        if (frame < 0 || frame >= fed || fed - frame > kHistory) return 0;
        return history[static_cast<size_t>(frame % kHistory)];
    }
    double msOf(int64_t frame) const { return startMs + static_cast<double>(frame) * 1000.0 / BarListener::kRate; }
    // How strong a bar's partial two octaves up can be against its fundamental: aluminium
    // rings it louder than rosewood.
    float partialRatio() const { return opts.instrument == 3 ? 0.45f : 0.6f; }
    static size_t binOf(int midi) { return static_cast<size_t>(std::lround(hzOf(midi) / kBinHz)); }

    void push(const float* x, size_t n);
    // Where the onset the detector found near estimate begins, and how sharply; -1 when the
    // sound does not rise there (no strike).
    int64_t refine(int64_t estimate, double& rise) const;
    void spectrum(int64_t start, std::vector<float>& mag);
    void buildFit();
    // Each note's fundamental in the last spectrum, by a least-squares fit of all 37 at once
    // (close notes' lobes overlap; the fit tells them apart).
    std::array<float, kNotes> fitted() const;
    std::array<float, kNotes> lastFund{};
    void analyse(int64_t onsetFrame);
    void emit(int64_t o, const std::vector<int>& notes, float first);
    void decide(int64_t o, OnsetReport& r, const std::vector<float>& fresh, const std::array<float, kNotes>& fundAfter,
                const std::array<float, kNotes>& fundBefore);
    NotePartials measure(const std::vector<float>& mag, int m) const;
};

int64_t BarListener::Impl::refine(int64_t est, double& rise) const {
    // The sound's energy in 1 ms blocks, and the energy of its changes (its first difference:
    // an attack's highs, which a soft mallet hardly has). The onset is where either jumps most
    // above the loudest it was over the 20 ms before, a jump a tremolo's swell never makes.
    constexpr int kBlock = 48;
    const int64_t first = est - 60 * 48;
    const int nBlocks = (72 * 48) / kBlock;
    std::vector<double> plain(static_cast<size_t>(nBlocks)), diff(static_cast<size_t>(nBlocks));
    for (int b = 0; b < nBlocks; ++b) {
        double e = 0, d = 0;
        for (int64_t i = first + b * kBlock; i < first + (b + 1) * kBlock; ++i) {
            const double x = at(i), dx = x - at(i - 1);
            e += x * x;
            d += dx * dx;
        }
        plain[static_cast<size_t>(b)] = e;
        diff[static_cast<size_t>(b)] = d;
    }
    rise = 0;
    int best = -1;
    for (const std::vector<double>* series : {&plain, &diff}) {
        const std::vector<double>& e = *series;
        for (int b = 30; b < nBlocks - 2; ++b) {
            double before = 1e-12;
            for (int k = b - 22; k < b - 1; ++k) before = std::max(before, e[static_cast<size_t>(k)]);
            const double after = std::max(e[static_cast<size_t>(b)], e[static_cast<size_t>(b + 1)]);
            if (after / before > rise) {
                rise = after / before;
                best = b;
            }
        }
    }
    if (best < 0 || rise < kAttackRise) return -1;
    return first + static_cast<int64_t>(best) * kBlock;
}

void BarListener::Impl::spectrum(int64_t start, std::vector<float>& mag) {
    for (int i = 0; i < kWin; ++i) fftIn[i] = at(start + i) * window[static_cast<size_t>(i)];
    std::fill(fftIn + kWin, fftIn + kFft, 0.0f);
    fftwf_execute(plan);
    mag.resize(kFft / 2 + 1);
    spectrumCx.resize(kFft / 2 + 1);
    for (int k = 0; k <= kFft / 2; ++k) {
        mag[static_cast<size_t>(k)] = std::hypot(fftOut[k][0], fftOut[k][1]);
        spectrumCx[static_cast<size_t>(k)] = Cx(fftOut[k][0], fftOut[k][1]);
    }
}

void BarListener::Impl::buildFit() {
    lsLo = static_cast<size_t>(std::floor(hzOf(kLow) * kFundLow / kBinHz)) - 24;
    lsHi = static_cast<size_t>(std::ceil(hzOf(kHigh) * kFundHigh / kBinHz)) + 24;
    const size_t n = lsHi - lsLo + 1;
    columns.assign(kNotes, std::vector<Cx>(n));
    std::vector<Cx> cosPart(n);
    for (int m = kLow; m <= kHigh; ++m) {
        // The response to cos and sin at the note's frequency gives the positive-frequency
        // response alone: H = X_cos + j X_sin.
        const double nu = hzOf(m) / kBinHz;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < kWin; ++i) {
                const double ph = 2 * M_PI * nu * i / kFft;
                fftIn[i] = static_cast<float>((pass == 0 ? std::cos(ph) : std::sin(ph)) * window[static_cast<size_t>(i)]);
            }
            std::fill(fftIn + kWin, fftIn + kFft, 0.0f);
            fftwf_execute(plan);
            for (size_t k = 0; k < n; ++k) {
                const Cx v(fftOut[lsLo + k][0], fftOut[lsLo + k][1]);
                if (pass == 0) cosPart[k] = v;
                else columns[idx(m)][k] = cosPart[k] + Cx(0, 1) * v;
            }
        }
        const double peak = kWin / 2.0;
        for (Cx& v : columns[idx(m)]) v /= peak;
    }
    // (A^H A + lambda I)^-1 A^H, kept as the inverse of the normal matrix.
    std::vector<Cx> g(kNotes * kNotes);
    for (size_t a = 0; a < kNotes; ++a)
        for (size_t b = 0; b < kNotes; ++b) {
            Cx sum = 0;
            for (size_t k = 0; k < n; ++k) sum += std::conj(columns[a][k]) * columns[b][k];
            g[a * kNotes + b] = sum;
        }
    double trace = 0;
    for (size_t a = 0; a < kNotes; ++a) trace += g[a * kNotes + a].real();
    for (size_t a = 0; a < kNotes; ++a) g[a * kNotes + a] += kFitRidge * trace / kNotes;
    // Gauss-Jordan inversion.
    solver.assign(kNotes * kNotes, 0);
    for (size_t a = 0; a < kNotes; ++a) solver[a * kNotes + a] = 1;
    for (size_t c = 0; c < kNotes; ++c) {
        size_t piv = c;
        for (size_t r = c + 1; r < kNotes; ++r)
            if (std::abs(g[r * kNotes + c]) > std::abs(g[piv * kNotes + c])) piv = r;
        for (size_t k = 0; k < kNotes; ++k) {
            std::swap(g[c * kNotes + k], g[piv * kNotes + k]);
            std::swap(solver[c * kNotes + k], solver[piv * kNotes + k]);
        }
        const Cx d = g[c * kNotes + c];
        for (size_t k = 0; k < kNotes; ++k) {
            g[c * kNotes + k] /= d;
            solver[c * kNotes + k] /= d;
        }
        for (size_t r = 0; r < kNotes; ++r) {
            if (r == c) continue;
            const Cx f = g[r * kNotes + c];
            if (f == Cx(0)) continue;
            for (size_t k = 0; k < kNotes; ++k) {
                g[r * kNotes + k] -= f * g[c * kNotes + k];
                solver[r * kNotes + k] -= f * solver[c * kNotes + k];
            }
        }
    }
}

std::array<float, kNotes> BarListener::Impl::fitted() const {
    const size_t n = lsHi - lsLo + 1;
    std::array<Cx, kNotes> b{};
    for (size_t a = 0; a < kNotes; ++a) {
        Cx sum = 0;
        for (size_t k = 0; k < n; ++k) sum += std::conj(columns[a][k]) * spectrumCx[lsLo + k];
        b[a] = sum;
    }
    std::array<float, kNotes> out{};
    for (size_t a = 0; a < kNotes; ++a) {
        Cx c = 0;
        for (size_t k = 0; k < kNotes; ++k) c += solver[a * kNotes + k] * b[k];
        out[a] = static_cast<float>(std::abs(c));
    }
    return out;
}

// The spectrum's floor around a frequency: its median over about a third of an octave, or at
// least 16 bins each way. A peak counts only by how far it stands above it: a mallet's knock
// and the room's noise leave peaks everywhere, but none that stand out.
static float floorAt(const std::vector<float>& mag, double hz) {
    const long c = std::lround(hz / kBinHz);
    const long half = std::max(16L, std::lround(0.08 * hz / kBinHz));
    const long lo = std::max(1L, c - half), hi = std::min(static_cast<long>(mag.size()) - 1, c + half);
    if (hi <= lo) return 0;
    std::vector<float> v(mag.begin() + lo, mag.begin() + hi + 1);
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

NotePartials BarListener::Impl::measure(const std::vector<float>& mag, int m) const {
    const double f = hzOf(m);
    const Found found[3] = {peakIn(mag, f * kFundLow, f * kFundHigh), peakIn(mag, f * kP4Low, f * kP4High),
                            peakIn(mag, f * kP10Low, f * kP10High)};
    NotePartials p;
    for (size_t k = 0; k < 3; ++k) {
        p.hz[k] = found[k].hz;
        if (found[k].amp <= 0) continue;
        const float standing = found[k].amp - kProminence * floorAt(mag, found[k].hz);
        p.amp[k] = std::max(0.0f, standing);
    }
    return p;
}

void BarListener::Impl::analyse(int64_t o) {
    std::vector<float> after, before, tmp;
    spectrum(o, after);
    const std::array<float, kNotes> fundAfter = fitted();
    before.assign(after.size(), 0.0f);
    std::array<float, kNotes> fundBefore{};
    // What was sounding before the onset, at its loudest over the last 200 ms (a vibraphone's
    // tremolo swells and falls back; its swell is not a strike), and what the last strike
    // sounded like when that was only a moment ago.
    const int64_t guard = 2 * 48;
    for (int k = 0; k < 4; ++k) {
        spectrum(o - guard - kWin - k * (kWin / 2), tmp);
        const std::array<float, kNotes> f = fitted();
        for (size_t i = 0; i < tmp.size(); ++i) before[i] = std::max(before[i], tmp[i]);
        for (size_t i = 0; i < kNotes; ++i) fundBefore[i] = std::max(fundBefore[i], f[i]);
    }
    if (o - lastAnalysed < kWin + 200 * 48) {
        for (size_t i = 0; i < lastAfter.size(); ++i) before[i] = std::max(before[i], lastAfter[i]);
        for (size_t i = 0; i < kNotes; ++i) fundBefore[i] = std::max(fundBefore[i], lastFund[i]);
    }
    lastAfter = after;
    lastFund = fundAfter;
    lastAnalysed = o;
    std::vector<float> fresh(after.size());
    for (size_t i = 0; i < after.size(); ++i) fresh[i] = std::max(0.0f, after[i] - before[i]);

    OnsetReport r;
    r.frame = o;
    decide(o, r, fresh, fundAfter, fundBefore);
    if (report) report(r);
}

void BarListener::Impl::decide(int64_t o, OnsetReport& r, const std::vector<float>& fresh,
                               const std::array<float, kNotes>& fundAfter, const std::array<float, kNotes>& fundBefore) {
    std::array<float, kNotes> F{};
    r.fundamental.assign(kNotes, 0);
    r.partial4.assign(kNotes, 0);
    r.partial10.assign(kNotes, 0);
    std::array<NotePartials, kNotes> P{};
    for (int m = kLow; m <= kHigh; ++m) {
        const size_t i = idx(m);
        F[i] = std::max(0.0f, fundAfter[i] - fundBefore[i]);
        P[i] = measure(fresh, m);
        r.fundamental[i] = F[i];
        r.partial4[i] = P[i].amp[1];
        r.partial10[i] = P[i].amp[2];
    }
    // What is not the player's new playing: notes struck a moment ago (a resonator still
    // swelling, a second trigger) and what the app itself started around this onset.
    std::array<bool, kNotes> taken{};
    const double onsetMs = msOf(o);
    while (!engine.empty() && engine.front().ms < onsetMs - 5000) engine.pop_front();
    for (const EngineNote& e : engine)
        if (e.ms > onsetMs - kEngineBeforeMs && e.ms < onsetMs + kEngineAfterMs && e.midi >= kLow && e.midi <= kHigh) {
            if (!taken[idx(e.midi)]) r.engine.push_back(e.midi);
            taken[idx(e.midi)] = true;
        }
    for (int m = kLow; m <= kHigh; ++m)
        if (o - ringFrame[idx(m)] < kRecentFrames) taken[idx(m)] = true;

    std::vector<int> order;
    for (int m = kLow; m <= kHigh; ++m) order.push_back(m);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return F[idx(a)] > F[idx(b)]; });
    // The strongest fundamental that is the player's sets the scale. Far below what the app
    // (or a note just struck) sounds there, it is what that sound left in the fit, no strike.
    float first = 0, loudestTaken = 0;
    for (int m : order) {
        if (taken[idx(m)]) loudestTaken = std::max(loudestTaken, F[idx(m)]);
        else if (first == 0) first = F[idx(m)];
    }
    std::vector<int> notes;
    if (first < kNoiseAmp || first < kBesideTaken * loudestTaken) {
        r.notes = notes;
        return;
    }
    for (int m : order) {
        const size_t i = idx(m);
        if (F[i] < first * kStopRatio) break;
        r.rounds.push_back(OnsetReport::Round{m, F[i] / first, F[i], P[i].amp[1], P[i].amp[2]});
        if (taken[i]) continue;
        const float support = P[i].amp[1] / F[i];
        const float relative = F[i] / first;
        // Two octaves above a note sounding now, a fundamental may be that note's partial: it
        // counts as a note when it is clearly louder than such a partial can be, or brings its
        // own partial.
        if (m - 24 >= kLow) {
            // How loud the note below is: its fitted fundamental, or the sound at its frequency when
            // close neighbours share it out in the fit.
            const float below = std::max({F[i - 24], taken[i - 24] ? fundAfter[i - 24] : 0.0f,
                                          F[i - 24] > first * kStopRatio ? fresh[binOf(m - 24)] : 0.0f});
            // A note 15 to 17 semitones below puts its third partial where this one's second
            // would be: then that partial proves nothing.
            bool masked = false;
            for (int n = m - 17; n <= m - 15; ++n)
                if (n >= kLow && std::max(F[idx(n)], fundAfter[idx(n)]) > first * kStopRatio) masked = true;
            const bool ownPartial = !masked && support >= kOwnPartial && P[i].amp[1] >= kOwnPartialAbs * first;
            if (below > first * kStopRatio && F[i] < kClearOfPartial * partialRatio() * below && !ownPartial) {
                r.rejected.push_back(m);
                continue;
            }
        }
        // Beside a louder note heard, in the low range where neighbours' lobes overlap most, the
        // fit can leave some of that note on its neighbour: a note there brings its partial.
        bool besideLouder = false;
        for (int c = std::max(kLow, m - 2); c <= std::min(kHigh, m + 2) && m < kCloseRange; ++c) {
            if (c == m) continue;
            const bool heardThere = taken[idx(c)] ? true : std::find(notes.begin(), notes.end(), c) != notes.end();
            const float level = taken[idx(c)] ? std::max(F[idx(c)], fundAfter[idx(c)]) : F[idx(c)];
            if (heardThere && F[i] < (m < kCrowded ? kCrowdedRatio : kBesideRatio) * level) besideLouder = true;
        }
        if (besideLouder && support < kNearSupport) {
            r.rejected.push_back(m);
            continue;
        }
        // A weak note's partial two octaves up proves nothing where a note two octaves up
        // sounds: there it is that note's fundamental.
        const bool above = m + 24 <= kHigh && std::max(F[i + 24], fundAfter[i + 24]) > first * kStopRatio;
        const float weakSupport = above ? 0.0f : support;
        const bool weak = relative < (m < kHighNotes ? kWeakRatio : kWeakHighRatio);
        if (weak && weakSupport < (m < kHighNotes ? kWeakSupport : kWeakHighSupport)) {
            r.rejected.push_back(m);
            continue;
        }
        // Ringing from before and not struck harder now.
        if (fundBefore[i] > first * kStopRatio && fundAfter[i] < kRestrike * fundBefore[i]) {
            r.ringing.push_back(m);
            continue;
        }
        addNote(notes, m);
        if (notes.size() >= kMaxNotes) break;
    }
    r.notes = notes;
    emit(o, notes, first);
}

void BarListener::Impl::emit(int64_t o, const std::vector<int>& notes, float first) {
    if (notes.empty()) return;
    for (int m : notes) ringFrame[idx(m)] = o;
    Strike s;
    s.timeMs = msOf(o);
    s.notes = notes;
    s.source = Strike::Source::Audio;
    s.level = std::min(1.0f, first / 200.0f);
    heard.push_back(std::move(s));
}

void BarListener::Impl::push(const float* x, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        history[static_cast<size_t>(fed % kHistory)] = x[i];
        ++fed;
        hopBuf.push_back(x[i]);
        if (hopBuf.size() == kHop) {
            if (!onset || !hopIn || !onsetOut) {
                hopBuf.clear();
                continue;
            }
            std::copy(hopBuf.begin(), hopBuf.end(), hopIn->data);
            hopBuf.clear();
            aubio().aubio_onset_do(onset, hopIn, onsetOut);
            if (onsetOut->data[0] > 0) {
                const int64_t est = static_cast<int64_t>(aubio().aubio_onset_get_last(onset));
                double rise = 0;
                const int64_t o = refine(est, rise);
                if (o >= 0) {
                    // Two onsets closer than a window: the one with the sharper attack is the
                    // strike (a ringing bar's beating can trigger the detector just before).
                    if (!pending.empty() && o - pending.back().frame < kWin) {
                        if (rise > pending.back().rise) pending.back() = Onset{o, rise};
                    } else if (o - lastOnset > 40 * 48) {
                        pending.push_back(Onset{o, rise});
                    }
                    lastOnset = pending.empty() ? lastOnset : pending.back().frame;
                }
            }
        }
        while (!pending.empty() && fed >= pending.front().frame + kWin) {
            const int64_t o = pending.front().frame;
            pending.pop_front();
            analyse(o);
        }
    }
}

BarListener::BarListener(BarListenerOptions options) : impl_(std::make_unique<Impl>()) { impl_->opts = options; }
BarListener::~BarListener() = default;

void BarListener::restart(double startMs) {
    BarListenerOptions o = impl_->opts;
    auto sink = impl_->report;
    impl_ = std::make_unique<Impl>();
    impl_->opts = o;
    impl_->report = std::move(sink);
    impl_->startMs = startMs;
}

void BarListener::retime(double startMs) { impl_->startMs = startMs; }

void BarListener::feed(const float* samples, size_t n) { impl_->push(samples, n); }

std::vector<Strike> BarListener::take() {
    std::vector<Strike> out;
    out.swap(impl_->heard);
    return out;
}

void BarListener::engineSounded(int midi, double soundMs, float level) {
    impl_->engine.push_back(Impl::EngineNote{midi, soundMs, level});
}

double BarListener::fedUntilMs() const { return impl_->msOf(impl_->fed); }

float BarListener::levelDb() const {
    double s = 0;
    const int n = 50 * 48;
    for (int64_t i = impl_->fed - n; i < impl_->fed; ++i) s += static_cast<double>(impl_->at(i)) * impl_->at(i);
    const double rms = std::sqrt(s / n);
    return rms > 1e-6 ? static_cast<float>(20 * std::log10(rms)) : -120.0f;
}

double BarListener::decisionDelayMs() { return 1000.0 * kWin / kRate; }

void BarListener::setReportSink(std::function<void(const OnsetReport&)> sink) { impl_->report = std::move(sink); }

}  // namespace hm
