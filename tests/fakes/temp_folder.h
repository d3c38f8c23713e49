#pragma once
// A folder of the test's own in the system's temporary folder, removed with everything in it
// when the object goes.
#include <filesystem>
#include <fstream>
#include <string>

#include "core/folders.h"

namespace hm::test {

struct TempFolder {
    std::string path;
    explicit TempFolder(const std::string& prefix = "harmolin-test-") : path(makeTemporaryFolder(prefix)) {}
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }
};

// The app's two folders under one temporary folder: resources (with an empty "midi/") and
// documents.
struct TempAppFolders {
    TempFolder root{"harmolin-folders-"};
    Folders folders;
    TempAppFolders() {
        std::filesystem::create_directories(root.path + "/res/midi");
        std::filesystem::create_directories(root.path + "/docs");
        folders.resourceDir = root.path + "/res";
        folders.documentsDir = root.path + "/docs";
    }
};

}  // namespace hm::test
