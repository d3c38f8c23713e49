// Memory and time of loading a large MIDI file the way the Sequencer loads a chosen file.
//
// Writes a format 0 file of another program's kind (96 ticks per quarter, note-offs as note-ons
// of velocity 0, running status: three bytes an event, the densest form a file takes) of the
// given size into a temporary documents folder, then loads it and reports the peak memory the
// load added and its time. Goals: at most kMaxBytesPerFileByte of memory per byte of file and
// kMaxSeconds for a 10 MB file; a file of 100 MB is refused with a message at a small cost.
//
//   bench_midi_load [MEGABYTES...]      (default: 10 100)
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "state/myapp.h"
#include "core/folders.h"
#include "sequencer/midi_files.h"
#include "sequencer/score.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMaxBytesPerFileByte = 24;
constexpr double kMaxSeconds = 0.5;
constexpr double kMaxRefusalMb = 4;  // what refusing a file may cost

// Current resident set, in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}
double peakBytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) * 1024.0;
}

void put32(std::ofstream& f, uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    f.write(b, 4);
}

// A chord-less melody of overlapping notes, written straight to disk so that making the file
// adds nothing to the process's peak.
void writeLargeFile(const fs::path& path, std::size_t bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write("MThd", 4);
    put32(f, 6);
    const char header[6] = {0, 0, 0, 1, 0, 96};
    f.write(header, 6);
    const std::string head = std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7) + std::string("\x00\x90\x3C\x50", 4);
    const std::size_t events = (bytes - 14 - 8 - head.size() - 4) / 3;
    f.write("MTrk", 4);
    put32(f, static_cast<uint32_t>(head.size() + events / 2 * 6 + 4));
    f.write(head.data(), static_cast<std::streamsize>(head.size()));
    std::string block;
    for (std::size_t i = 0; i < events / 2; ++i) {
        const char pitch = static_cast<char>(53 + i % 37);
        // on at this tick, off 12 ticks later (the next note starts there too)
        block += {0x0C, pitch, 0x50, 0x00, static_cast<char>(53 + (i + 36) % 37), 0x00};
        if (block.size() > (1 << 20)) {
            f.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    block += std::string("\x00\xFF\x2F\x00", 4);
    f.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// Loads one file in a fresh child process, so that each size has a peak of its own.
int measure(const fs::path& root, double mb) {
    const std::size_t bytes = static_cast<std::size_t>(mb * 1024 * 1024);
    const std::string name = "large_" + std::to_string(static_cast<int>(mb)) + "MB.mid";
    writeLargeFile(root / "docs" / name, bytes);
    const double fileBytes = static_cast<double>(fs::file_size(root / "docs" / name));

    hm::AppState app;
    hm::Folders folders{(root / "res").string(), (root / "docs").string()};
    std::optional<hm::Score> score;
    app.midiFile2Play = name;
    const double before = residentBytes();
    const auto t0 = std::chrono::steady_clock::now();
    const hm::LoadOutcome out = hm::loadMidiFile(app, folders, score, {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double added = peakBytes() - before;
    std::printf("%7.1f MB file: %s  notes %zu  peak +%.0f MB (%.1f bytes per file byte)  %.3f s  \"%s\"\n",
                fileBytes / 1048576, out.loaded ? "loaded " : "refused", score ? score->noteCount() : 0,
                added / 1048576, added / fileBytes, seconds, out.status.text.c_str());
    int rc = 0;
    if (mb > 50) {
        if (out.loaded || added > kMaxRefusalMb * 1048576) {
            std::printf("  FAIL: a file of %.0f MB must be refused, at no more than %.0f MB\n", mb, kMaxRefusalMb);
            rc = 3;
        }
    } else if (!out.loaded || added / fileBytes > kMaxBytesPerFileByte || seconds > kMaxSeconds) {
        std::printf("  FAIL: goal is loaded, <= %.0f bytes per file byte, <= %.1f s\n", kMaxBytesPerFileByte,
                    kMaxSeconds);
        rc = 3;
    }
    fs::remove(root / "docs" / name);
    std::fflush(stdout);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
    if (sizes.empty()) sizes = {10, 100};
    const fs::path root = fs::temp_directory_path() / ("hm_bench_midi_load_" + std::to_string(getpid()));
    fs::create_directories(root / "docs");
    int rc = 0;
    for (double mb : sizes) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) _exit(measure(root, mb));
        int status = 0;
        waitpid(child, &status, 0);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 4;
        if (code != 0) rc = code;
    }
    fs::remove_all(root);
    return rc;
}
