// Opening a MIDI file from outside the app ("harmolin FILE.mid", a file manager): a file in the
// documents folder is loaded from there, one from elsewhere is copied in under its own name,
// a different file of that name is never replaced without the player's word, and a file that
// cannot be read opens the Sequencer with the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "state/myapp.h"
#include "core/atomic_file.h"
#include "fakes/temp_folder.h"
#include "harness/harness.h"
#include "library/open_file.h"
#include "platform/ui/controls/alert.h"
#include "sequencer/midi_files.h"
#include "sequencer/scene/sequencer_scene.h"
#include "sequencer/smf.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// Two real MIDI files of the build (the demo pieces), different from each other.
std::string demo(const std::string& name) { return *readWholeFile(std::string(HARMOLIN_RESOURCES) + "/midi/" + name); }
const std::string& blues() {
    static const std::string b = demo("HL_DEMO_Blues.mid");
    return b;
}
const std::string& samba() {
    static const std::string s = demo("HL_DEMO_Samba.mid");
    return s;
}

void put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

TEST(OpenFile, TheNameAFileGetsInTheDocumentsFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"Song.mid", "Song.mid"},       {"take.midi", "take.midi"},  {"SONG.MID", "SONG.mid"},
        {"tune.smf", "tune.mid"},       {"tune", "tune.mid"},        {".hidden.mid", "hidden.mid"},
        {".x.mid.tmp-99.mid", "x.mid.tmp-99.mid"},  // never a name our start-up clears away
        {"a\tb\n.mid", "a_b_.mid"},     {".mid", "mid.mid"},         {"...", "Untitled.mid"},    {"My Song (live).mid", "My Song (live).mid"},
    };
    for (auto [in, out] : cases) {
        EXPECT_EQ(documentsNameFor(in), out) << in;
        EXPECT_FALSE(isTempFileName(documentsNameFor(in))) << in;
    }
}

struct PlanCase {
    const char* what;
    const char* inside;   // documents/NAME holds blues, "" for none
    const char* other;    // documents/NAME holds samba, "" for none
    const char* opened;   // the path opened: "docs/NAME" or "out/NAME", written with blues
    OpenPlan::Kind kind;
    const char* name;
    const char* freeName;
};

TEST(OpenFile, PlansFromWhereTheFileIsAndWhatTheDocumentsHold) {
    using K = OpenPlan::Kind;
    const PlanCase cases[] = {
        {"in the documents folder", "Song.mid", "", "docs/Song.mid", K::Load, "Song.mid", ""},
        {"in the documents folder, a name without .mid", "", "", "docs/tune", K::Load, "tune", ""},
        {"elsewhere, the name free", "", "", "out/Song.mid", K::Copy, "Song.mid", ""},
        {"elsewhere, the same bytes there already", "Song.mid", "", "out/Song.mid", K::Load, "Song.mid", ""},
        {"elsewhere, other bytes under the name", "", "Song.mid", "out/Song.mid", K::Ask, "Song.mid", "Song 2.mid"},
        {"elsewhere, the next name taken too", "Song 2.mid", "Song.mid", "out/Song.mid", K::Ask, "Song.mid",
         "Song 3.mid"},
        {"elsewhere, in a folder below the documents", "", "", "docs/sub/Song.mid", K::Copy, "Song.mid", ""},
        {"elsewhere, a name the list would not show", "", "", "out/SONG.MID", K::Copy, "SONG.mid", ""},
    };
    for (const PlanCase& c : cases) {
        test::TempFolder root("harmolin-open-");
        const std::string docs = root.file("docs");
        fs::create_directories(docs);
        if (*c.inside) put(docs + "/" + c.inside, blues());
        if (*c.other) put(docs + "/" + c.other, samba());
        put(root.file(c.opened), blues());
        const std::set<std::string> before = listing(docs);

        OpenPlan p = planOpen(docs, root.file(c.opened));
        EXPECT_EQ(p.kind, c.kind) << c.what;
        EXPECT_EQ(p.name, c.name) << c.what;
        EXPECT_EQ(p.freeName, c.freeName) << c.what;
        if (c.kind == K::Copy || c.kind == K::Ask) {
            EXPECT_EQ(p.bytes, blues()) << c.what;
        }
        // Planning changes nothing.
        EXPECT_EQ(listing(docs), before) << c.what;
        if (*c.other) {
            EXPECT_EQ(*readWholeFile(docs + "/" + c.other), samba()) << c.what;
        }
    }
}

