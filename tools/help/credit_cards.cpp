// harmolin_creditcards: the pictures of the credits screens, painted by our own code: one card
// for each cover the build settings list (a piece of free software the app is built on, with
// what it does here, its licence and its home page) and the maker's logo. Each is written at
// its size and at double resolution ("@2x").
//
//   harmolin_creditcards --settings settings.json --out RESOURCES --font-sans FILE --font-bold FILE
//
// A cover of the settings that this program has no card for is an error, so the settings and
// the pictures never disagree.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "paint.h"

namespace {

using namespace hm::gen;
namespace fs = std::filesystem;

constexpr double kCardSize = 240;  // units; the covers grid leaves about 270 between rows
constexpr double kLogoSize = 150;

struct CardSpec {
    const char* image;
    const char* name;
    const char* role;  // what it does in Harmolin
    const char* licence;
    const char* mark;  // the few letters in the ring
    Col accent;
};

const CardSpec kCards[] = {
    {"sdl.png", "SDL 2", "window, touch, sound and pictures", "zlib License", "SDL", rgb(0.20, 0.55, 0.95)},
    {"libsndfile.png", "libsndfile", "reads and writes the sound files", "LGPL 2.1 or later", "snd", rgb(0.30, 0.75, 0.35)},
    {"sqlite.png", "SQLite", "keeps every setting safe", "public domain", "SQL", rgb(0.25, 0.65, 0.85)},
    {"nlohmann-json.png", "JSON for Modern C++", "settings and stored values", "MIT License", "{ }", rgb(0.85, 0.35, 0.30)},
    {"soxr.png", "libsoxr", "the SoX Resampler: every sample at 48 kHz", "LGPL 2.1 or later", "SoX", rgb(0.70, 0.45, 0.90)},
    {"dejavu.png", "DejaVu Fonts", "the letters of every screen", "Bitstream Vera Fonts License", "Aa", rgb(0.95, 0.70, 0.20)},
};

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

std::string at2x(const std::string& rel) {
    auto dot = rel.rfind('.');
    return rel.substr(0, dot) + "@2x" + rel.substr(dot);
}

// "https://www.libsdl.org/" -> "libsdl.org"
std::string hostOf(const std::string& url) {
    std::string s = url;
    if (auto p = s.find("://"); p != std::string::npos) s = s.substr(p + 3);
    if (auto p = s.find('/'); p != std::string::npos) s = s.substr(0, p);
    if (s.rfind("www.", 0) == 0) s = s.substr(4);
    return s;
}

// Splits a line into at most two lines at a blank near its middle when it is long.
std::vector<std::string> twoLines(const std::string& s, size_t longAt) {
    if (s.size() <= longAt) return {s};
    size_t mid = s.size() / 2, best = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == ' ' && (best == std::string::npos || std::labs(long(i) - long(mid)) < std::labs(long(best) - long(mid))))
            best = i;
    if (best == std::string::npos) return {s};
    return {s.substr(0, best), s.substr(best + 1)};
}

void drawCard(Canvas& c, const std::string& sans, const std::string& bold, const CardSpec& spec, const std::string& url) {
    const double W = c.W, H = c.H, u = W / kCardSize;
    const Col accent = spec.accent;
    c.fill([&](double x, double y) { return sdBox(x, y, W / 2, H / 2, W / 2 - u, H / 2 - u, 18 * u); },
           [&](double x, double y) {
               Col base = mix(rgb(0.13, 0.13, 0.15), rgb(0.05, 0.05, 0.06), y / H);
               double glow = std::exp(-std::pow((x - W * 0.5) / (W * 0.6), 2) - std::pow((y - H * 0.28) / (H * 0.3), 2));
               return mix(base, mul(accent, 0.55), 0.35 * glow);
           },
           0, 0, W, H);
    // A band of the project's colour and a ring with its mark.
    c.fill([&](double x, double y) { return sdBox(x, y, W / 2, 10 * u, W / 2 - 18 * u, 3 * u, 3 * u); }, accent, 0, 0,
           W, 20 * u);
    const double ry = 68 * u;
    c.fill([&](double x, double y) { return std::fabs(sdCircle(x, y, W / 2, ry, 38 * u)) - 3 * u; }, accent,
           W / 2 - 45 * u, ry - 45 * u, W / 2 + 45 * u, ry + 45 * u);
    c.text(bold, 30 * u, spec.mark, W / 2, ry, lighten(accent, 0.35), 58 * u);
    // Name, role, licence, home page.
    std::vector<std::string> name = twoLines(spec.name, 13);
    double y = name.size() == 1 ? 132 * u : 124 * u;
    for (const std::string& l : name) {
        c.text(bold, 22 * u, l, W / 2, y, rgb(0.97, 0.97, 0.98), W - 24 * u);
        y += 24 * u;
    }
    y += 2 * u;
    for (const std::string& l : twoLines(spec.role, 26)) {
        c.text(sans, 13 * u, l, W / 2, y, rgb(0.80, 0.80, 0.84), W - 24 * u);
        y += 16 * u;
    }
    c.text(sans, 12.5 * u, spec.licence, W / 2, H - 40 * u, lighten(accent, 0.3), W - 24 * u);
    c.text(bold, 13 * u, hostOf(url), W / 2, H - 20 * u, rgb(1.0, 0.5, 0.1), W - 24 * u);
}

