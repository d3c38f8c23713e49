/*
 * Writes the in-memory score to the documents folder as a MIDI file and brings a chosen file back
 * as a playable score. Saving edits a copy, writes it and puts it in place of the score once the
 * write has succeeded. Loading runs from file to bytes to MidiLoad without touching the app state,
 * and then applyMidiLoad moves the score in, switches the drum pattern where needed, sets the
 * tempo and builds the status text. Failures come back as results with a message, and the score in
 * memory is kept.
 */
#include "sequencer/midi_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/file_copy.h"
#include "core/atomic_file.h"
#include "rhythm/patterns.h"
#include "sequencer/smf.h"
#include "text/translations.h"

namespace hm {

namespace {

// The event at a template position when it has the expected kind, else the first of its kind.
ScoreEvent* templateEvent(Score& s, std::size_t index, EventKind kind) {
    // The bounds test comes first because a score may hold fewer events than the template position
    // asks for. A null result means there is no event of that kind, and saveMidiFile then leaves
    // that part unpatched.
    if (index < s.events.size() && s.events[index].kind == kind) return &s.events[index];
    for (ScoreEvent& e : s.events)
        if (e.kind == kind) return &e;
    return nullptr;
}

}  // namespace

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the search set; built from the literal alone, the
    // string would end at the backslash.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

SaveOutcome saveMidiFile(SaveContext& ctx, const std::string& name) {
    SaveOutcome out;
    if (!ctx.transportStopped || !ctx.score || ctx.score->saved) return out;
    // A name like our temporaries' would be hidden from the list and removed at start-up.
    if (!isPlainFileName(name) || isTempFileName(name + ".mid")) {
        out.result = SaveResult::BadName;
        out.status = StatusMessage{text("BadFileName", ctx.app.language), kStatusRed};
        return out;
    }
    out.fileName = name + ".mid";

    // The edits go to a copy, so a failed write leaves the score in memory with its old tempo and
    // track name.
    Score toWrite = *ctx.score;
    if (ScoreEvent* tempo = templateEvent(toWrite, 1, EventKind::SetTempo)) {
        tempo->tick = 0;
        // Despite its name, beat_len_ms holds microseconds per quarter note, the unit
        // applyFileTempo stores in it.
        tempo->tempo = ctx.app.beat_len_ms;
    }
    if (ScoreEvent* track = templateEvent(toWrite, 3, EventKind::TrackName)) {
        track->tick = 0;
        track->text = out.fileName;
    }

    std::error_code ec;
    // With ec given, a failure is reported there instead of thrown, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(ctx.folders.documentsDir, ec);
    const std::string path = ctx.folders.document(out.fileName);
    if (isReadOnlyFile(path)) {
        // The player made it read-only: it stays as it is, and the take stays unsaved.
        out.result = SaveResult::Failed;
        out.status = StatusMessage{textWith("FileReadOnly", ctx.app.language, {out.fileName}), kStatusRed};
        return out;
    }
    if (!writeFileAtomically(path, writeSmf(toWrite))) {
        // The score stays unsaved, so the player can try again (another name, freed space).
        out.result = SaveResult::Failed;
        out.status = StatusMessage{textWith("FileNotSaved", ctx.app.language, {out.fileName}), kStatusRed};
        return out;
    }
    if (ctx.excludeFromBackup) ctx.excludeFromBackup(path);
    // Set after the write: once the flag is true, a further save returns NotNow at the top.
    toWrite.saved = true;
    *ctx.score = std::move(toWrite);
    out.result = SaveResult::Saved;
    out.status = StatusMessage{textWith("FileSaved", ctx.app.language, {out.fileName}), kStatusRed};
    return out;
}

int bpmForTempo(int64_t usPerQuarter) {
    if (usPerQuarter <= 0) return 120;
    // The division drops the fraction before clamping: 500000 gives 120, 250000 gives 240 and so
    // 200, 2500000 gives 24 and so 30.
    return static_cast<int>(std::clamp<int64_t>(60000000 / usPerQuarter, 30, 200));
}

FileTempo fileTempo(int64_t usPerQuarter) {
    FileTempo t;
    t.fileBeatLenUs = usPerQuarter > 0 ? usPerQuarter : kDefaultTempo;
    t.limited = t.fileBeatLenUs < kMinBeatLenUs;
    // A file asking for 200000 us is limited to 266667, and the bpm below then comes out as 224,
    // since 60000000 / 266667 is just under 225.
    t.beatLenUs = std::max(t.fileBeatLenUs, kMinBeatLenUs);
    t.tickMs = static_cast<double>(t.beatLenUs) / (kTicksPerQuarter * 1000.0);
    t.bpm = static_cast<int>(60000000 / t.beatLenUs);
    return t;
}

void applyFileTempo(AppState& app, const FileTempo& tempo) {
    app.beat_len_ms = tempo.beatLenUs;
    app.tempoMS = static_cast<double>(tempo.beatLenUs) / (app.res * 1000.0);
    app.bpm = static_cast<int>(60000000 / tempo.beatLenUs);
}

std::string midiFileTooLarge(const std::string& fileName, std::uintmax_t bytes) {
    // In tenths of a megabyte, never shown as the limit itself: "16.2 MB; ... up to 16 MB".
    const std::uintmax_t limitTenths = (kMaxMidiFileBytes >> 20) * 10;
    // Adding half of 2^20 rounds to the nearest tenth: 17000000 bytes give 162, shown as 16.2.
    std::uintmax_t tenths = (bytes * 10 + (1 << 19)) >> 20;
    // One byte over the limit rounds to 160 tenths, which would read as the limit itself, so it
    // becomes 161.
    if (bytes > kMaxMidiFileBytes && tenths <= limitTenths) tenths = limitTenths + 1;
    std::string size = std::to_string(tenths / 10);
    if (tenths % 10 != 0) size += "." + std::to_string(tenths % 10);
    return fileName + ": MIDI file too large (" + size + " MB; the Sequencer plays files up to " +
           std::to_string(kMaxMidiFileBytes >> 20) + " MB)";
}

MidiLoad readMidiLoad(std::string_view bytes, const std::string& fileName) {
    MidiLoad out;
    // Checked here too, for bytes that did not come through readMidiLoadFile and for a file that
    // grew past the limit while being read.
    if (bytes.size() > kMaxMidiFileBytes) {
        out.error = midiFileTooLarge(fileName, bytes.size());
        return out;
    }
    SmfReadResult read = readSmf(bytes);
    if (!read.score) {
        out.error = fileName + ": " + read.error;
        return out;
    }
    out.score = std::move(read.score);
    out.score->saved = true;
    const int64_t first = out.score->tempo();
    out.tempo = fileTempo(first);
    // Compared with the tempo as read, not the limited one: a repeated event with the same value
    // does not count as a change.
    out.tempoChanges = std::any_of(out.score->events.begin(), out.score->events.end(), [first](const ScoreEvent& e) {
        return e.kind == EventKind::SetTempo && e.tempo != first;
    });
    return out;
}

MidiLoad readMidiLoadFile(const Folders& folders, const std::string& fileName) {
    MidiLoad out;
    // Preset so that the early returns below carry this message unless they set their own.
    out.error = "Cannot open MIDI file: " + fileName;
    if (!isPlainFileName(fileName)) return out;
    const std::string path = folders.document(fileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return out;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return out;
    if (size > kMaxMidiFileBytes) {
        out.error = midiFileTooLarge(fileName, size);
        return out;
    }
    // Read into a buffer of the file's size, once; a byte more tells that the file has grown
    // past the limit since its size was taken.
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    // The error flag has to be read before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return out;
    // Cuts off the spare byte, and more if the file shrank meanwhile, so the parser sees just what
    // was read.
    bytes.resize(got);
    return readMidiLoad(bytes, fileName);
}

LoadOutcome applyMidiLoad(AppState& app, std::optional<Score>& score, const std::string& fileName,
                          MidiLoad load, const std::function<void(int pattern)>& choosePattern) {
    LoadOutcome out;
    if (!load.score) {
        out.status = StatusMessage{load.error, kStatusRed};
        return out;
    }
    // Only a file that was read replaces the piece in memory: a failed load must not cost an
    // unsaved recording.
    score = std::move(load.score);
    score->saved = true;
    out.loaded = true;

    const int pattern = app.demoPatternFor(fileName);
    // An empty choosePattern must not be called, as std::function would throw; switchedPattern
    // then stays 0.
    if (pattern > 0 && pattern != app.drumPattIdx && choosePattern) {
        choosePattern(pattern);
        out.switchedPattern = pattern;
    }

    // Applied after choosePattern, so the file's tempo stands whatever the callback did to these
    // fields.
    applyFileTempo(app, load.tempo);
    out.tempoLimited = load.tempo.limited;
    const std::string& lang = app.language;
    std::string why;
    // Names the bpm the file asked for, such as 300 for 200000 us, while ReadyToPlayAt gives the
    // one played.
    if (load.tempo.limited) why = textWith("TempoTooFast", lang, {std::to_string(60000000 / load.tempo.fileBeatLenUs)});
    if (load.tempoChanges) why += (why.empty() ? "" : "; ") + text("TempoChanges", lang);
    if (!why.empty())
        out.status = StatusMessage{
            textWith("ReadyToPlayAt", lang, {fileName, std::to_string(load.tempo.bpm), why}), kStatusRed};
    else
        out.status = StatusMessage{textWith("ReadyToPlay", lang, {fileName}), kStatusGreen};
    out.bpmText = tempoText(app);
    return out;
}

LoadOutcome loadMidiFile(AppState& app, const Folders& folders, std::optional<Score>& score,
                         const std::function<void(int pattern)>& choosePattern) {
    // A copy, because applyMidiLoad still uses the name after choosePattern, which may change the
    // app state.
    const std::string name = app.midiFile2Play;
    return applyMidiLoad(app, score, name, readMidiLoadFile(folders, name), choosePattern);
}

}  // namespace hm
