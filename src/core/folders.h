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
// ~/.local/share/harmolin.
std::string defaultDocumentsDir();
// The user's configuration folder for the app (stored authorisations): $HARMOLIN_CONFIG, else
// $XDG_CONFIG_HOME/harmolin, else ~/.config/harmolin.
std::string defaultConfigDir();
// Default resources: $HARMOLIN_RESOURCES, else the installed folder beside the program (so an
// installed copy runs from any prefix), else the build's folder for a program of the build tree.
std::string defaultResourceDir();

// Where the resource folder is looked for, in this order:
//  1. environment, when not empty;
//  2. the program's folder joined with installedRelative, when that is a folder;
//  3. buildResources, for a program inside buildTree (or when the program is not known);
//  4. otherwise the place of 2, missing: the app then says where it looked.
struct ResourceLookup {
    std::string environment;        // $HARMOLIN_RESOURCES
    std::string executable;         // this program's own file, absolute; empty when not known
    std::string installedRelative;  // from the program's folder to the installed resources
    std::string buildTree;          // the build folder the program was built in
    std::string buildResources;     // the resource folder of that build
};
std::string findResourceDir(const ResourceLookup& where);
// The running program's own file (symbolic links resolved); empty when the system does not say.
std::string executablePath();

// Makes a new, empty folder of our own in the system's temporary folder, its name starting
// with `prefix`; empty when none can be made.
std::string makeTemporaryFolder(const std::string& prefix);

}  // namespace hm
