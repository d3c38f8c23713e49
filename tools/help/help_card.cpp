// harmolin_helpcard: composes one help picture from a screenshot the app took of itself.
//
//   harmolin_helpcard --shot SHOT.png --layout LAYOUT.json --card CARD.json --lang en|it
//                     --font-sans FILE --font-bold FILE --out FILE.png [--width W --height H]
//
// The screenshot is scaled evenly to the card's width (never stretched), the objects the card
// names are outlined and numbered where the layout says they are, and a legend in the card's
// language explains the numbers under the picture. A card whose target is not on the screen,
// or whose legend does not fit, is an error: the help then never shows a stale picture.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "paint.h"

namespace {

using namespace hm::gen;
using nlohmann::json;

const Col kOrange{1.0, 0.5, 0.1};
const Col kInk{0.93, 0.93, 0.95};
const Col kCardTop{0.10, 0.10, 0.12}, kCardBottom{0.04, 0.04, 0.05};

struct Box {
    double x0, y0, x1, y1;
};

struct Callout {
    std::vector<Box> boxes;  // logical units of the screen
    std::string side;        // auto, top, bottom, left, right, inside
    bool outline = true;
    bool everyBox = true;    // a number at every box, or at the first only
    std::string text;
};

struct Card {
    std::string title;
    std::vector<Callout> callouts;
};

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

json readJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) fail(path + " is not a JSON object");
    return j;
}

// A text of the card in the language: {"en": ..., "it": ...}; both must be there.
std::string localText(const json& j, const std::string& lang, const std::string& where) {
    if (!j.is_object() || !j.contains("en") || !j.contains("it") || !j["en"].is_string() || !j["it"].is_string())
        fail(where + " needs an English (\"en\") and an Italian (\"it\") text");
    return j[lang == "it" ? "it" : "en"].get<std::string>();
}

Box boxOf(const json& layout, const std::string& table, const std::string& key, const std::string& where) {
    const json& t = layout.at(table);
    auto it = t.find(key);
    if (it == t.end() || !it->is_array() || it->size() != 4)
        fail(where + ": the screen shows no " + (table == "texts" ? "text \"" + key + "\"" : "object named " + key));
    return {(*it)[0].get<double>(), (*it)[1].get<double>(), (*it)[2].get<double>(), (*it)[3].get<double>()};
}

Card readCard(const std::string& path, const json& layout, const std::string& lang) {
    json j = readJson(path);
    Card card;
    card.title = localText(j.value("title", json()), lang, path + ": title");
    if (!j.contains("callouts") || !j["callouts"].is_array()) fail(path + " needs a list of callouts");
    int n = 0;
    for (const json& c : j["callouts"]) {
        const std::string where = path + ": callout " + std::to_string(++n);
        Callout out;
        out.text = localText(c, lang, where);
        out.side = c.value("side", std::string("auto"));
        out.outline = c.value("outline", true);
        // "numbers": "first" numbers only the first of several objects that belong together.
        const std::string numbers = c.value("numbers", std::string("each"));
        if (numbers != "each" && numbers != "first") fail(where + ": \"numbers\" is \"each\" or \"first\"");
        out.everyBox = numbers == "each";
        // "at": a name or a list of names; "label": a text or a list of texts on the screen.
        auto each = [&](const char* key, const char* table) {
            if (!c.contains(key)) return;
            const json& v = c[key];
            if (v.is_string()) out.boxes.push_back(boxOf(layout, table, v.get<std::string>(), where));
            else if (v.is_array())
                for (const json& e : v) out.boxes.push_back(boxOf(layout, table, e.get<std::string>(), where));
            else fail(where + ": \"" + key + "\" is a text or a list of texts");
        };
        each("at", "objects");
        each("label", "texts");
        if (out.boxes.empty()) fail(where + " points at nothing (give \"at\" or \"label\")");
        card.callouts.push_back(std::move(out));
    }
    return card;
}

struct Picture {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
};

Picture loadPicture(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) fail("cannot load " + path + ": " + IMG_GetError());
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) fail(std::string("cannot convert ") + path);
    Picture p;
    p.w = s->w;
    p.h = s->h;
    p.rgba.resize(static_cast<size_t>(p.w) * p.h * 4);
    for (int y = 0; y < p.h; ++y)
        std::memcpy(&p.rgba[static_cast<size_t>(y) * p.w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(p.w) * 4);
    SDL_FreeSurface(s);
    return p;
}

