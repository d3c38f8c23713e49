#pragma once
// What the Sequencer hands the Beat Box when it opens it, as the Beat Box's scene parameters,
// in the order the transport documents: the identity of the control that opened it (the
// Sequencer's button has none), its tempo readout, its record and play operations, and whether
// it is playing. The Beat Box keeps the readout up to date and drives the transport through
// onStartPlay("BeatBox"); "isPlaying" as an operation answers the transport's state at any time,
// so the Play/Stop label follows it.
namespace hm::beatbox {

// Values.
constexpr const char* kOpener = "opener";        // text; empty from the Sequencer's button
constexpr const char* kWasPlaying = "isPlaying";  // 1 when the transport played at opening, else 0

// Operations (SceneParams::operation).
constexpr const char* kSetBpmText = "bpmText";      // (text) -> nil: the Sequencer's tempo readout
constexpr const char* kOnStartRec = "onStartRec";   // () -> true
constexpr const char* kOnStartPlay = "onStartPlay";  // (source text) -> true
constexpr const char* kIsPlaying = "isPlaying";     // () -> 1 while the transport plays, else 0

constexpr const char* kPlaySource = "BeatBox";  // the source the Beat Box's Play/Stop gives

}  // namespace hm::beatbox
