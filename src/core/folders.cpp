/*
 * Works out where the app's folders are. Environment variables win over places derived from the
 * user's home, the program's location or the build. defaultResourceDir gathers the inputs into a
 * ResourceLookup and findResourceDir chooses among them, asking the disk only whether the
 * installed folder is there. Only makeTemporaryFolder creates anything.
 */
#include "core/folders.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace hm {

std::string Folders::path(const std::string& name, Folder folder) const {
    const std::string& base = folder == Folder::Resource ? resourceDir : documentsDir;
    // Without a base the name stays relative to the working directory; joining would turn "x.mid"
    // into "/x.mid", at the root.
    if (base.empty()) return name;
    return base + "/" + name;
}

std::string defaultDocumentsDir() {
    // A variable set to an empty string counts as unset, here and in the fallbacks below.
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

namespace {

// Whether path lies inside folder (or is it); both absolute.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path f = std::filesystem::weakly_canonical(folder, ec);
    if (ec) f = folder.lexically_normal();
    // Compares whole path components, not characters: against "/b", "/b/bin/app" gives "bin/app"
    // and is inside, while "/bc/app" gives "../bc/app" and is not.
    const std::filesystem::path rel = path.lexically_normal().lexically_relative(f);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std::string findResourceDir(const ResourceLookup& where) {
    namespace fs = std::filesystem;
    if (!where.environment.empty()) return where.environment;
    if (where.executable.empty()) return where.buildResources;
    const fs::path exe(where.executable);
    const std::string installed = (exe.parent_path() / where.installedRelative).lexically_normal().string();
    std::error_code ec;
    // With the error code, a missing or unreadable folder counts as false instead of throwing.
    if (fs::is_directory(installed, ec)) return installed;
    if (!where.buildTree.empty() && isInside(exe, where.buildTree)) return where.buildResources;
    return installed;
}

std::string executablePath() {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string defaultResourceDir() {
    ResourceLookup where;
    if (const char* r = std::getenv("HARMOLIN_RESOURCES")) where.environment = r;
    where.executable = executablePath();
    where.installedRelative = HARMOLIN_INSTALLED_RESOURCES;
    where.buildTree = HARMOLIN_BUILD_TREE;
    where.buildResources = HARMOLIN_BUILD_RESOURCES;
    return findResourceDir(where);
}

std::string makeTemporaryFolder(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) return "";
    std::string tmpl = (tmp / (prefix + "XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}

}  // namespace hm
