// Writes screenshots of the Beat Box for looking at: stopped and playing (the run LED and the
// red hits of the current step) in 4/4, 6/8, 7/8 and 12/8 with the first factory pattern of
// each, at 1280 x 800; the widest grid (7/4) at 1200 x 800, 1423 x 800 and 1200 x 900.
//   bench_beatbox_shots --out DIR
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "beatbox/beatbox_world.h"
#include "rhythm/patterns.h"

namespace {

// Patterns are numbered from 1 here: a match at index 4 returns 5, which leaves 0 free to mean
// that no pattern has this signature.
int firstPatternOf(int timeSign) {
    const auto& all = hm::factoryPatterns();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].timeSign == timeSign) return static_cast<int>(i) + 1;
    return 0;
}

struct Shot {
    int pixelsW, pixelsH, timeSign;
    bool playing;
    const char* file;
};

// Builds a new application for each shot, so no pattern, signature or transport state carries over
// from the one before.
bool take(const Shot& s, const std::string& out) {
    hm::test::BeatBoxWorld w(s.pixelsW, s.pixelsH);
    hm::Harness& h = w.h;
    if (!h.ok()) {
        std::fprintf(stderr, "the app did not start: %s\n", h.error().c_str());
        return false;
    }
    w.openBeatBox();
    hm::BeatBoxScene* box = w.box();
    if (w.current() != hm::BeatBoxScene::kId) return false;
    // 0 (no such pattern) and 1 both skip the choice; the signature is set below in either case.
    if (const int n = firstPatternOf(s.timeSign); n > 1) box->choosePattern(n);
    box->chooseSignature(s.timeSign);
    if (s.playing) {
        box->pressPlay();
        // Every playing shot is taken at the same beat count, so pictures from different runs can
        // be compared.
        h.stepUntil([&] { return h.myapp().beatCnt == 5; });
    }
    // One more frame, so that what was just chosen or pressed is drawn before the capture.
    h.step(1);
    const std::string path = out + "/" + s.file;
    if (!h.screenshot(path)) return false;
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    // The last --out wins; one with no word after it is not seen, and ends in the usage message.
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    if (out.empty()) {
        std::fprintf(stderr, "usage: bench_beatbox_shots --out DIR\n");
        return 2;
    }
    std::filesystem::create_directories(out);
    // 1920 x 1080 is named 1423x800 for its shape: 800 * 1920 / 1080 = 1422.2, rounded up.
    const Shot shots[] = {
        {1280, 800, 3, false, "beatbox_4-4_stopped.png"},  {1280, 800, 3, true, "beatbox_4-4_playing.png"},
        {1280, 800, 8, false, "beatbox_6-8_stopped.png"},  {1280, 800, 8, true, "beatbox_6-8_playing.png"},
        {1280, 800, 9, false, "beatbox_7-8_stopped.png"},  {1280, 800, 9, true, "beatbox_7-8_playing.png"},
        {1280, 800, 11, false, "beatbox_12-8_stopped.png"}, {1280, 800, 11, true, "beatbox_12-8_playing.png"},
        {1200, 800, 6, true, "beatbox_7-4_1200x800.png"},  {1920, 1080, 6, true, "beatbox_7-4_1423x800.png"},
        {1200, 900, 6, true, "beatbox_7-4_1200x900.png"},
    };
    int failed = 0;
    // A failed shot does not stop the rest, but makes the exit code 1.
    for (const Shot& s : shots)
        if (!take(s, out)) {
            std::fprintf(stderr, "no screenshot %s\n", s.file);
            ++failed;
        }
    return failed ? 1 : 0;
}
