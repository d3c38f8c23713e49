#pragma once
// General helpers: file existence and the crash-safe file copy between the app's two folders.
#include <optional>
#include <string>

#include "core/atomic_file.h"
#include "core/value.h"
#include "core/folders.h"

namespace hm {

bool doesFileExist(const Folders& folders, const std::string& name, Folder folder);

// The four results of a copy.
enum class CopyResult {
    NoSource,  // the source does not exist; nothing was created
    Exists,    // "1": destination exists and overwriting was not asked for
    Failed,    // "false": destination did not open, or the read or write failed
    Copied,    // "2"
};

// Writes through a temporary file in the destination folder and renames it over the target,
// so a crash never leaves half a file.
CopyResult copyFile(const Folders& folders, const std::string& srcName, Folder srcFolder,
                    const std::string& dstName, Folder dstFolder, bool overwrite);

}  // namespace hm
