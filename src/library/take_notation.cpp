/*
 * Turns a recorded MIDI file into a MusicXML score. The note events, end tick and tempo of the
 * file and a meter picked from the app's state are gathered into one piece, which is checked for
 * length, rendered in memory and written to disk last. Failures go through one helper that fills
 * in the status and leaves written false.
 */
#include "library/take_notation.h"

#include <filesystem>

#include "charts/arrangement.h"
#include "charts/musicxml.h"
#include "charts/starting_charts.h"
#include "core/atomic_file.h"
#include "rhythm/patterns.h"
#include "sequencer/midi_files.h"
#include "text/translations.h"

namespace hm {

namespace {

charts::Meter meterFor(const AppState& app, const std::string& midiName) {
    const BarSignature* sig = &app.signature();
    const int row = demoSignatureFor(app, midiName);
    // Rows count from 1, so row 1 reads bar[0]; 0 or a row past the end keeps the signature set
    // now.
    if (row >= 1 && row <= static_cast<int>(app.bar.size())) sig = &app.bar[static_cast<size_t>(row - 1)];
    return charts::meterOf(sig->beats, sig->subdivisions);
}

}  // namespace

TakeNotation writeTakeAsMusicXml(const AppState& app, const Folders& folders, const std::string& midiName) {
    TakeNotation out;
    const std::string& lang = app.language;
    const std::string stem = std::filesystem::path(midiName).stem().string();
    const std::string target = stem + charts::kMusicXmlExtension;
    auto refused = [&](const std::string& why) {
        out.status = charts::fillText(text("TakeNotWritten", lang), {target, why});
        return out;
    };
    MidiLoad load = readMidiLoadFile(folders, midiName);
    if (!load.score) return refused(load.error);
    std::vector<charts::PieceNote> notes;
    for (const ScoreEvent& e : load.score->events)
        if (e.kind == EventKind::Note) notes.push_back({e.tick, e.duration, e.pitch});
    // Must come before the notes are moved into the piece; from then on they are counted through
    // piece.notes.
    if (notes.empty()) return refused(text("TakeNoNotes", lang));
    const charts::Piece piece = charts::pieceOfTake(std::move(notes), load.score->endTick(),
                                                    charts::bpmOfTempo(load.tempo.fileBeatLenUs),
                                                    meterFor(app, midiName), stem);
    const int64_t measures = charts::measuresOf(piece);
    // Both limits are inclusive: a piece of exactly kMaxScoreNotes notes is still written.
    if (piece.notes.size() > charts::kMaxScoreNotes || measures > charts::kMaxScoreMeasures) {
        return refused(charts::fillText(text("TakeTooLong", lang),
                                        {std::to_string(piece.notes.size()), std::to_string(measures),
                                         std::to_string(charts::kMaxScoreNotes),
                                         std::to_string(charts::kMaxScoreMeasures)}));
    }
    std::string why;
    const std::string doc = charts::writeMusicXml(piece, &why);
    // An empty document stops here before the write, so a score from an earlier run is not
    // replaced by an empty file and why keeps the renderer's reason.
    if (doc.empty() || !writeFileAtomically(folders.document(target), doc, &why)) return refused(why);
    out.written = true;
    out.fileName = target;
    out.status = charts::fillText(text("TakeWritten", lang), {target});
    return out;
}

}  // namespace hm
