#include "sequencer/midi_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/utils.h"
#include "sequencer/smf.h"

namespace hm {

namespace {

// The event at a template position when it has the expected kind, else the first of its kind.
ScoreEvent* templateEvent(Score& s, std::size_t index, EventKind kind) {
    if (index < s.events.size() && s.events[index].kind == kind) return &s.events[index];
    for (ScoreEvent& e : s.events)
        if (e.kind == kind) return &e;
    return nullptr;
}

}  // namespace

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

SaveOutcome saveMidiFile(SaveContext& ctx, const std::string& name) {
    SaveOutcome out;
    if (!ctx.transportStopped || !ctx.score || ctx.score->saved) return out;
    if (!isPlainFileName(name)) {
        out.result = SaveResult::BadName;
        out.status = StatusMessage{"Invalid file name: nothing saved", kStatusRed};
        return out;
    }
    out.fileName = name + ".mid";

    Score toWrite = *ctx.score;
    if (ScoreEvent* tempo = templateEvent(toWrite, 1, EventKind::SetTempo)) {
        tempo->tick = 0;
        tempo->tempo = ctx.app.beat_len_ms;
    }
    if (ScoreEvent* track = templateEvent(toWrite, 3, EventKind::TrackName)) {
        track->tick = 0;
        track->text = out.fileName;
    }

    std::error_code ec;
    std::filesystem::create_directories(ctx.folders.documentsDir, ec);
    const std::string path = ctx.folders.document(out.fileName);
    if (!writeFileAtomically(path, writeSmf(toWrite))) {
        // The score stays unsaved, so the player can try again (another name, freed space).
        out.result = SaveResult::Failed;
        out.status = StatusMessage{"MIDI File " + out.fileName + " NOT SAVED!", kStatusRed};
        return out;
    }
    if (ctx.excludeFromBackup) ctx.excludeFromBackup(path);
    toWrite.saved = true;
    *ctx.score = std::move(toWrite);
    out.result = SaveResult::Saved;
    out.status = StatusMessage{"MIDI File " + out.fileName + " SAVED!", kStatusRed};
    return out;
}

int bpmForTempo(int64_t usPerQuarter) {
    if (usPerQuarter <= 0) return 120;
    // The tempo sliders and the clock work from 30 to 200 bpm.
    return static_cast<int>(std::clamp<int64_t>(60000000 / usPerQuarter, 30, 200));
}

LoadOutcome loadMidiFile(AppState& app, const Folders& folders, std::optional<Score>& score,
                               const std::function<void(int pattern)>& choosePattern) {
    LoadOutcome out;
    const std::string& name = app.midiFile2Play;
    if (!isPlainFileName(name)) {
        out.status = StatusMessage{"Cannot open MIDI file: " + name, kStatusRed};
        return out;
    }
    const std::optional<std::string> bytes = readWholeFile(folders.document(name));
    if (!bytes) {
        out.status = StatusMessage{"Cannot open MIDI file: " + name, kStatusRed};
        return out;
    }
    SmfReadResult read = readSmf(*bytes);
    if (!read.score) {
        out.status = StatusMessage{name + ": " + read.error, kStatusRed};
        return out;
    }

    // Only a file that was read replaces the piece in memory: a failed load must not cost an
    // unsaved recording.
    score = std::move(read.score);
    score->saved = true;
    out.loaded = true;
    out.status = StatusMessage{"Ready to Play: " + name, kStatusGreen};

    const int pattern = app.demoPatternFor(name);
    if (pattern > 0 && pattern != app.drumPattIdx && choosePattern) {
        choosePattern(pattern);
        out.switchedPattern = pattern;
    }

    app.setBpm(bpmForTempo(score->tempo()));
    out.bpmText = std::to_string(app.bpm) + " bpm " + app.signature().id;
    return out;
}

}  // namespace hm
