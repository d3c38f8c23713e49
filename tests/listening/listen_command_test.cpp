// harmolin-cli listen on recordings made at test time: General MIDI vibraphone and marimba
// rendered by fluidsynth from Debian's sound font (instruments no one here made), and the app's
// own samples in a room with noise. Each prints how well it heard. The goal (95 % exact, at
// most 1 invented in 100) is judged by the accuracy benchmark on more strikes; here a floor
// below it catches a listener that got worse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/atomic_file.h"
#include "fakes/temp_folder.h"
#include "program.h"
#include "recordings.h"

namespace hm {
namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int kStrikes = 100;

struct CliRun {
    int code;
    std::string out, err;
};
// Puts the subcommand in front, so callers pass only what follows it. The two output streams are
// kept apart because the error test needs to see an empty standard output next to a reason on the
// error stream.
CliRun listen(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    std::vector<std::string> a{"listen"};
    a.insert(a.end(), args.begin(), args.end());
    const int code = runProgram(HARMOLIN_CLI, a, out, err);
    return {code, out.str(), err.str()};
}

// Output that cannot be parsed fails the test here but does not stop it: the caller gets a default
// judgement and goes on.
rec::Judgement judgeOutput(const std::vector<rec::PlannedStrike>& plan, const std::string& out) {
    std::istringstream in(out);
    std::string why;
    auto heard = rec::readHeard(in, &why);
    EXPECT_TRUE(heard) << why;
    return heard ? rec::judge(plan, *heard) : rec::Judgement{};
}

// The summary and each fault are printed before the checks, so a passing run shows its figures
// too. The floors are 90 % exact and 2 invented in 100, while a missed strike is not tolerated at
// all.
void expectHeard(const char* what, const rec::Judgement& j) {
    std::printf("%s: %s\n", what, rec::summary(j).c_str());
    for (const std::string& f : j.faults) std::printf("    %s\n", f.c_str());
    EXPECT_GE(j.exactShare(), 0.90) << what;
    EXPECT_LE(j.inventedPer100(), 2.0) << what;
    EXPECT_EQ(j.missed, 0) << what;
}

// Every line is the onset with three decimals, the notes ascending, and a name or "-".
void expectFormat(const std::string& out) {
    // The note pattern takes MIDI 53 to 89, the range of the bars: 5[3-9] covers 53 to 59 and
    // [6-8]\d covers 60 to 89. It is static so that the expression is compiled once.
    static const std::regex line(R"(^\d+\.\d{3}\t(5[3-9]|[6-8]\d)( (5[3-9]|[6-8]\d))*\t.+$)");
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) EXPECT_TRUE(std::regex_match(l, line)) << l;
}

struct Sampled {
    const char* what;
    int program;     // General MIDI, from 0
    int instrument;  // as the listener is told
};

// GoogleTest finds this by its name and argument type, and prints the case's label where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Sampled& s, std::ostream* os) { *os << s.what; }

class ListenToSampledInstruments : public ::testing::TestWithParam<Sampled> {};

TEST_P(ListenToSampledInstruments, HearsTheVoicingsFluidsynthRendered) {
    const Sampled& s = GetParam();
    ASSERT_TRUE(std::filesystem::exists(kSoundFont)) << "fluid-soundfont-gm is not installed";
    test::TempFolder dir;
    rec::PlanOptions po;
    po.seed = 3;
    po.count = kStrikes;
    // The plan is used twice: written out as the MIDI file to render, and kept as the truth that
    // the listener's output is judged by.
    const std::vector<rec::PlannedStrike> plan = rec::planStrikes(po);
    ASSERT_TRUE(writeFileAtomically(dir.file("plan.mid"), rec::planMidi(plan, po, s.program)));
    std::ostringstream out, err;
    // -n and -i turn off MIDI input and the interactive shell, so the program ends by itself once
    // -F has written the sound to the file. The ASSERT stops the test here, since without that
    // file there is nothing to listen to.
    ASSERT_EQ(runProgram(HARMOLIN_FLUIDSYNTH, {"-ni", "-q", "-r", "48000", "-F", dir.file("plan.wav"), kSoundFont,
                                               dir.file("plan.mid")},
                         out, err),
              0)
        << err.str();
    const CliRun r = listen({dir.file("plan.wav"), "--instrument", std::to_string(s.instrument)});
    ASSERT_EQ(r.code, 0) << r.err;
    expectFormat(r.out);
    expectHeard(s.what, judgeOutput(plan, r.out));
}

