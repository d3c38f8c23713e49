#pragma once
// The documents folder as the MIDI file list sees it: the names to list, and deleting one.
#include <string>
#include <vector>

namespace hm {

// Every entry of the folder whose name contains ".mid" (case-sensitive), in the order the
// file system yields them, unsorted; our own temporary files (half-written saves) are left
// out although their names hold ".mid". An unreadable or missing folder lists nothing.
std::vector<std::string> listMidiFiles(const std::string& folder);

// The name as an alert or a row shows it: in quotes when blanks begin or end the part before
// its extension ("   .mid", "take .mid"), which would otherwise not be seen; else as it is.
std::string shownFileName(const std::string& name);

enum class DeleteResult { Deleted, NotFound };
// Deletes the file of that name directly inside the folder. A name that is not a plain file
// name (a separator, ".", "..") or that names a folder is never deleted: NotFound.
DeleteResult deleteMidiFile(const std::string& folder, const std::string& name);

}  // namespace hm
