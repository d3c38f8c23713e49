/*
 * Builds paths inside the app's folders and finds the default place of each. The defaults try
 * environment variables from the most specific to the most general, and one that is set but empty
 * counts as unset. Nothing is created on disk except by makeTemporaryFolder.
 */
#include "core/folders.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace hm {

std::string Folders::path(const std::string& name, Folder folder) const {
    const std::string& base = folder == Folder::Resource ? resourceDir : documentsDir;
    // With no base the name stays relative to the working directory; joining would give "/x.mid",
    // at the root.
    if (base.empty()) return name;
    return base + "/" + name;
}

std::string defaultDocumentsDir() {
    if (const char* d = std::getenv("HARMOLIN_DOCUMENTS"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/harmolin";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/harmolin";
    return "./harmolin-documents";
}

std::string defaultConfigDir() {
    if (const char* d = std::getenv("HARMOLIN_CONFIG"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/harmolin";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/harmolin";
    return "./harmolin-config";
}

std::string defaultResourceDir() {
    if (const char* r = std::getenv("HARMOLIN_RESOURCES"); r && *r) return r;
    return HARMOLIN_BUILD_RESOURCES;
}

std::string makeTemporaryFolder(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) return "";
    std::string tmpl = (tmp / (prefix + "XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer ending in a
    // NUL.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}

}  // namespace hm
