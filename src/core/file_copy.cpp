/*
 * Checks for and copies files named relative to one of the app's folders. Both public functions
 * pass names through resolve, which refuses unsafe ones before a path is built. A copy reads the
 * whole source into memory and then writes it atomically, so a failure leaves an existing
 * destination as it was.
 */
#include "core/file_copy.h"

#include "core/atomic_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/log.h"

namespace hm {

namespace fs = std::filesystem;

namespace {

// A name may hold sub-folders ("midi/x.mid") but must stay inside its folder: relative, no
// empty, "." or ".." component, no backslash or NUL.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // The bound includes name.size() so that a trailing slash is caught: "midi/" reaches start = 5
    // and yields an empty last part. "midi/x.mid" ends with start = 11, past its size of 10.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> resolve(const Folders& folders, const std::string& name, Folder folder) {
    if (!isSafeName(name)) {
        logLine("file name refused: \"" + name + "\"");
        return std::nullopt;
    }
    return folders.path(name, folder);
}

// Opening the file tests real access; the type check comes first because fopen may succeed on a
// directory.
bool isReadableFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

bool doesFileExist(const Folders& folders, const std::string& name, Folder folder) {
    auto path = resolve(folders, name, folder);
    return path && isReadableFile(*path);
}

CopyResult copyFile(const Folders& folders, const std::string& srcName, Folder srcFolder,
                    const std::string& dstName, Folder dstFolder, bool overwrite) {
    auto src = resolve(folders, srcName, srcFolder);
    // A refused name, a missing file and an unreadable one all count as NoSource, whereas a
    // refused destination name gives Failed.
    if (!src || !isReadableFile(*src)) {
        logLine("copyFile: no source " + srcName);
        return CopyResult::NoSource;
    }
    auto dst = resolve(folders, dstName, dstFolder);
    if (!dst) return CopyResult::Failed;
    // The status is that of a link itself, so even a dangling link gives Exists.
    std::error_code ec;
    // Anything at the destination counts, even a file we cannot read: never clobber it.
    if (!overwrite && fs::exists(fs::symlink_status(*dst, ec))) return CopyResult::Exists;

    auto bytes = readWholeFile(*src);
    if (!bytes) {
        logLine("copyFile: cannot read " + *src);
        return CopyResult::Failed;
    }
    // A name such as "midi/x.mid" may need its sub-folder made first. An error here is not
    // checked, as the write then fails and reports why.
    fs::path parent = fs::path(*dst).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::string why;
    if (!writeFileAtomically(*dst, *bytes, &why)) {
        logLine("copyFile: " + why);
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

}  // namespace hm