// The suffix is chosen by program number: 11 gives Vibraphone and any other number Marimba.
// GoogleTest needs unique names, so a third instrument needs a branch of its own.
INSTANTIATE_TEST_SUITE_P(Fluidsynth, ListenToSampledInstruments,
                         ::testing::Values(Sampled{"fluidsynth vibraphone", 11, 2}, Sampled{"fluidsynth marimba", 12, 3}),
                         [](const auto& info) { return info.param.program == 11 ? "Vibraphone" : "Marimba"; });

// The parameter serves three times: as the instrument to render, as the value of --instrument and
// as the index of the printed label.
class ListenToOwnSamples : public ::testing::TestWithParam<int> {};

TEST_P(ListenToOwnSamples, HearsTheVoicingsInARoomWithNoise) {
    test::TempFolder dir;
    rec::PlanOptions po;
    po.seed = 4;
    po.count = kStrikes;
    const std::vector<rec::PlannedStrike> plan = rec::planStrikes(po);
    rec::OwnRenderOptions o;
    o.instrument = GetParam();
    o.noiseDb = -30;
    o.reverb = true;
    std::string why;
    ASSERT_TRUE(rec::renderOwn(plan, po, o, HARMOLIN_RESOURCES, dir.file("own.wav"), why)) << why;
    const CliRun r = listen({dir.file("own.wav"), "--instrument", std::to_string(GetParam())});
    ASSERT_EQ(r.code, 0) << r.err;
    expectFormat(r.out);
    // Instruments count from 1, so slot 0 is only a filler. A new parameter value needs a label
    // here, or the index runs past the array.
    const char* names[] = {"", "own silver vibraphone, room and noise", "own gold vibraphone, room and noise",
                           "own marimba, room and noise"};
    expectHeard(names[GetParam()], judgeOutput(plan, r.out));
}

INSTANTIATE_TEST_SUITE_P(Instruments, ListenToOwnSamples, ::testing::Values(1, 2, 3));

TEST(ListenCommand, NamesTheBestEntryOrADash) {
    test::TempFolder dir;
    rec::PlanOptions po;
    // The plan is written by hand below, so no strikes are asked for; the options are still needed
    // by the renderer.
    po.count = 0;
    std::vector<rec::PlannedStrike> plan = {{0.5, {62, 65, 69, 72}, {100, 100, 100, 100}, ""},
                                            {2.0, {60, 61}, {100, 100}, ""}};
    rec::OwnRenderOptions o;
    o.noiseDb = 1;  // none
    o.reverb = false;
    std::string why;
    ASSERT_TRUE(rec::renderOwn(plan, po, o, HARMOLIN_RESOURCES, dir.file("two.wav"), why)) << why;
    // The whole output is compared, onsets included: 0.5 s must come out as 0.500. The pair 60 61
    // matches no chord entry and gets the dash, which stays the same in Italian, where only the
    // chord's name changes.
    EXPECT_EQ(listen({dir.file("two.wav")}).out, "0.500\t62 65 69 72\tD  Minor 7  Chord 1\n2.000\t60 61\t-\n");
    EXPECT_EQ(listen({dir.file("two.wav"), "--lang", "it"}).out,
              "0.500\t62 65 69 72\tRe  Minore 7  Chord 1\n2.000\t60 61\t-\n");
}

TEST(ListenCommand, AFileItCannotReadExitsWithTheReason) {
    test::TempFolder dir;
    dir.write("notes.txt", "not a sound\n");
    struct Case {
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {dir.file("missing.wav"), "System error"},
        {dir.file("notes.txt"), "Format not recognised"},
        {dir.path, "Is a directory"},
    };
    for (const Case& c : cases) {
        const CliRun r = listen({c.file});
        EXPECT_EQ(r.code, 1) << c.file;
        EXPECT_EQ(r.out, "");
        // The message must repeat the path just as it was given, followed by the reason for that
        // case.
        EXPECT_NE(r.err.find("cannot read " + c.file + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    // Exit code 2 is for a refused command line, 1 for a file that cannot be read. Instruments end
    // at 3, so 4 is refused.
    EXPECT_EQ(listen({}).code, 2);
    EXPECT_EQ(listen({"a.wav", "--instrument", "4"}).code, 2);
}

}  // namespace
}  // namespace hm
