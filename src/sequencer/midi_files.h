#pragma once
// Saving the score as a MIDI file in the documents folder and loading a chosen file.
#include <functional>
#include <optional>
#include <string>

#include "app/myapp.h"
#include "core/folders.h"
#include "sequencer/score.h"

namespace hm {

struct StatusMessage {
    std::string text;
    Color color;
};
inline constexpr Color kStatusGreen{0, 1, 0, 1};
inline constexpr Color kStatusRed{1, 0, 0, 1};

// True for a name usable directly inside the documents folder: not empty, not "." or "..", no
// folder separator ('/' or '\\') and no NUL.
bool isPlainFileName(const std::string& name);

struct SaveContext {
    AppState& app;
    const Folders& folders;
    std::optional<Score>& score;
    bool transportStopped;  // neither playing nor in recording mode
    // Marks a written file to be left out of the device's cloud backup; may be empty.
    std::function<void(const std::string& path)> excludeFromBackup;
};

enum class SaveResult {
    NotNow,    // transport running, no score, or the score is saved already: silent, no file
    BadName,   // empty, ".", "..", or a folder separator: nothing saved, a red message
    Failed,    // the file could not be written: a red message, the score stays unsaved
    Saved,     // written; "MIDI File <name>.mid SAVED!"
};
struct SaveOutcome {
    SaveResult result = SaveResult::NotNow;
    std::optional<StatusMessage> status;  // empty for NotNow
    std::string fileName;                 // name + ".mid" when a write was tried
};

// Saves the score under name + ".mid", replacing a file of that name. The set tempo event and
// the track name take the current tempo and the file name at tick 0.
SaveOutcome saveMidiFile(SaveContext& ctx, const std::string& name);

struct LoadOutcome {
    bool loaded = false;
    StatusMessage status;   // "Ready to Play: <name>" in green, or a red message
    int switchedPattern = 0;  // the demo file's factory pattern that was chosen, else 0
    std::string bpmText;    // "<bpm> bpm <signature id>" after a load
};

// A file chosen for playing (myapp.midiFile2Play): reads it; on success the score is replaced
// (marked saved), a demo file whose pattern differs from drumPattIdx calls choosePattern(n)
// (which sets drumPattIdx, timeSign, kit, beat and bar_slots), and the tempo is taken from the
// file through AppState::setBpm (bpm = floor(60 000 000 / tempo), kept within 30..200). A
// missing or unreadable file leaves the score, the Beat Box and the tempo as they were and
// gives a red message. After a load the caller rewinds the score player.
LoadOutcome loadMidiFile(AppState& app, const Folders& folders, std::optional<Score>& score,
                               const std::function<void(int pattern)>& choosePattern);

// The tempo step alone: bpm from a tempo in microseconds per quarter note.
int bpmForTempo(int64_t usPerQuarter);

}  // namespace hm
