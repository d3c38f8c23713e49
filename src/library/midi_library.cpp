/*
 * Lists, labels and deletes the files of one folder straight from the file system, keeping no
 * state between calls. File system errors come back as a shorter or empty list, or as NotFound.
 */
#include "library/midi_library.h"

#include <filesystem>
#include <system_error>

#include "core/atomic_file.h"
#include "sequencer/midi_files.h"

namespace hm {

namespace fs = std::filesystem;

std::vector<std::string> listMidiFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The match is anywhere in the name and the entry's type is not looked at: "Song.midi" and
        // a folder "a.mid" are listed too.
        if (name.find(".mid") == std::string::npos || isTempFileName(name)) continue;
        names.push_back(std::move(name));
    }
    return names;
}

std::string shownFileName(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    // The empty test comes first because front() and back() need a character; ".mid" has an empty
    // stem and stays unquoted.
    if (stem.empty() || !(blank(stem.front()) || blank(stem.back()))) return name;
    return "\"" + name + "\"";
}

DeleteResult deleteMidiFile(const std::string& folder, const std::string& name) {
    if (!isPlainFileName(name)) return DeleteResult::NotFound;
    const fs::path path = fs::path(folder) / name;
    std::error_code ec;
    // The entry itself is examined, not what a link points to, so a link to a folder passes and
    // the link alone is removed.
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return DeleteResult::NotFound;
    return fs::remove(path, ec) && !ec ? DeleteResult::Deleted : DeleteResult::NotFound;
}

}  // namespace hm
