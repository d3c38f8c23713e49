#pragma once
// The quoted #include lines of a source tree, and the graph they draw between its folders.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace hm::fence {

// Sub-folders that belong to their parent's library: an arrow between the two is inside one
// library. The controls are hm_ui's, kept in a folder of their own only for their number.
inline const std::map<std::string, std::string> kFoldedFolders = {{"platform/ui/controls", "platform/ui"}};

inline std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    auto it = kFoldedFolders.find(folder);
    return it == kFoldedFolders.end() ? folder : it->second;
}

struct Include {
    std::string file;  // the including file, from the root
    int line = 0;
    std::string path;  // what it includes, as written
    std::string fromFolder, toFolder;
    std::string where() const { return file + ":" + std::to_string(line); }
};

struct SourceGraph {
    int files = 0;
    std::vector<Include> includes;

    static SourceGraph read(const std::string& root) {
        static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
        SourceGraph g;
        std::vector<std::filesystem::path> paths;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".inl"))
                paths.push_back(e.path());
        }
        std::sort(paths.begin(), paths.end());
        for (const auto& p : paths) {
            ++g.files;
            const std::string file = std::filesystem::relative(p, root).generic_string();
            std::ifstream in(p);
            int n = 0;
            for (std::string line; std::getline(in, line);) {
                ++n;
                std::smatch m;
                if (!std::regex_search(line, m, quoted)) continue;
                g.includes.push_back(Include{file, n, m[1], folderOf(file), folderOf(m[1])});
            }
        }
        return g;
    }

    // Each set of folders that include each other round a cycle, as one cycle through it: its
    // arrows, each with an include that draws it.
    std::vector<std::vector<std::string>> folderCycles() const {
        std::map<std::string, std::map<std::string, const Include*>> edges;
        std::set<std::string> nodes;
        for (const Include& i : includes) {
            nodes.insert(i.fromFolder);
            nodes.insert(i.toFolder);
            if (i.fromFolder != i.toFolder) edges[i.fromFolder].emplace(i.toFolder, &i);
        }
        // Tarjan's strongly connected components.
        std::map<std::string, int> index, low;
        std::set<std::string> onStack;
        std::vector<std::string> stack;
        std::vector<std::set<std::string>> components;
        int next = 0;
        std::function<void(const std::string&)> visit = [&](const std::string& v) {
            index[v] = low[v] = next++;
            stack.push_back(v);
            onStack.insert(v);
            for (const auto& [w, inc] : edges[v]) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
            if (low[v] != index[v]) return;
            std::set<std::string> c;
            std::string w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack.erase(w);
                c.insert(w);
            } while (w != v);
            if (c.size() > 1) components.push_back(c);
        };
        for (const std::string& v : nodes)
            if (!index.count(v)) visit(v);

        std::vector<std::vector<std::string>> cycles;
        for (const auto& c : components) {
            // A path inside the component from its first folder back to it.
            const std::string start = *c.begin();
            std::map<std::string, std::string> cameFrom;
            std::vector<std::string> queue{start};
            std::string last;
            for (size_t q = 0; q < queue.size() && last.empty(); ++q) {
                for (const auto& [w, inc] : edges[queue[q]]) {
                    if (!c.count(w)) continue;
                    if (w == start) {
                        last = queue[q];
                        break;
                    }
                    if (!cameFrom.count(w)) {
                        cameFrom[w] = queue[q];
                        queue.push_back(w);
                    }
                }
            }
            std::vector<std::string> path{start};
            for (std::string v = last; v != start; v = cameFrom[v]) path.insert(path.begin() + 1, v);
            path.push_back(start);
            std::vector<std::string> steps;
            for (size_t k = 0; k + 1 < path.size(); ++k) {
                const Include* inc = edges[path[k]][path[k + 1]];
                steps.push_back(path[k] + " -> " + path[k + 1] + "  (" + inc->where() + " includes \"" + inc->path + "\")");
            }
            cycles.push_back(steps);
        }
        return cycles;
    }
};

}  // namespace hm::fence
