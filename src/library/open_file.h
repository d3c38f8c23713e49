#pragma once
// A MIDI file given to the app from outside (its command line, a file manager): what opening
// it in the Sequencer takes. A file in the documents folder is loaded from there; one elsewhere
// is copied in first under its own name, and a different file already under that name is never
// replaced without the player's word.
#include <string>

namespace hm {

struct OpenPlan {
    enum class Kind {
        Load,    // `name` is in the documents folder (the file itself, or the same bytes): load it
        Copy,    // copy `bytes` in as `name`, then load it
        Ask,     // `name` holds other bytes: keep both (copy in as `freeName`) or replace `name`
        Refuse,  // the file cannot be opened: `reason` says why; nothing is copied
    };
    // Why a file is refused, for the player's language; Other carries the system's words or
    // the MIDI reader's in `reason`.
    enum class Problem { None, Missing, Folder, NotAFile, NoAccess, Other };
    Kind kind = Kind::Refuse;
    Problem problem = Problem::None;
    std::string shownName;  // the file's own name, as the messages show it
    std::string name;       // the file's name in the documents folder
    std::string freeName;   // Ask: the name a kept copy gets ("Song 2.mid")
    std::string bytes;      // Copy and Ask: the file as read, once
    std::string reason;     // Refuse with Problem::Other: why, in full ("Song.mid: ...")
};

// Looks at the file at `path` (relative to the current folder or absolute) and at the documents
// folder; changes nothing. The file must read as a MIDI file the Sequencer plays.
OpenPlan planOpen(const std::string& documentsDir, const std::string& path);

// The name a file gets in the documents folder: its own, without leading dots (a hidden name
// or one like our temporaries'), with ".mid" added when it has none, so the file list shows it.
std::string documentsNameFor(const std::string& fileName);

// Writes bytes under name into the documents folder, replacing a file of that name whole or
// not at all. False with a reason.
bool copyIntoDocuments(const std::string& documentsDir, const std::string& name, const std::string& bytes,
                       std::string* why);

}  // namespace hm