// The picture's colour at (u, v) in its pixels, averaged over the footprint of one card pixel
// (`step` source pixels), so a scaled-down screenshot keeps its thin lines and text crisp.
Col sample(const Picture& p, double u, double v, double step) {
    const int n = std::max(1, static_cast<int>(std::ceil(step)));
    double r = 0, g = 0, b = 0;
    int count = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int x = std::clamp(static_cast<int>(u + (i + 0.5) * step / n - step / 2), 0, p.w - 1);
            int y = std::clamp(static_cast<int>(v + (j + 0.5) * step / n - step / 2), 0, p.h - 1);
            const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.w + x) * 4];
            r += px[0];
            g += px[1];
            b += px[2];
            ++count;
        }
    return {r / (255.0 * count), g / (255.0 * count), b / (255.0 * count), 1};
}

// Splits text into lines no wider than width (pixels of the font).
std::vector<std::string> wrap(TTF_Font* font, const std::string& text, double width) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    auto fits = [&](const std::string& s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, s.c_str(), &w, &h);
        return w <= width;
    };
    while (words >> word) {
        std::string tryLine = line.empty() ? word : line + " " + word;
        if (line.empty() || fits(tryLine)) {
            line = tryLine;
        } else {
            lines.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void badge(Canvas& c, const std::string& bold, double x, double y, double r, int number) {
    c.fill([&](double px, double py) { return sdCircle(px, py, x, y, r + 2); }, rgb(0.05, 0.05, 0.06), x - r - 4,
           y - r - 4, x + r + 4, y + r + 4);
    c.fill([&](double px, double py) { return sdCircle(px, py, x, y, r); }, kOrange, x - r - 2, y - r - 2, x + r + 2,
           y + r + 2);
    c.text(bold, r * 1.15, std::to_string(number), x, y, rgb(0.05, 0.05, 0.06));
}

struct Options {
    std::string shot, layout, card, lang = "en", sans, bold, out;
    double width = 1152, height = 1028;
};

void compose(const Options& o) {
    const json layout = readJson(o.layout);
    if (!layout.contains("objects") || !layout.contains("texts") || !layout.contains("width") || !layout.contains("height"))
        fail(o.layout + " is not a layout file of the app");
    const double screenW = layout["width"].get<double>(), screenH = layout["height"].get<double>();
    const Card card = readCard(o.card, layout, o.lang);
    const Picture shot = loadPicture(o.shot);

    std::string err;
    if (!initFonts(err)) fail(err);
    Canvas c(o.width, o.height, 1);
    const double W = c.W, H = c.H;
    c.fill([&](double x, double y) { return sdBox(x, y, W / 2, H / 2, W / 2, H / 2, 18); },
           [&](double, double y) { return mix(kCardTop, kCardBottom, y / H); }, 0, 0, W, H);

    // Title, then the screenshot as wide as the card allows, evenly scaled.
    // The band under the title holds the numbers of the objects along the screen's top edge.
    const double margin = 20, titleH = 72;
    c.text(o.bold, 28, card.title, W / 2, margin + 18, kOrange, W - 2 * margin);
    double drawW = W - 2 * margin;
    double drawH = drawW * shot.h / shot.w;
    const double minLegend = 240;
    if (titleH + margin + drawH + minLegend > H) {
        drawH = H - titleH - margin - minLegend;
        drawW = drawH * shot.w / shot.h;
    }
    const double sx0 = (W - drawW) / 2, sy0 = margin + titleH;
    const double step = shot.w / drawW;
    c.paint([&](double x, double y) { return sample(shot, (x - sx0) * step, (y - sy0) * step, step); }, sx0, sy0,
            sx0 + drawW, sy0 + drawH);
    c.fill([&](double x, double y) {
        return std::fabs(sdBox(x, y, sx0 + drawW / 2, sy0 + drawH / 2, drawW / 2 + 1.5, drawH / 2 + 1.5)) - 1.2;
    }, rgb(0.45, 0.45, 0.5), sx0 - 4, sy0 - 4, sx0 + drawW + 4, sy0 + drawH + 4);

    // Callouts: outlines first, numbers on top of them all.
    const double kx = drawW / screenW, ky = drawH / screenH;
    auto toCard = [&](const Box& b) {
        return Box{sx0 + b.x0 * kx, sy0 + b.y0 * ky, sx0 + b.x1 * kx, sy0 + b.y1 * ky};
    };
    for (const Callout& co : card.callouts) {
        if (!co.outline) continue;
        for (const Box& lb : co.boxes) {
            Box b = toCard(lb);
            const double pad = 3, cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
            const double hw = (b.x1 - b.x0) / 2 + pad, hh = (b.y1 - b.y0) / 2 + pad;
            c.fill([&](double x, double y) { return std::fabs(sdBox(x, y, cx, cy, hw, hh, 6)) - 1.4; },
                   withAlpha(kOrange, 0.95), cx - hw - 4, cy - hh - 4, cx + hw + 4, cy + hh + 4);
        }
    }
    const double r = 15;
    int number = 0;
    for (const Callout& co : card.callouts) {
        ++number;
        for (size_t k = 0; k < co.boxes.size() && (k == 0 || co.everyBox); ++k) {
            const Box& lb = co.boxes[k];
            Box b = toCard(lb);
            const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2, gap = r + 5;
            std::string side = co.side;
            if (side == "auto") {
                if (lb.y0 < 40) side = "top";  // above the picture, in the band under the title
                else side = (lb.y0 + lb.y1) / 2 < screenH / 2 ? "bottom" : "top";
            }
            double x = cx, y = cy;
            if (side == "bottom") y = b.y1 + gap;
            else if (side == "top") y = b.y0 - gap;
            else if (side == "left") x = b.x0 - gap;
            else if (side == "right") x = b.x1 + gap;
            else if (side != "inside") fail(o.card + ": callout " + std::to_string(number) + ": unknown side " + side);
            x = std::clamp(x, sx0 + r + 2, sx0 + drawW - r - 2);
            y = std::clamp(y, sy0 - 2 * r - 2, sy0 + drawH - r - 2);
            badge(c, o.bold, x, y, r, number);
        }
    }

    // The legend: one entry per number, in one or two columns under the picture.
    const double legendTop = sy0 + drawH + 16, legendBottom = H - 14;
    const int columns = card.callouts.size() > 4 ? 2 : 1;
    const double colGap = 28, colW = (W - 2 * margin - (columns - 1) * colGap) / columns;
    const double textSize = 19, lineH = 24, indent = 34;
    std::unique_ptr<TTF_Font, decltype(&TTF_CloseFont)> font(TTF_OpenFont(o.sans.c_str(), static_cast<int>(textSize)),
                                                              TTF_CloseFont);
    if (!font) fail("cannot open " + o.sans);
    struct Entry {
        int number;
        std::vector<std::string> lines;
    };
    std::vector<Entry> entries;
    double total = 0;
    for (size_t i = 0; i < card.callouts.size(); ++i) {
        entries.push_back({static_cast<int>(i + 1), wrap(font.get(), card.callouts[i].text, colW - indent)});
        total += entries.back().lines.size() * lineH + 6;
    }
    // Columns fill top to bottom, the first taking the larger half.
    auto height = [&](const Entry& e) { return e.lines.size() * lineH + 6; };
    size_t split = entries.size();
    if (columns == 2) {
        double acc = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (acc >= total / 2) {
                split = i;
                break;
            }
            acc += height(entries[i]);
        }
    }
    double x = margin, y = legendTop;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (i == split) {
            x = margin + colW + colGap;
            y = legendTop;
        }
        if (y + height(e) - 6 > legendBottom)
            fail(o.card + ": the legend (" + o.lang + ") does not fit under the picture; shorten its texts");
        badge(c, o.bold, x + 12, y + lineH / 2, 11, e.number);
        for (size_t k = 0; k < e.lines.size(); ++k)
            c.textLeft(o.sans, textSize, e.lines[k], x + indent, y + lineH / 2 + k * lineH, kInk);
        y += height(e);
    }

    if (!c.savePng(o.out, true, err)) fail(err);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--shot") o.shot = v;
        else if (k == "--layout") o.layout = v;
        else if (k == "--card") o.card = v;
        else if (k == "--lang") o.lang = v;
        else if (k == "--font-sans") o.sans = v;
        else if (k == "--font-bold") o.bold = v;
        else if (k == "--out") o.out = v;
        else if (k == "--width") o.width = std::stod(v);
        else if (k == "--height") o.height = std::stod(v);
        else {
            std::fprintf(stderr, "harmolin_helpcard: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (o.shot.empty() || o.layout.empty() || o.card.empty() || o.sans.empty() || o.bold.empty() || o.out.empty()) {
        std::fprintf(stderr,
                     "usage: harmolin_helpcard --shot SHOT.png --layout LAYOUT.json --card CARD.json --lang en|it "
                     "--font-sans FILE --font-bold FILE --out FILE.png [--width W --height H]\n");
        return 2;
    }
    try {
        compose(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "harmolin_helpcard: %s\n", e.what());
        return 1;
    }
    return 0;
}
