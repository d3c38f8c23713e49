// harmolin_manpage: writes the man pages of harmolin and harmolin-cli from their --help text.
//   harmolin_manpage --out DIR --version "Harmolin 1.2.0" --date 2027-01-03
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/atomic_file.h"
#include "manual/help_page.h"

// Renders each manual page to roff text with the given version and date and writes it as a section
// 1 file in the output folder, stopping at the first failed write.
int main(int argc, char** argv) {
    std::string out, version, date;
    // Arguments are read as key and value pairs: an unknown key is skipped with its value, and a
    // last key without a value is never read.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--out") out = v;
        else if (k == "--version") version = v;
        else if (k == "--date") date = v;
    }
    if (out.empty() || version.empty() || date.empty()) {
        std::fprintf(stderr, "usage: harmolin_manpage --out DIR --version TEXT --date YYYY-MM-DD\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (const hm::manual::Page& page : {hm::manual::harmolinPage(), hm::manual::cliPage()}) {
        const std::string path = out + "/" + page.program + ".1";
        std::string why;
        if (!hm::writeFileAtomically(path, hm::manual::formatRoff(page, version, date), &why)) {
            std::fprintf(stderr, "harmolin_manpage: %s: %s\n", path.c_str(), why.c_str());
            return 1;
        }
    }
    return 0;
}
