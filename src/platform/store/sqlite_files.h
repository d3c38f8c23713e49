#pragma once
// What the SQLite stores share about their files: moving a damaged one aside, with its journal
// files, and the address that opens one for reading only.
#include <string>

namespace hm::sqlite_files {

// "<path>.corrupt-YYYYMMDD-HHMMSS" (with "-2", "-3"... when taken): renames the file and its
// "-wal", "-shm" and "-journal" files there. The new path, or "" when the file could not move.
std::string moveAside(const std::string& path);

// A "file:" URI of the path, every byte but letters, digits and "/.-_" percent-encoded, then
// the query ("?mode=ro").
std::string uriOf(const std::string& path, const char* query);

}  // namespace hm::sqlite_files
