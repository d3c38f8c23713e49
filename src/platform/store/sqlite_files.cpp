/*
 * Moves a damaged database file out of the way together with its side files, and builds the URI by
 * which a file is opened read-only.
 */
#include "platform/store/sqlite_files.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace hm::sqlite_files {

namespace fs = std::filesystem;

namespace {
std::string timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}
}  // namespace

std::string moveAside(const std::string& path) {
    const std::string base = path + ".corrupt-" + timestamp();
    std::string target = base;
    std::error_code ec;
    for (int i = 1; fs::exists(target, ec); ++i) target = base + "-" + std::to_string(i);
    fs::rename(path, target, ec);
    if (ec) return "";
    // The side files follow under the new name, since a "-wal" left behind would lie beside the
    // fresh database made at the old path.
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        std::error_code ignore;
        if (fs::exists(path + side, ignore)) fs::rename(path + side, target + side, ignore);
    }
    return target;
}

std::string uriOf(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        // Characters such as ? and # would end the path in a URI, so ? becomes %3F and a space
        // %20.
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + query;
}

}  // namespace hm::sqlite_files
