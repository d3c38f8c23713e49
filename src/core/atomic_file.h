#pragma once
// The one way the app writes a file: into a hidden temporary sibling, flushed to disk, then
// renamed over the target, so that a crash or a full disk never leaves half a file and never
// destroys the file that was there. Readers of a folder skip the temporaries (isTempFileName);
// start-up removes those a killed process left behind (removeStaleTempFiles).
#include <optional>
#include <string>

namespace hm {

// Writes bytes to path. False (with a one-line reason) on any failure; the target is then
// untouched. A file it replaces keeps its permissions when they let its owner read and write
// it; one whose permissions deny its owner reading gets the usual ones instead, and a
// read-only file (its owner may not write it) is not replaced at all.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why = nullptr);
// True for a file its owner may not write (mode 0444, say): the app leaves it as it is.
bool isReadOnlyFile(const std::string& path);
// The same for a file that only its owner may read (mode 0600 from the moment it exists):
// stored authorisations.
bool writePrivateFileAtomically(const std::string& path, const std::string& bytes, std::string* why = nullptr);

// For writers that need a path of their own (audio and image encoders): write to tempPath(),
// then commit(). A file that is not committed is removed when the object goes.
class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& target() const { return target_; }
    // A fresh name in the target's folder, ending in the target's extension.
    const std::string& tempPath() const { return temp_; }
    // Flushes the temporary to disk and renames it over the target (as writeFileAtomically
    // replaces one).
    bool commit(std::string* why = nullptr);
    void discard();

private:
    std::string target_, temp_;
    bool done_ = false;
};

// True for the names of our temporaries (".<name>.tmp-<hex>[.ext]").
bool isTempFileName(const std::string& fileName);
// Removes our temporaries from a folder (not its sub-folders); returns how many went.
int removeStaleTempFiles(const std::string& folder);

std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace hm
