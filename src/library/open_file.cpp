/*
 * Works out what opening a MIDI file from any folder takes, and does the copying as a separate
 * step. planOpen only reads: it turns away a missing, unsuitable, oversized or unreadable file,
 * then compares what is left with the documents folder and answers Load, Copy or Ask. For Copy and
 * Ask the plan carries the bytes that were checked, so copyIntoDocuments can be given those
 * without the source being read again.
 */
#include "library/open_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/atomic_file.h"
#include "sequencer/midi_files.h"

namespace hm {

namespace fs = std::filesystem;

namespace {

// The whole file, or why not (errno). At most limit + 1 bytes are read, so a file
// that grew past the limit after its size was taken is still refused.
std::optional<std::string> readUpTo(const fs::path& path, std::uintmax_t limit, int* err) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *err = errno;
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.append(buf, n);
        if (out.size() > limit) break;
    }
    const bool failed = std::ferror(f) != 0;
    // Taken before fclose, which may set errno itself and hide why the read failed.
    const int readErr = errno;
    std::fclose(f);
    if (failed) {
        *err = readErr;
        return std::nullopt;
    }
    return out;
}

// Resolves links and dot parts, so that two spellings of one folder compare equal. Parts that do
// not exist yet are accepted, as a documents folder not yet created needs; on an error the path is
// only tidied as text.
fs::path canonicalOr(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

// "Song 2.mid", "Song 3.mid", ... the first name not taken in the folder.
std::string freeNameLike(const fs::path& folder, const std::string& name) {
    const fs::path p(name);
    // Only the last extension is split off: "a.b.mid" gives "a.b 2.mid".
    const std::string stem = p.stem().string(), ext = p.extension().string();
    for (int n = 2;; ++n) {
        std::string candidate = stem + " " + std::to_string(n) + ext;
        std::error_code ec;
        if (!fs::exists(folder / candidate, ec) && !ec) return candidate;
    }
}

}  // namespace

std::string documentsNameFor(const std::string& fileName) {
    std::string name = fileName;
    while (!name.empty() && name[0] == '.') name.erase(0, 1);
    // Control characters would show as nothing or garble the file list and the status line.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    // The same test as listMidiFiles uses, so "Song.midi" keeps its name. Another extension is
    // replaced, not added to: "Song.kar" becomes "Song.mid".
    if (name.find(".mid") == std::string::npos) name = fs::path(name).stem().string() + ".mid";
    // Reached by a name that was empty or all dots. A file called ".mid" has lost its dot by now
    // and comes out as "mid.mid".
    if (name == ".mid") name = "Untitled.mid";
    return name;
}

OpenPlan planOpen(const std::string& documentsDir, const std::string& path) {
    OpenPlan plan;
    std::error_code ec;
    const fs::path file = fs::absolute(path, ec);
    // Set before the first possible refusal, since refuse builds its reason from it.
    plan.shownName = fs::path(path).filename().string();
    auto refuse = [&](OpenPlan::Problem problem, const std::string& why = {}) {
        plan.kind = OpenPlan::Kind::Refuse;
        plan.problem = problem;
        if (problem == OpenPlan::Problem::Other) plan.reason = plan.shownName + ": " + why;
        return plan;
    };
    auto refuseErrno = [&](int err) {
        // ENOTDIR means that a part of the path is a file and not a folder, so nothing can exist
        // below it: Missing as well.
        if (err == ENOENT || err == ENOTDIR) return refuse(OpenPlan::Problem::Missing);
        if (err == EACCES || err == EPERM) return refuse(OpenPlan::Problem::NoAccess);
        return refuse(OpenPlan::Problem::Other, std::strerror(err));
    };
    if (ec) return refuseErrno(ec.value());
    const fs::file_status st = fs::status(file, ec);
    if (ec && ec.value() != ENOENT) return refuseErrno(ec.value());
    if (!fs::exists(st)) return refuse(OpenPlan::Problem::Missing);
    if (fs::is_directory(st)) return refuse(OpenPlan::Problem::Folder);
    if (!fs::is_regular_file(st)) return refuse(OpenPlan::Problem::NotAFile);
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return refuseErrno(ec.value());
    // Checked before reading, so an oversized file is not loaded into memory and the message can
    // give its full size.
    if (size > kMaxMidiFileBytes) {
        plan.kind = OpenPlan::Kind::Refuse;
        plan.problem = OpenPlan::Problem::Other;
        plan.reason = midiFileTooLarge(plan.shownName, size);
        return plan;
    }

    int err = 0;
    std::optional<std::string> bytes = readUpTo(file, kMaxMidiFileBytes, &err);
    if (!bytes) return refuseErrno(err);
    MidiLoad load = readMidiLoad(*bytes, plan.shownName);
    if (!load.score) {
        plan.kind = OpenPlan::Kind::Refuse;
        plan.problem = OpenPlan::Problem::Other;
        plan.reason = load.error;
        return plan;
    }
    const std::string& shown = plan.shownName;

    const fs::path docs = canonicalOr(documentsDir);
    // Comes after the MIDI check, so a broken file is refused even when it already lies in the
    // documents folder.
    if (canonicalOr(file).parent_path() == docs && isPlainFileName(shown)) {
        plan.kind = OpenPlan::Kind::Load;
        plan.name = shown;
        return plan;
    }
    plan.name = documentsNameFor(shown);
    const fs::path there = docs / plan.name;
    if (!fs::exists(there, ec)) {
        plan.kind = OpenPlan::Kind::Copy;
        plan.bytes = std::move(*bytes);
        return plan;
    }
    int ignored = 0;
    // A folder or an unreadable file under that name leaves this empty, which counts as different
    // content and leads to Ask.
    std::optional<std::string> existing =
        fs::is_regular_file(there, ec) ? readUpTo(there, kMaxMidiFileBytes, &ignored) : std::nullopt;
    if (existing && *existing == *bytes) {
        // Opening the same outside file a second time ends here: plan.name already names the
        // earlier copy, and no "Song 2.mid" piles up.
        plan.kind = OpenPlan::Kind::Load;
        return plan;
    }
    plan.kind = OpenPlan::Kind::Ask;
    plan.freeName = freeNameLike(docs, plan.name);
    plan.bytes = std::move(*bytes);
    return plan;
}

bool copyIntoDocuments(const std::string& documentsDir, const std::string& name, const std::string& bytes,
                       std::string* why) {
    // A name with a separator or ".." would lead out of the documents folder.
    if (!isPlainFileName(name)) {
        if (why) *why = "not a plain file name";
        return false;
    }
    std::error_code ec;
    // The error is not looked at: without the folder the write below cannot succeed, and its
    // result is the one returned.
    fs::create_directories(documentsDir, ec);
    return writeFileAtomically((fs::path(documentsDir) / name).string(), bytes, why);
}

}  // namespace hm
