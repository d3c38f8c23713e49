#pragma once
// Where the renderer looks for fonts and sharper images.
#include <string>
#include <vector>

namespace hm {

// Font files for a font name, in the order tried (resource "fonts/" first, then the system).
std::vector<std::string> fontCandidates(const std::string& name, const std::string& resourceDir);
// The "@2x" sibling of an image path: "a/b.png" -> "a/b@2x.png".
std::string doubleResolutionPath(const std::string& path);

}  // namespace hm
