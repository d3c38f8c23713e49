#pragma once
// What the Sequencer hands the metronome and record settings overlay, as its scene
// parameters: the identity of the control that opened it (not used by the overlay), the tempo
// readout it rewrites on every tempo or signature change, and the status line (not used).
namespace hm::metronome {

constexpr const char* kOpener = "opener";     // 1 (the settings button), 2 (its pressed face) or absent
constexpr const char* kBpmText = "bpmText";   // operation: (text) -> nil
constexpr const char* kStatusLine = "pageText";  // operation: (status value) -> nil

}  // namespace hm::metronome