TEST(OpenFile, AFileGivenRelativeToTheCurrentFolder) {
    test::TempFolder root("harmolin-open-");
    fs::create_directories(root.file("docs"));
    put(root.file("out/Song.mid"), blues());
    const fs::path was = fs::current_path();
    fs::current_path(root.file("out"));
    OpenPlan p = planOpen(root.file("docs"), "Song.mid");
    fs::current_path(was);
    EXPECT_EQ(p.kind, OpenPlan::Kind::Copy);
    EXPECT_EQ(p.name, "Song.mid");
}

TEST(OpenFile, AFileThatCannotBeOpenedIsRefusedWithItsReason) {
    test::TempFolder root("harmolin-open-");
    const std::string docs = root.file("docs");
    fs::create_directories(docs);
    fs::create_directories(root.file("out/Folder.mid"));
    put(root.file("out/Text.mid"), "this is not a MIDI file\n");
    put(root.file("out/Empty.mid"), "");
    ASSERT_EQ(mkfifo(root.file("out/Pipe.mid").c_str(), 0600), 0);
    {
        // Larger than the Sequencer plays: refused by its size, before it is read.
        std::ofstream big(root.file("out/Big.mid"), std::ios::binary);
        big.seekp(static_cast<std::streamoff>(kMaxMidiFileBytes) + 10);
        big.put('\0');
    }
    for (const char* damaged : {"damaged_header_only.mid", "damaged_truncated.mid"})
        put(root.file(std::string("out/") + damaged), *readWholeFile(std::string(HARMOLIN_TEST_DATA) + "/midi/" + damaged));

    using P = OpenPlan::Problem;
    struct Case {
        const char* file;
        P problem;
        const char* reasonHas;  // for Other
    } cases[] = {
        {"out/Missing.mid", P::Missing, ""},
        {"nowhere/at/all/Missing.mid", P::Missing, ""},
        {"out/Folder.mid", P::Folder, ""},
        {"out/Pipe.mid", P::NotAFile, ""},
        {"out/Text.mid", P::Other, "Text.mid: "},
        {"out/Empty.mid", P::Other, "Empty.mid: "},
        {"out/Big.mid", P::Other, "Big.mid: MIDI file too large"},
        {"out/damaged_header_only.mid", P::Other, "damaged_header_only.mid: "},
        {"out/damaged_truncated.mid", P::Other, "damaged_truncated.mid: "},
    };
    for (const Case& c : cases) {
        OpenPlan p = planOpen(docs, root.file(c.file));
        EXPECT_EQ(p.kind, OpenPlan::Kind::Refuse) << c.file;
        EXPECT_EQ(p.problem, c.problem) << c.file;
        EXPECT_EQ(p.shownName, fs::path(c.file).filename().string()) << c.file;
        if (c.problem == P::Other) {
            EXPECT_EQ(p.reason.rfind(c.reasonHas, 0), 0u) << c.file << ": " << p.reason;
        }
        EXPECT_TRUE(listing(docs).empty()) << c.file;
    }
}

TEST(OpenFile, AFileThePlayerMayNotReadIsRefused) {
    test::TempFolder root("harmolin-open-");
    fs::create_directories(root.file("docs"));
    put(root.file("out/Locked.mid"), blues());
    ASSERT_EQ(::chmod(root.file("out/Locked.mid").c_str(), 0), 0);
    auto problem = [&] { return static_cast<int>(planOpen(root.file("docs"), root.file("out/Locked.mid")).problem); };
    if (::geteuid() != 0) {
        EXPECT_EQ(problem(), static_cast<int>(OpenPlan::Problem::NoAccess));
        return;
    }
    // Root reads every file: ask as an ordinary user, in a child process, with the folders
    // open to it and only the file locked.
    for (const std::string& dir : {root.path, root.file("out"), root.file("docs")})
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        ::_exit(problem());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(OpenPlan::Problem::NoAccess));
}