// The maker's logo: four mallet heads over an arc, the way a player holds four mallets.
void drawLogo(Canvas& c, const std::string& bold) {
    const double W = c.W, H = c.H, u = W / kLogoSize;
    c.fill([&](double x, double y) { return sdCircle(x, y, W / 2, H / 2, W / 2 - u); },
           [&](double x, double y) { return mix(rgb(0.20, 0.12, 0.05), rgb(0.05, 0.03, 0.02), std::hypot(x - W / 2, y - H / 3) / W); },
           0, 0, W, H);
    c.fill([&](double x, double y) { return std::fabs(sdCircle(x, y, W / 2, H / 2, W / 2 - 4 * u)) - 2 * u; },
           rgb(1.0, 0.5, 0.1), 0, 0, W, H);
    const double angles[4] = {-62, -22, 22, 62};
    for (double a : angles) {
        const double t = a * 3.14159265358979 / 180;
        const double hx = W / 2 + std::sin(t) * 46 * u, hy = H * 0.62 - std::cos(t) * 46 * u;
        const double sx = W / 2 + std::sin(t) * 8 * u, sy = H * 0.62 - std::cos(t) * 8 * u;
        c.fill([&](double x, double y) { return sdSegment(x, y, sx, sy, hx, hy, 2.2 * u); }, rgb(0.85, 0.70, 0.45), 0, 0,
               W, H);
        c.fill([&](double x, double y) { return sdCircle(x, y, hx, hy, 9 * u); },
               [&](double x, double y) {
                   return mix(rgb(1.0, 0.62, 0.25), rgb(0.55, 0.22, 0.02), clamp01(std::hypot(x - hx + 3 * u, y - hy + 3 * u) / (12 * u)));
               },
               0, 0, W, H);
    }
    c.text(bold, 15 * u, "HARMOLIN", W / 2, H * 0.74, rgb(0.98, 0.93, 0.85), W * 0.7);
    c.text(bold, 10 * u, "PROJECT", W / 2, H * 0.84, rgb(1.0, 0.5, 0.1), W * 0.6);
}

void writeBoth(const std::string& outDir, const std::string& rel, double w, double h,
               const std::function<void(Canvas&)>& draw) {
    for (int scale : {1, 2}) {
        Canvas c(w, h, scale);
        draw(c);
        fs::path p = fs::path(outDir) / (scale == 1 ? rel : at2x(rel));
        fs::create_directories(p.parent_path());
        std::string err;
        if (!c.savePng(p.string(), false, err)) fail(err);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string settings, out, sans, bold;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--settings") settings = v;
        else if (k == "--out") out = v;
        else if (k == "--font-sans") sans = v;
        else if (k == "--font-bold") bold = v;
        else {
            std::fprintf(stderr, "harmolin_creditcards: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (settings.empty() || out.empty() || sans.empty() || bold.empty()) {
        std::fprintf(stderr, "usage: harmolin_creditcards --settings FILE --out DIR --font-sans FILE --font-bold FILE\n");
        return 2;
    }
    try {
        std::string err;
        if (!initFonts(err)) fail(err);
        std::ifstream in(settings, std::ios::binary);
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.is_object()) fail(settings + " is not a JSON object");
        const auto& covers = j.value("creditCovers", nlohmann::json::array());
        if (!covers.is_array() || covers.size() != 6) fail(settings + ": creditCovers needs six covers");
        for (const auto& cover : covers) {
            const std::string image = cover.value("image", std::string()), url = cover.value("url", std::string());
            const CardSpec* spec = nullptr;
            for (const CardSpec& s : kCards)
                if (image == s.image) spec = &s;
            if (!spec) fail(settings + ": no card is drawn for the cover \"" + image + "\"");
            writeBoth(out, "images/credits/" + image, kCardSize, kCardSize,
                      [&](Canvas& c) { drawCard(c, sans, bold, *spec, url); });
        }
        writeBoth(out, "images/credits/maker.png", kLogoSize, kLogoSize, [&](Canvas& c) { drawLogo(c, bold); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "harmolin_creditcards: %s\n", e.what());
        return 1;
    }
    return 0;
}
