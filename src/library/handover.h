#pragma once
// What an opener hands the MIDI library's overlays: the file list its mode and the opener's
// status line, the file name editor the interface language and the save operation. The
// overlays write their results into myapp (isShared, midiFile2Play, midiFile2Share) and the
// opener acts on them in its overlayEnded.
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/scene.h"
#include "state/scene_ids.h"
#include "state/status_message.h"

namespace hm::library {

enum class ListMode { Share = 1, Play = 2 };

struct FileListHandover {
    ListMode mode = ListMode::Play;
    // Writes the opener's status line.
    std::function<void(const StatusMessage&)> statusLine;
    // The list deleted that file and is closing on it: nothing was chosen, so the opener loads
    // nothing (not even a file chosen before) and its status line keeps the list's message.
    std::function<void(const std::string& name)> deleted;
};

struct FileNameHandover {
    std::string language = "en";  // "en" or "it": the title's
    // Given the accepted name, or nothing when no name was ever accepted.
    std::function<void(const std::optional<std::string>& name)> saveMidiFile;
};

inline constexpr SceneKey<FileListHandover> kFileListScene{scene::kFileList};
inline constexpr SceneKey<FileNameHandover> kFileNameScene{scene::kFileNameEdit};

}  // namespace hm::library
