#pragma once
// The id of every scene and overlay: what the scene manager registers, opens and removes them
// by. Scripts, the help pictures and `--scene` name them too, so they never change.
namespace hm::scene {

inline constexpr const char* kSplash = "splash";
inline constexpr const char* kMenu = "menu";
inline constexpr const char* kCoach = "vibe";
inline constexpr const char* kSequencer = "vibe_midi";
inline constexpr const char* kBeatBox = "drumbox2";
inline constexpr const char* kHelpMenu = "help_menu";
inline constexpr const char* kHelp = "help";
inline constexpr const char* kCredits = "crediti";
inline constexpr const char* kCreditsMore = "crediti_more";
inline constexpr const char* kTutorials = "exercise";
inline constexpr const char* kProgression = "progression";
inline constexpr const char* kDrill = "drill";
inline constexpr const char* kDrillProgress = "drill_progress";
// Overlays.
inline constexpr const char* kRotator = "rotator";
inline constexpr const char* kMetronome = "metronome";
inline constexpr const char* kFileList = "filelist";
inline constexpr const char* kFileNameEdit = "filenamedit";
inline constexpr const char* kDrillSettings = "drill_settings";

}  // namespace hm::scene
