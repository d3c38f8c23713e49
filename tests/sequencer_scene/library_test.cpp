// The pieces under the MIDI library's overlays and the Sequencer's mail, without a screen:
// listing and deleting in a folder, the status line hand-over, the share mail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/folders.h"
#include "fakes/temp_folder.h"
#include "library/midi_library.h"
#include "sequencer/scene/share_mail.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// Calls the library functions directly on a real temporary folder. The files written there hold
// just an "x", so listing and deleting can go only by name and by kind of entry, not by MIDI
// content. Deleting is judged twice, by the returned result and by what is left on disk. The mail
// test needs no files: its folders are made-up paths, and the request is compared as text.
struct Folder : test::TempFolder {
    Folder() : TempFolder("harmolin-library-") {}
    void write(const std::string& name) const { TempFolder::write(name, "x"); }
    bool has(const std::string& name) const { return fs::exists(file(name)); }
};

TEST(MidiLibrary, ListsNamesHoldingMidCaseSensitiveAndSkipsTemporaries) {
    Folder f;
    // The first three hold ".mid" in lower case, at the end or not. TAKE.MID and Mid.txt do not,
    // and the last name does but has the form of a temporary.
    for (const char* n : {"a.mid", "take.midi", "x.mid.bak", "TAKE.MID", "Mid.txt", ".a.mid.tmp-0123abcd.mid"})
        f.write(n);
    std::vector<std::string> listed = listMidiFiles(f.path);
    // The folder is read in no fixed order, so sort before comparing.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.mid", "take.midi", "x.mid.bak"}));
    EXPECT_TRUE(listMidiFiles(f.path + "/missing").empty());
}

TEST(MidiLibrary, DeletesOnlyAPlainFileOfThatName) {
    Folder f;
    f.write("a.mid");
    fs::create_directory(f.path + "/folder.mid");
    struct Case {
        const char* name;
        DeleteResult result;
    } cases[] = {{"a.mid", DeleteResult::Deleted}, {"a.mid", DeleteResult::NotFound},
                 {"folder.mid", DeleteResult::NotFound}, {"../a.mid", DeleteResult::NotFound},
                 {"..", DeleteResult::NotFound},        {"", DeleteResult::NotFound}};
    // The order matters: the first case removes a.mid, so the second finds it gone.
    for (const Case& c : cases) EXPECT_EQ(deleteMidiFile(f.path, c.name), c.result) << c.name;
    EXPECT_FALSE(f.has("a.mid"));
    // An empty folder is something std::filesystem::remove would delete, so its survival shows
    // that the kind of entry is checked.
    EXPECT_TRUE(fs::is_directory(f.path + "/folder.mid"));
}

TEST(ShareMail, SubjectBodyAndTheAbsoluteAttachment) {
    Folders folders{"/res", "/home/player/docs"};
    const MailRequest m = midiShareMail(folders, "Take1.mid");
    EXPECT_TRUE(m.to.empty());
    EXPECT_EQ(m.subject, "Harmolin MIDI Voicings share");
    EXPECT_EQ(m.htmlBody,
              "<html><body>Enjoy your voicing created with <b>Harmolin!</b><br>The first voicing coach for 4 "
              "mallets instruments<br><br>Please find the attached MIDI file <b>Take1.mid</b> to get your "
              "voicings.<br><br>Thank you for using <b>Harmolin!</b></body></html>");
    EXPECT_EQ(m.attachmentPath, "/home/player/docs/Take1.mid");
    EXPECT_EQ(escapeHtml("<a href='x'>&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;");
    // The file name goes into HTML, so it must be escaped to appear as typed and not act as a tag.
    EXPECT_NE(midiShareMail(folders, "<script>.mid").htmlBody.find("<b>&lt;script&gt;.mid</b>"), std::string::npos);
}

}  // namespace
}  // namespace hm