TEST(OpenFile, CopyingInReplacesWholeAndRefusesAPath) {
    test::TempFolder root("harmolin-open-");
    const std::string docs = root.file("docs");
    std::string why;
    ASSERT_TRUE(copyIntoDocuments(docs, "Song.mid", blues(), &why)) << why;  // the folder is made
    ASSERT_TRUE(copyIntoDocuments(docs, "Song.mid", samba(), &why)) << why;
    EXPECT_EQ(*readWholeFile(docs + "/Song.mid"), samba());
    EXPECT_EQ(listing(docs), (std::set<std::string>{"Song.mid"}));  // no temporary left
    for (const char* bad : {"../Song.mid", "sub/Song.mid", "", ".."}) {
        EXPECT_FALSE(copyIntoDocuments(docs, bad, blues(), &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    EXPECT_FALSE(fs::exists(root.file("Song.mid")));
}

// ---- the app itself, started with a file

// The documents folder holds the given files before the app starts; `opened` is a path under
// the test's folder ("docs/..." is inside the documents folder, "out/..." elsewhere).
struct Opened {
    test::TempFolder root{"harmolin-opened-"};
    std::unique_ptr<Harness> h;

    std::string docs() const { return root.file("docs"); }
    std::string doc(const std::string& name) const { return *readWholeFile(docs() + "/" + name); }

    void start(const std::string& opened, const std::vector<std::pair<std::string, std::string>>& inDocs = {},
               const std::string& language = "en") {
        fs::create_directories(docs());
        for (const auto& [name, bytes] : inDocs) put(docs() + "/" + name, bytes);
        HarnessOptions o;
        o.firstScene = SequencerScene::kId;
        o.language = language;
        o.documentsDir = docs();
        o.openFile = root.file(opened);
        h = std::make_unique<Harness>(o);
        ASSERT_TRUE(h->ok()) << h->error();
    }
    std::string status() { return h->textOf("pageText"); }
    SequencerScene* sequencer() { return dynamic_cast<SequencerScene*>(h->scenes().current()); }
    // Waits until the fade-in is over, no file is being read and the status line starts so.
    // Frames go by on the virtual clock as fast as they can, while the file is read on a worker
    // in real time: wait for the condition in real time too, up to a generous bound.
    bool stepUntilReally(const std::function<bool()>& pred) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > until) return false;
            h->step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool settled(const std::string& statusStart) {
        return stepUntilReally([&] {
            SequencerScene* s = sequencer();
            return s && !s->loading() && status().rfind(statusStart, 0) == 0;
        });
    }
    Alert* alert() {
        stepUntilReally([&] { return currentAlert(h->display()) != nullptr; });
        return currentAlert(h->display());
    }
    // What the documents folder holds besides the demo files start-up copies in and the store.
    std::set<std::string> ownFiles() {
        std::set<std::string> demos;
        for (const auto& e : fs::directory_iterator(std::string(HARMOLIN_RESOURCES) + "/midi"))
            demos.insert(e.path().filename().string());
        std::set<std::string> mine;
        for (const std::string& n : listing(docs()))
            if (!demos.count(n) && n.rfind("preferences.sqlite3", 0) != 0) mine.insert(n);
        return mine;
    }
    size_t loadedEvents() {
        const auto& score = sequencer()->transport().score();
        return score ? score->events.size() : 0;
    }
};

size_t eventsOf(const std::string& bytes) {
    SmfReadResult r = readSmf(bytes);
    return r.score ? r.score->events.size() : 0;
}

TEST(OpenFileInTheApp, AFileFromElsewhereIsCopiedInAndLoaded) {
    Opened o;
    put(o.root.file("out/Song.mid"), blues());
    o.start("out/Song.mid");
    ASSERT_TRUE(o.settled("Ready to Play")) << o.status();
    EXPECT_EQ(o.status(), "Ready to Play: Song.mid");
    EXPECT_EQ(o.h->scenes().currentId(), SequencerScene::kId);
    EXPECT_EQ(o.ownFiles(), (std::set<std::string>{"Song.mid"}));
    EXPECT_EQ(o.doc("Song.mid"), blues());
    EXPECT_EQ(*readWholeFile(o.root.file("out/Song.mid")), blues());  // the original stays as it was
    EXPECT_EQ(o.h->myapp().midiFile2Play, "Song.mid");
    EXPECT_EQ(currentAlert(o.h->display()), nullptr);
    EXPECT_EQ(o.loadedEvents(), eventsOf(blues()));
}

TEST(OpenFileInTheApp, AFileInTheDocumentsFolderIsLoadedFromThereAndNotCopied) {
    Opened o;
    o.start("docs/Mine.mid", {{"Mine.mid", samba()}});
    ASSERT_TRUE(o.settled("Ready to Play")) << o.status();
    EXPECT_EQ(o.status(), "Ready to Play: Mine.mid");
    EXPECT_EQ(o.ownFiles(), (std::set<std::string>{"Mine.mid"}));
    EXPECT_EQ(o.loadedEvents(), eventsOf(samba()));
    EXPECT_EQ(currentAlert(o.h->display()), nullptr);
}

TEST(OpenFileInTheApp, TheSameFileUnderItsNameIsLoadedWithoutAsking) {
    Opened o;
    put(o.root.file("out/Song.mid"), blues());
    o.start("out/Song.mid", {{"Song.mid", blues()}});
    ASSERT_TRUE(o.settled("Ready to Play")) << o.status();
    EXPECT_EQ(o.ownFiles(), (std::set<std::string>{"Song.mid"}));
    EXPECT_EQ(currentAlert(o.h->display()), nullptr);
}

// Another file under the name: the player is asked, and each answer does what it says.
struct AnswerCase {
    const char* what;
    int button;  // 1 Keep Both, 2 Replace, 0 dismissed (Escape)
    const char* status;
    std::set<std::string> files;
    const char* songHolds;  // "blues" (the file opened) or "samba" (the one that was there)
    size_t loaded;          // events of the score now loaded; 0: none
};

TEST(OpenFileInTheApp, ANameAlreadyThereIsNeverReplacedWithoutAsking) {
    const AnswerCase cases[] = {
        {"keep both", 1, "Ready to Play: Song 2.mid", {"Song.mid", "Song 2.mid"}, "samba", eventsOf(blues())},
        {"replace", 2, "Ready to Play: Song.mid", {"Song.mid"}, "blues", eventsOf(blues())},
        {"dismissed", 0, "Song.mid was not opened", {"Song.mid"}, "samba", 0},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o;
        put(o.root.file("out/Song.mid"), blues());
        o.start("out/Song.mid", {{"Song.mid", samba()}});
        Alert* a = o.alert();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(o.h->textOf("alert.title"), "Another file is already called Song.mid");
        EXPECT_EQ(o.h->textOf("alert.message"),
                  "Keep both: the new copy is named Song 2.mid. Or replace the file in your documents with the new one.");
        // Nothing is written while the question stands.
        o.h->step(30);
        EXPECT_EQ(o.ownFiles(), (std::set<std::string>{"Song.mid"}));
        EXPECT_EQ(o.doc("Song.mid"), samba());
        if (c.button == 0)
            o.h->pressKey("Escape");
        else
            ASSERT_TRUE(o.h->tapObject("alert.button" + std::to_string(c.button)));
        ASSERT_TRUE(o.settled(c.status)) << o.status();
        EXPECT_EQ(o.status(), c.status);
        EXPECT_EQ(o.ownFiles(), c.files);
        EXPECT_EQ(o.doc("Song.mid"), std::string(c.songHolds) == "blues" ? blues() : samba());
        if (c.button == 1) {
            EXPECT_EQ(o.doc("Song 2.mid"), blues());
        }
        EXPECT_EQ(o.loadedEvents(), c.loaded);
        EXPECT_EQ(*readWholeFile(o.root.file("out/Song.mid")), blues());
    }
}

TEST(OpenFileInTheApp, AFileThatCannotBeReadOpensTheSequencerWithTheReason) {
    struct Case {
        const char* opened;
        const char* language;
        const char* status;
    } cases[] = {
        {"out/Gone.mid", "en", "Cannot open Gone.mid: no such file"},
        {"out/Gone.mid", "it", "Impossibile aprire Gone.mid: il file non esiste"},
        {"out/Folder.mid", "en", "Cannot open Folder.mid: a folder, not a MIDI file"},
        {"out/Text.mid", "en", "Cannot open Text.mid: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        Opened o;
        fs::create_directories(o.root.file("out/Folder.mid"));
        put(o.root.file("out/Text.mid"), "not a MIDI file at all\n");
        o.start(c.opened, {}, c.language);
        ASSERT_TRUE(o.settled(c.status)) << o.status();
        EXPECT_EQ(o.h->scenes().currentId(), SequencerScene::kId);
        EXPECT_EQ(o.h->colorOf("pageText"), kStatusRed);
        EXPECT_TRUE(o.ownFiles().empty());
        EXPECT_EQ(o.loadedEvents(), 0u);
        EXPECT_EQ(currentAlert(o.h->display()), nullptr);
    }
}

}  // namespace
}  // namespace hm
