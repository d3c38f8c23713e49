#include "core/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace hm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTempMark = ".tmp-";

// For "songs/a.mid", process 1234, salt 0abc and a first call, the result is
// "songs/.a.mid.tmp-1234-0abc0000.mid". The counter separates names within a run; its low 16 bits
// repeat after 65536 calls.
std::string tempSibling(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}() & 0xffffu;
    // The writer's process id is part of the name, so start-up can tell a dead writer's file.
    char mark[48];
    std::snprintf(mark, sizeof mark, "%s%d-%04x%04x", kTempMark, static_cast<int>(::getpid()), salt,
                  counter.fetch_add(1) & 0xffffu);
    return (target.parent_path() / ("." + target.filename().string() + mark + target.extension().string()))
        .string();
}

void setWhy(std::string* why, const std::string& text) {
    if (why) *why = text;
}

bool syncPath(const std::string& path, bool directory) {
    int fd = ::open(path.c_str(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A file that replaces another keeps its permissions, unless they deny its owner reading it
// (the app could not read its own file back): then it keeps the usual ones it was made with.
void keepMode(const std::string& temp, const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if ((st.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) return;
    ::chmod(temp.c_str(), st.st_mode & 07777);
}

// The temporary is on disk before its permissions change (they may deny reading it) and
// before it takes the target's place. A private file never takes the looser permissions of
// the file it replaces; a file that is the player's keeps a read-only one where it is.
bool renameOver(const std::string& temp, const std::string& target, std::string* why, bool keepTargetMode = true,
                bool synced = false) {
    if (keepTargetMode && isReadOnlyFile(target)) {
        setWhy(why, target + " is read-only");
        return false;
    }
    if (!synced && !syncPath(temp, false)) {
        setWhy(why, "cannot flush " + target + ": " + std::strerror(errno));
        return false;
    }
    if (keepTargetMode) keepMode(temp, target);
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        setWhy(why, "cannot replace " + target + ": " + ec.message());
        return false;
    }
    fs::path parent = fs::path(target).parent_path();
    syncPath(parent.empty() ? "." : parent.string(), true);
    return true;
}

bool writeWithMode(const std::string& path, const std::string& bytes, mode_t mode, bool keepTargetMode,
                   std::string* why) {
    fs::path target(path);
    if (target.filename().empty()) {
        setWhy(why, "no file name in \"" + path + "\"");
        return false;
    }
    std::string tmp = tempSibling(target);
    // O_EXCL: never reuse a file that is already there. The mode holds from creation on, so
    // a private file is never readable by others, not even for a moment.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        const int openErr = errno;
        if (fd >= 0) {
            ::close(fd);
            std::error_code ec;
            fs::remove(tmp, ec);
        }
        setWhy(why, "cannot write in " + target.parent_path().string() + ": " + std::strerror(openErr));
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = errno;
    ok = (std::fflush(f) == 0) && ok;
    ok = ok && ::fsync(::fileno(f)) == 0;
    if (!ok && !err) err = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        setWhy(why, "cannot write " + path + ": " + std::strerror(err ? err : errno));
        std::error_code ec;
        fs::remove(tmp, ec);
        return false;
    }
    if (!renameOver(tmp, path, why, keepTargetMode, /*synced=*/true)) {
        std::error_code ec;
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}
}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why) {
    // For a new file the process umask cuts 0666 down; an existing target's mode is put back by
    // keepMode.
    return writeWithMode(path, bytes, 0666, true, why);
}

bool isReadOnlyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

bool writePrivateFileAtomically(const std::string& path, const std::string& bytes, std::string* why) {
    return writeWithMode(path, bytes, 0600, false, why);
}

// target_ is declared before temp_, so it is already set when temp_ is derived from it.
AtomicFile::AtomicFile(std::string target) : target_(std::move(target)), temp_(tempSibling(target_)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::commit(std::string* why) {
    if (done_) {
        setWhy(why, "already finished");
        return false;
    }
    // Set before the checks, so a failed commit is final too: a second commit is refused and the
    // destructor leaves the disk alone.
    done_ = true;
    std::error_code ec;
    if (!fs::is_regular_file(temp_, ec)) {
        setWhy(why, "nothing was written for " + target_);
        return false;
    }
    if (!renameOver(temp_, target_, why)) {
        fs::remove(temp_, ec);
        return false;
    }
    return true;
}

void AtomicFile::discard() {
    if (done_) return;
    done_ = true;
    std::error_code ec;
    fs::remove(temp_, ec);
}

bool isTempFileName(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name.find(kTempMark) != std::string::npos;
}

namespace {
// A temporary whose writer no longer runs. One of another live process is left alone.
bool writerIsGone(const std::string& name) {
    // The last mark is taken because the target's own name may contain the same text.
    size_t at = name.rfind(kTempMark);
    if (at == std::string::npos) return false;
    // strtol stops at the dash after the id: "1234-0abc0000.mid" gives 1234. Text without a number
    // gives 0 and counts as gone.
    long pid = std::strtol(name.c_str() + at + std::strlen(kTempMark), nullptr, 10);
    if (pid <= 0) return true;
    // A left-over can bear our own id when the system has reused it. This sweep therefore belongs
    // before this process starts writing in the folder.
    if (pid == ::getpid()) return true;
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means gone; a
    // refusal for lack of permission means it is alive.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
}  // namespace

int removeStaleTempFiles(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be opened sets ec, so the loop is skipped and the count stays 0.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (!it->is_regular_file(sec)) continue;
        const std::string name = it->path().filename().string();
        if (isTempFileName(name) && writerIsGone(name) && fs::remove(it->path(), sec)) ++removed;
    }
    return removed;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 at the end and on an error alike; only ferror tells them apart. An empty
    // file gives an empty string, not nullopt.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return out;
}

}  // namespace hm
