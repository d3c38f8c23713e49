#pragma once
// The app's two folders: resources (read-only, the build's assets) and documents (writable).
#include <string>

namespace hm {

enum class Folder { Resource, Documents };

struct Folders {
    std::string resourceDir;   // absolute, no trailing slash
    std::string documentsDir;  // absolute, no trailing slash; created on demand
    // Full path of a name (which may hold a sub-folder, e.g. "midi/x.mid") in a folder.
    std::string path(const std::string& name, Folder folder) const;
    std::string resource(const std::string& name) const { return path(name, Folder::Resource); }
    std::string document(const std::string& name) const { return path(name, Folder::Documents); }
};

// Default documents folder: $HARMOLIN_DOCUMENTS, else $XDG_DATA_HOME/harmolin, else
// ~/.local/share/harmolin. Default resources: $HARMOLIN_RESOURCES, else the build's folder.
std::string defaultDocumentsDir();
// The user's configuration folder for the app (stored authorisations): $HARMOLIN_CONFIG, else
// $XDG_CONFIG_HOME/harmolin, else ~/.config/harmolin.
std::string defaultConfigDir();
std::string defaultResourceDir();

// Makes a new, empty folder of our own in the system's temporary folder, its name starting
// with `prefix`; empty when none can be made.
std::string makeTemporaryFolder(const std::string& prefix);

}  // namespace hm
