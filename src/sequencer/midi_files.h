#pragma once
// Saving the score as a MIDI file in the documents folder and loading a chosen file.
#include <functional>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/myapp.h"
#include "core/folders.h"
#include "sequencer/score.h"
#include "state/status_message.h"

namespace hm {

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
    BadName,   // empty, ".", "..", a folder separator, or a temporary's name: nothing saved, a red message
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

// ---- Loading a chosen file ----
//
// In two halves, so that the screen can read a file off the UI thread: readMidiLoadFile (or
// readMidiLoad on bytes already read) works out the score and its tempo from the file alone and
// touches no shared state; applyMidiLoad then puts the result in place on the UI thread.
// loadMidiFile does both in turn.

// The clock processes at most one tick per 60 Hz frame: a file whose tick would be shorter is
// played with a tick of one frame (about 225 bpm).
inline constexpr double kMinTickMs = 1000.0 / 60.0;
inline constexpr int64_t kMinBeatLenUs = 266667;  // the shortest quarter note, ceil(kMinTickMs x 16 000)
// Far beyond any piece the Sequencer can play (some 2.7 million notes, hours of five-note chords
// on every sixteenth); larger files are refused before they are read.
inline constexpr std::size_t kMaxMidiFileBytes = std::size_t{16} << 20;

// "<fileName>: MIDI file too large (<n> MB; ...)", for a file of that many bytes.
std::string midiFileTooLarge(const std::string& fileName, std::uintmax_t bytes);

// The tempo a file is played at.
struct FileTempo {
    int64_t fileBeatLenUs = kDefaultTempo;  // microseconds per quarter note the file asks for
    int64_t beatLenUs = kDefaultTempo;      // what is played: the file's, or kMinBeatLenUs
    double tickMs = 31.25;                  // beatLenUs / (res x 1000)
    int bpm = 120;                          // floor(60 000 000 / beatLenUs)
    bool limited = false;                   // the file's tick was shorter than a frame
};
// From the file's set tempo (microseconds per quarter note); 0 or less reads as 500 000.
FileTempo fileTempo(int64_t usPerQuarter);
// Sets bpm, tempoMS and beat_len_ms to the tempo, exactly, without the sliders' 30..200 range.
void applyFileTempo(AppState& app, const FileTempo& tempo);

// A chosen file as read: the score (marked saved) and its tempo, or the red status text saying
// why it cannot be played.
struct MidiLoad {
    std::optional<Score> score;
    FileTempo tempo;
    // The file sets other tempos later on (another program's file): the Sequencer plays the
    // whole piece at the first one.
    bool tempoChanges = false;
    std::string error;
};
// Pure: from the file's bytes. fileName is only used in messages.
MidiLoad readMidiLoad(std::string_view bytes, const std::string& fileName);
// Reads fileName from the documents folder (a plain name only), refusing files larger than
// kMaxMidiFileBytes before reading them, then readMidiLoad. Safe on a worker thread: it reads
// the file and its arguments, nothing else.
MidiLoad readMidiLoadFile(const Folders& folders, const std::string& fileName);

struct LoadOutcome {
    bool loaded = false;
    // "Ready to Play: <name>" in green; in red when the tempo had to be limited or the file
    // changes tempo (it then says at which tempo the piece plays), or when the file could not
    // be played.
    StatusMessage status;
    int switchedPattern = 0;  // the demo file's factory pattern that was chosen, else 0
    std::string bpmText;      // "<bpm> bpm <signature id>" after a load
    bool tempoLimited = false;
};

// On the UI thread, with what readMidiLoad gave for fileName: on success the score is replaced
// (marked saved), a demo file whose pattern differs from drumPattIdx calls choosePattern(n)
// (which sets drumPattIdx, timeSign, kit, beat and bar_slots), and the tempo is the file's
// (applyFileTempo). A refused file leaves the score, the Beat Box and the tempo as they were.
// After a load the caller rewinds the score player.
LoadOutcome applyMidiLoad(AppState& app, std::optional<Score>& score, const std::string& fileName,
                          MidiLoad load, const std::function<void(int pattern)>& choosePattern);

// A file chosen for playing (myapp.midiFile2Play), read and applied in one go.
LoadOutcome loadMidiFile(AppState& app, const Folders& folders, std::optional<Score>& score,
                         const std::function<void(int pattern)>& choosePattern);

// The tempo sliders' rule: bpm from a tempo in microseconds per quarter note, kept within
// 30..200. Not for loading files, which keep their own tempo (fileTempo).
int bpmForTempo(int64_t usPerQuarter);

}  // namespace hm
