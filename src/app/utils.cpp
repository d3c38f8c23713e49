/*
 * Turns names within the app's folders into paths, and reads, writes and copies whole files.
 * doesFileExist() and copyFile() pass each name through resolve(), which refuses one that could
 * leave its folder; readWholeFile() and writeFileAtomically() take finished paths and make no such
 * check. A copy reads the source fully into memory before anything is written at the destination.
 */
#include "app/utils.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "app/log.h"

namespace hm {

namespace fs = std::filesystem;

namespace {

// A name may hold sub-folders ("midi/x.mid") but must stay inside its folder: relative, no
// empty, "." or ".." component, no backslash or NUL.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // The bound includes size() so that a trailing slash is caught: in "midi/" the second part
    // starts at 5, the size, is empty, and the name is refused.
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

// Opening the file is the test of permission. The type check comes first because on some platforms
// a folder can be opened too.
bool isReadableFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The temporary file sits beside the target so that the rename stays within one file system. The
// counter separates calls in this process, the random number separates processes: "x.mid" may
// become ".x.mid.tmp-0000002a-0".
std::string tempSiblingName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x-%u", rd(), counter.fetch_add(1));
    return (target.parent_path() / ("." + target.filename().string() + suffix)).string();
}

}  // namespace

bool doesFileExist(const Folders& folders, const std::string& name, Folder folder) {
    auto path = resolve(folders, name, folder);
    return path && isReadableFile(*path);
}

// An empty file gives an empty string; nullopt means it is not a regular file, or could not be
// opened or read to its end.
std::optional<std::string> readWholeFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread() returns 0 at the end and on an error alike; only ferror() tells them apart, and it
    // must be asked before the file is closed.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return out;
}

// The bytes go to a temporary file that is then renamed over the target, so a failed write leaves
// the old content in place. The parent folder must already exist.
bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    fs::path target(path);
    if (target.filename().empty()) return false;
    std::string tmp = tempSiblingName(target);
    // "x": never reuse a file that is already there.
    std::FILE* f = std::fopen(tmp.c_str(), "wbx");
    if (!f) {
        logLine("cannot create " + tmp);
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The call stands left of && so that flushing and closing happen even after a failed write.
    // Buffered bytes may fail only here, for instance on a full disk.
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    std::error_code ec;
    if (ok) {
        fs::rename(tmp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        logLine("cannot write " + path);
        fs::remove(tmp, ec);
    }
    return ok;
}

// The source is checked first, so a missing source gives NoSource even when the destination
// exists.
CopyResult copyFile(const Folders& folders, const std::string& srcName, Folder srcFolder,
                    const std::string& dstName, Folder dstFolder, bool overwrite) {
    auto src = resolve(folders, srcName, srcFolder);
    if (!src || !isReadableFile(*src)) {
        logLine("copyFile: no source " + srcName);
        return CopyResult::NoSource;
    }
    auto dst = resolve(folders, dstName, dstFolder);
    if (!dst) return CopyResult::Failed;
    std::error_code ec;
    // Anything at the destination counts, even a file we cannot read: never clobber it.
    if (!overwrite && fs::exists(fs::symlink_status(*dst, ec))) return CopyResult::Exists;

    auto bytes = readWholeFile(*src);
    if (!bytes) {
        logLine("copyFile: cannot read " + *src);
        return CopyResult::Failed;
    }
    // A failure to create the folders is not checked here; it shows when the temporary file cannot
    // be created.
    fs::path parent = fs::path(*dst).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!writeFileAtomically(*dst, *bytes)) return CopyResult::Failed;
    return CopyResult::Copied;
}

}  // namespace hm
