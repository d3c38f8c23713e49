#pragma once
// A new, empty folder of the test's own, removed with everything in it when the test ends.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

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
    bool has(const std::string& name) const { return std::filesystem::exists(file(name)); }
};

}  // namespace hm::test
