#include "platform/sdl/sdl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <limits>

#include "core/atomic_file.h"
#include "core/log.h"
#include "platform/sdl/soft_blend.h"
#include "platform/ui/widgets.h"

namespace hm {

namespace fs = std::filesystem;

std::vector<std::string> fontCandidates(const std::string& name, const std::string& resourceDir) {
    const std::string res = resourceDir + "/fonts/";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string dseg = "/usr/share/fonts/truetype/dseg/";
    std::vector<std::string> c;
    auto base = [&](const std::string& f) {
        c.push_back(res + f);
    };
    if (name == "system" || name.empty()) {
        base("DejaVuSans.ttf");
        c.push_back(dejavu + "DejaVuSans.ttf");
    } else if (name == "systemBold") {
        base("DejaVuSans-Bold.ttf");
        c.push_back(dejavu + "DejaVuSans-Bold.ttf");
    } else if (name == "Digitalism" || name == "Digitalism.ttf") {
        base("Digitalism.ttf");
        base("DSEG14Classic-Regular.ttf");
        base("DSEG7Classic-Regular.ttf");
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(res, ec)) {
            std::string f = e.path().filename().string();
            if (f.rfind("DSEG", 0) == 0 && e.path().extension() == ".ttf") c.push_back(e.path().string());
        }
        c.push_back(dseg + "DSEG14Classic-Regular.ttf");
        c.push_back(dejavu + "DejaVuSans-Bold.ttf");
    } else if (name == "LL_Record" || name == "LL_Record.ttf") {
        base("LL_Record.ttf");
        c.push_back(dejavu + "DejaVuSans.ttf");
    } else {
        // A file name in the resource fonts; never a path outside it.
        bool plain = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                     name != "." && name != "..";
        if (plain) {
            base(name);
            if (name.size() < 4 || name.substr(name.size() - 4) != ".ttf") base(name + ".ttf");
        }
    }
    c.push_back(dejavu + "DejaVuSans.ttf");
    return c;
}

std::string doubleResolutionPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const Folders& folders, int logicalW, int logicalH)
    : r_(renderer), folders_(folders), lw_(logicalW), lh_(logicalH) {
    if (!TTF_WasInit() && TTF_Init() != 0) notice(std::string("text drawing unavailable: ") + TTF_GetError());
    SDL_RenderSetLogicalSize(r_, lw_, lh_);
    fitToOutput();
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    int pw = pixelWidth(), ph = pixelHeight();
    ppu_ = std::min(static_cast<float>(pw) / static_cast<float>(lw_), static_cast<float>(ph) / static_cast<float>(lh_));
    if (!(ppu_ > 0)) ppu_ = 1;
    targets_ = SDL_RenderTargetSupported(r_) == SDL_TRUE;
    truncates_ = driverName() == "software";
    verts_.reserve(256);
    idx_.reserve(512);
}

SdlRenderer::~SdlRenderer() {
    if (mediaInfo() == this) setMediaInfo(nullptr);
    waitForDecoding();
    dropTextures();
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    for (auto& [k, t] : pixelTextures_)
        if (t.tex) SDL_DestroyTexture(t.tex);
}

void SdlRenderer::dropTextures() {
    dropPictures();
    memo_.clear();
    for (auto& [k, t] : images_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    images_.clear();
    for (auto& [k, t] : texts_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    texts_.clear();
    kept_.clear();
    scaled_.clear();
    scaledPixels_ = 0;
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = nullptr;
    scratchW_ = scratchH_ = 0;
}

void SdlRenderer::fitToOutput() {
    const int pw = pixelWidth(), ph = pixelHeight();
    if (pw <= 0 || ph <= 0) return;
    // Scales at which the whole area reaches the last pixel exactly: 1423 x (1920 / 1423) in
    // floats falls a hair short of 1920, and SDL, which cuts the viewport and a software fill
    // to whole pixels, then leaves the last column out.
    auto reaching = [](int pixels, int units) {
        float sc = static_cast<float>(pixels) / static_cast<float>(units);
        while (static_cast<double>(units) * static_cast<double>(sc) < static_cast<double>(pixels))
            sc = std::nextafter(sc, std::numeric_limits<float>::infinity());
        return sc;
    };
    const float sx = reaching(pw, lw_), sy = reaching(ph, lh_);
    const float s = std::min(sx, sy);
    // SDL letterboxes at a whole number of units and whole pixels: 1423 x 800 units on 1920 x
    // 1080 pixels left the last pixel rows black. A bar thinner than a unit is no letterbox.
    if (static_cast<float>(pw) - static_cast<float>(lw_) * s >= s ||
        static_cast<float>(ph) - static_cast<float>(lh_) * s >= s)
        return;  // SDL's letterbox stands (a window of another shape)
    float cx = 0, cy = 0;
    SDL_Rect vp;
    SDL_RenderGetScale(r_, &cx, &cy);
    SDL_RenderGetViewport(r_, &vp);
    if (cx == sx && cy == sy && vp.x == 0 && vp.y == 0 && vp.w == lw_ && vp.h == lh_) return;
    SDL_RenderSetScale(r_, sx, sy);
    SDL_Rect all{0, 0, lw_, lh_};  // in units, at the scale just set
    SDL_RenderSetViewport(r_, &all);
}

void SdlRenderer::deviceLost() {
    dropTextures();
    invalid_ = true;
}

RenderStats SdlRenderer::stats() const { return stats_; }

std::string SdlRenderer::driverName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r_, &info) != 0 || !info.name) return "";
    return info.name;
}

int SdlRenderer::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    return w;
}

int SdlRenderer::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    return h;
}

void SdlRenderer::warnOnce(const std::string& what) {
    if (warned_.insert(what).second) notice(what);
}

TTF_Font* SdlRenderer::font(const std::string& name, int px) {
    auto key = std::make_pair(name, px);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (TTF_WasInit()) {
        std::vector<std::string> cands = fontCandidates(name, folders_.resourceDir);
        for (size_t i = 0; i < cands.size() && !f; ++i) {
            std::error_code ec;
            if (!fs::exists(cands[i], ec)) continue;
            f = TTF_OpenFont(cands[i].c_str(), px);
            if (f && i > 0 && name != "system" && name != "systemBold")
                logLine("font \"" + name + "\" drawn with " + cands[i]);
        }
    }
    if (!f) warnOnce("font \"" + name + "\" not found; its texts are not drawn");
    fonts_[key] = f;
    return f;
}

namespace {
// The display font (the segment font DSEG) draws its space as a sliver; its blank of a
// character's full width is "!". Words drawn in it keep their gaps (glyphRunsOf).
bool isSegmentFont(const std::string& font) { return font == "Digitalism" || font == "Digitalism.ttf"; }

// The letter without its accent, for the Latin letters U+00C0..U+017F; 0 for others.
char32_t unaccented(char32_t cp) {
    static constexpr const char* kLatin1 =  // U+00C0..U+00FF
        "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    static constexpr const char* kExtendedA =  // U+0100..U+017F
        "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
    if (cp >= 0xC0 && cp <= 0xFF) return static_cast<unsigned char>(kLatin1[cp - 0xC0]);
    if (cp >= 0x100 && cp <= 0x17F) return static_cast<unsigned char>(kExtendedA[cp - 0x100]);
    return 0;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A stretch of a text drawn in one font: the display font, or the plain font beside it.
struct GlyphRun {
    bool plain = false;
    std::string text;
};

// The segment font has ASCII without "#": a sharp in a notes line ("C# - F - G#") is drawn
// from the plain font beside it, a name typed with accents ("Café.mid") shows its letters
// without them, and what neither font has is a "?", never an empty box. Its "!" is the blank
// a space is drawn with, and its "." a decimal point that takes no room of its own, so with a
// plain font at hand a "!" and a dot that follows no letter or digit ("...", ". ") are the
// plain font's: "SAVED!" and "Playing..." read as written.
std::vector<GlyphRun> glyphRunsOf(TTF_Font* f, TTF_Font* plain, const std::string& s) {
    auto has = [](TTF_Font* font, char32_t cp) {
        return font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp)) != 0;
    };
    std::vector<GlyphRun> runs;
    auto add = [&runs](bool inPlain, char32_t cp) {
        if (runs.empty() || runs.back().plain != inPlain) runs.push_back({inPlain, {}});
        appendUtf8(runs.back().text, cp);
    };
    std::vector<char32_t> cps;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (n == 1) {
            cp = b;
        } else if (n > 1 && i + static_cast<size_t>(n) <= s.size()) {
            cp = b & (0x7F >> n);
            bool ok = true;
            for (int k = 1; k < n && ok; ++k) {
                const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
                ok = (c & 0xC0) == 0x80;
                cp = (cp << 6) | (c & 0x3F);
            }
            if (ok) len = static_cast<size_t>(n);
            else cp = 0xFFFD;
        }
        i += len;
        cps.push_back(cp);
    }
    auto alnum = [](char32_t c) {
        if (const char32_t base = unaccented(c)) c = base;  // drawn as its letter
        return c < 0x80 && std::isalnum(static_cast<unsigned char>(c));
    };
    for (size_t k = 0; k < cps.size(); ++k) {
        const char32_t cp = cps[k];
        // A decimal point sits on the letter or digit before it; a dot of a run ("...") or
        // after a blank needs a place of its own.
        const bool ownDot = cp == '.' && (k == 0 || !alnum(cps[k - 1]) || (k + 1 < cps.size() && cps[k + 1] == '.'));
        if (plain && (cp == '!' || ownDot)) {
            add(true, cp);
        } else if (cp == ' ' && has(f, '!')) {
            add(false, '!');
        } else if (cp == '\n' || has(f, cp)) {
            add(false, cp);
        } else if (const char32_t base = unaccented(cp); base != 0 && has(f, base)) {
            add(false, base);
        } else if (cp != 0xFFFD && has(plain, cp)) {
            add(true, cp);
        } else {
            add(false, '?');
        }
    }
    return runs;
}

// Runs drawn side by side on one baseline.
SDL_Surface* renderRuns(const std::vector<GlyphRun>& runs, TTF_Font* f, TTF_Font* plain, SDL_Color colour) {
    std::vector<SDL_Surface*> parts;
    int width = 0, ascent = 0, height = 0;
    for (const GlyphRun& r : runs) ascent = std::max(ascent, TTF_FontAscent(r.plain ? plain : f));
    bool ok = true;
    for (const GlyphRun& r : runs) {
        TTF_Font* rf = r.plain ? plain : f;
        SDL_Surface* part = TTF_RenderUTF8_Blended(rf, r.text.c_str(), colour);
        if (!part) {
            ok = false;
            break;
        }
        parts.push_back(part);
        width += part->w;
        height = std::max(height, ascent - TTF_FontAscent(rf) + part->h);
    }
    SDL_Surface* out = ok ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (out) {
        SDL_FillRect(out, nullptr, 0);
        int x = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            SDL_Rect at{x, ascent - TTF_FontAscent(runs[k].plain ? plain : f), parts[k]->w, parts[k]->h};
            SDL_SetSurfaceBlendMode(parts[k], SDL_BLENDMODE_NONE);
            SDL_BlitSurface(parts[k], nullptr, out, &at);
            x += parts[k]->w;
        }
    }
    for (SDL_Surface* part : parts) SDL_FreeSurface(part);
    return out;
}
}  // namespace

SdlRenderer::Tex* SdlRenderer::text(const std::string& shown, const TextStyle& style) {
    if (shown.empty()) return nullptr;
    int px = std::max(1, static_cast<int>(std::lround(style.size * ppu_)));
    int wrapPx = style.wrapWidth > 0 ? std::max(1, static_cast<int>(std::lround(style.wrapWidth * ppu_))) : 0;
    TextKey key{style.font, px, shown, wrapPx, static_cast<int>(style.align)};
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex ? &it->second : nullptr;
    }
    Tex t;
    t.scale = ppu_;
    t.lastUsed = frame_;
    if (TTF_Font* f = font(style.font, px)) {
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surf = nullptr;
        std::string drawn = shown;
        std::vector<GlyphRun> runs;
        TTF_Font* plain = nullptr;
        if (isSegmentFont(style.font)) {
            plain = font("systemBold", px);
            runs = glyphRunsOf(f, plain, shown);
            if (runs.size() == 1 && !runs[0].plain) runs.clear();  // all in the display font
            drawn.clear();
            for (const GlyphRun& r : glyphRunsOf(f, nullptr, shown)) drawn += r.text;
        }
        const bool lines = wrapPx > 0 || drawn.find('\n') != std::string::npos;
        if (!runs.empty() && !lines) {
            surf = renderRuns(runs, f, plain, white);
        } else if (lines) {
            TTF_SetFontWrappedAlign(f, style.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                       : style.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                         : TTF_WRAPPED_ALIGN_CENTER);
            surf = TTF_RenderUTF8_Blended_Wrapped(f, drawn.c_str(), white, static_cast<Uint32>(wrapPx));
        } else {
            surf = TTF_RenderUTF8_Blended(f, drawn.c_str(), white);
        }
        if (surf) {
            t.tex = SDL_CreateTextureFromSurface(r_, surf);
            t.w = surf->w;
            t.h = surf->h;
            keepPixels(t.tex, surf, nullptr);
            SDL_FreeSurface(surf);
            if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        }
    }
    auto& slot = texts_[key] = t;
    return slot.tex ? &slot : nullptr;
}

std::string SdlRenderer::imageKey(const std::string& file, Folder folder, std::string* path) const {
    *path = file[0] == '/' ? file : folders_.path(file, folder);
    return *path + (ppu_ >= 1.3f ? "|2x" : "|1x");
}

SdlRenderer::Decoded SdlRenderer::decode(const std::string& path, bool want2x, bool argb) {
    Decoded d;
    std::error_code ec;
    if (want2x) {
        const std::string p2 = doubleResolutionPath(path);
        if (fs::exists(p2, ec) && (d.surface = IMG_Load(p2.c_str()))) d.scale = 2;
    }
    if (!d.surface && fs::exists(path, ec)) d.surface = IMG_Load(path.c_str());
    if (argb && d.surface && SDL_ISPIXELFORMAT_ALPHA(d.surface->format->format))
        d.argb = SDL_ConvertSurfaceFormat(d.surface, SDL_PIXELFORMAT_ARGB8888, 0);
    return d;
}

SdlRenderer::Tex* SdlRenderer::image(const std::string& file, Folder folder) {
    if (file.empty()) return nullptr;
    std::string path;
    const std::string key = imageKey(file, folder, &path);
    auto it = images_.find(key);
    if (it != images_.end()) return it->second.tex ? &it->second : nullptr;
    Decoded d;
    if (auto pending = decoding_.find(key); pending != decoding_.end()) {
        d = pending->second.get();
        decoding_.erase(pending);
        ++decodedAhead_;
    } else {
        d = decode(path, ppu_ >= 1.3f, truncates_);
    }
    Tex t;
    t.scale = d.scale;
    if (d.surface) {
        t.tex = SDL_CreateTextureFromSurface(r_, d.surface);
        keepPixels(t.tex, d.surface, d.argb);
        SDL_FreeSurface(d.surface);
    }
    if (t.tex) {
        SDL_QueryTexture(t.tex, nullptr, nullptr, &t.w, &t.h);
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    } else {
        warnOnce("image \"" + file + "\" could not be loaded; it is not drawn");
    }
    auto& slot = images_[key] = t;
    return slot.tex ? &slot : nullptr;
}

void SdlRenderer::collectImages(const DisplayObject& o, std::vector<std::pair<std::string, std::string>>& out) {
    if (!o.visible()) return;
    if (o.kind() == ObjectKind::Group) {
        for (const auto& c : static_cast<const Group&>(o).children()) collectImages(*c, out);
        return;
    }
    if (o.kind() != ObjectKind::Image) return;
    const auto& im = static_cast<const Image&>(o);
    if (im.file().empty()) return;
    std::string path;
    std::string key = imageKey(im.file(), im.folder(), &path);
    if (images_.count(key) || decoding_.count(key)) return;
    for (const auto& [k, p] : out)
        if (k == key) return;
    out.emplace_back(std::move(key), std::move(path));
}

void SdlRenderer::prefetchImages(const DisplayObject& o) {
    uint64_t& seen = prefetched_[&o];
    if (seen == o.changeNumber()) return;
    seen = o.changeNumber();
    if (prefetched_.size() > 4096) prefetched_.clear();
    std::vector<std::pair<std::string, std::string>> files;
    collectImages(o, files);
    // A screen about to fade in has its texts made meanwhile too (fonts are the UI thread's),
    // so that its first frame shown is not also the one that makes them.
    if (o.kind() == ObjectKind::Group) prepareTexts(o);
    if (files.empty()) return;
    // A few workers, each decoding its share in turn.
    constexpr size_t kDecoders = 4;
    const size_t n = std::min(kDecoders, files.size());
    const bool want2x = ppu_ >= 1.3f, argb = truncates_;
    for (size_t w = 0; w < n; ++w) {
        std::vector<std::pair<std::string, std::promise<Decoded>>> share;
        for (size_t i = w; i < files.size(); i += n) {
            share.emplace_back(files[i].second, std::promise<Decoded>());
            decoding_[files[i].first] = share.back().second.get_future().share();
        }
        decoders_.push_back(std::async(std::launch::async, [share = std::move(share), want2x, argb]() mutable {
            for (auto& [path, promise] : share) promise.set_value(decode(path, want2x, argb));
        }));
    }
    std::erase_if(decoders_, [](std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

void SdlRenderer::prepareTexts(const DisplayObject& o) {
    if (!o.visible()) return;
    if (o.kind() == ObjectKind::Group) {
        for (const auto& c : static_cast<const Group&>(o).children()) prepareTexts(*c);
    } else if (o.kind() == ObjectKind::Text) {
        memoTexture(o);
    }
}

void SdlRenderer::waitForDecoding() {
    for (auto& f : decoders_) f.wait();
    decoders_.clear();
    for (auto& [key, d] : decoding_) {
        if (SDL_Surface* s = d.get().surface) SDL_FreeSurface(s);
        if (SDL_Surface* s = d.get().argb) SDL_FreeSurface(s);
    }
    decoding_.clear();
}

Point SdlRenderer::measureText(const std::string& s, const TextStyle& style) {
    if (s.empty()) return {0, style.size * 1.2f};
    Tex* t = text(s, style);
    if (!t) return {0, 0};
    return {static_cast<float>(t->w) / t->scale, static_cast<float>(t->h) / t->scale};
}

Point SdlRenderer::imageSize(const std::string& file, Folder folder) {
    Tex* t = image(file, folder);
    if (!t) return {0, 0};
    return {static_cast<float>(t->w) / t->scale, static_cast<float>(t->h) / t->scale};
}

namespace {
// A group must stay unchanged for this many frames drawn before it gets a picture, and hold at
// least this many drawn objects: fewer are cheaper to draw than to keep.
constexpr int kStableFrames = 2;
constexpr int kMinPictureObjects = 8;
// Alpha at which a group counts as fully shown.
constexpr float kOpaque = 254.5f / 255;
// Room around a group's box for what is drawn outside it (strokes, line ends), logical units.
constexpr float kPicturePad = 4;
// Pictures together hold at most this many screens' worth of pixels.
constexpr size_t kPictureScreens = 6;
// A picture is drawn in bands of this many rows, each only as wide as what it holds.
constexpr int kStripRows = 16;
// Pixels of pictures made in one frame at most: a whole screen's picture takes a few frames.
constexpr size_t kBandPixels = 256 * 1024;
// Scaled copies of kept textures hold at most this many screens' worth of pixels.
constexpr size_t kScaledScreens = 4;

SDL_Color toSdl(Color c, float alpha) {
    auto u = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {u(c.r), u(c.g), u(c.b), u(c.a * alpha)};
}

// Neither rotated nor mirrored: drawn as a plain rectangle copy.
bool upright(const Affine& m) { return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0; }

bool sameAffine(const Affine& x, const Affine& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

// Fills pts (reused between frames) with the outline of a w x h box with round corners.
void roundedOutline(std::vector<Point>& pts, float w, float h, float r) {
    r = std::max(0.0f, std::min({r, w / 2, h / 2}));
    pts.clear();
    if (r <= 0.01f) {
        pts.insert(pts.end(), {{0, 0}, {w, 0}, {w, h}, {0, h}});
        return;
    }
    const int seg = 6;
    const float cx[4] = {w - r, w - r, r, r}, cy[4] = {r, h - r, h - r, r};
    const float start[4] = {-90, 0, 90, 180};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= seg; ++i) {
            float a = (start[k] + 90.0f * static_cast<float>(i) / seg) * 3.14159265f / 180.0f;
            pts.push_back({cx[k] + r * std::cos(a), cy[k] + r * std::sin(a)});
        }
}

// Drawing into a transparent target leaves colours multiplied by their coverage; a picture is
// drawn with ordinary blending, so it needs them divided back.
void unpremultiply(uint32_t* px, size_t n) {
    static const auto inverse = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t a = 1; a < 256; ++a) t[a] = (255u * 65536u + a / 2) / a;
        return t;
    }();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = px[i], a = p >> 24;
        if (a == 255) continue;
        if (a == 0) {
            px[i] = 0;
            continue;
        }
        const uint32_t k = inverse[a];
        auto ch = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * k + 32768) >> 16) << shift; };
        px[i] = (a << 24) | ch(16) | ch(8) | ch(0);
    }
}
}  // namespace

void SdlRenderer::fillPolygon(const std::vector<Point>& pts, const Affine& m, Color c, float alpha) {
    if (pts.size() < 3) return;
    SDL_Color col = toSdl(c, alpha);
    if (col.a == 0) return;
    verts_.clear();
    idx_.clear();
    for (const Point& p : pts) {
        Point s = m.apply(p);
        verts_.push_back({{s.x, s.y}, col, {0, 0}});
    }
    // Convex outlines only (rectangles, rounded rectangles): a fan.
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        idx_.push_back(0);
        idx_.push_back(static_cast<int>(i));
        idx_.push_back(static_cast<int>(i + 1));
    }
    SDL_RenderGeometry(r_, nullptr, verts_.data(), static_cast<int>(verts_.size()), idx_.data(),
                       static_cast<int>(idx_.size()));
}

void SdlRenderer::fillBox(const Affine& m, float w, float h, Color c, float alpha) {
    if (!upright(m)) {
        roundedOutline(outline_, w, h, 0);
        fillPolygon(outline_, m, c, alpha);
        return;
    }
    SDL_Color col = toSdl(c, alpha);
    if (col.a == 0) return;
    // An opaque fill replaces what is beneath: no blending needed (much cheaper in software).
    SDL_SetRenderDrawBlendMode(r_, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, col.r, col.g, col.b, col.a);
    SDL_FRect rc{m.tx, m.ty, w * m.a, h * m.d};
    if (col.a < 255 && directFill(rc, col)) return;
    SDL_RenderFillRectF(r_, &rc);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::strokePolygon(const std::vector<Point>& pts, const Affine& m, Color c, float width, float alpha) {
    for (size_t i = 0; i < pts.size(); ++i) drawSegment(pts[i], pts[(i + 1) % pts.size()], m, c, width, alpha);
}

void SdlRenderer::drawSegment(Point a, Point b, const Affine& m, Color c, float width, float alpha) {
    SDL_Color col = toSdl(c, alpha);
    if (col.a == 0 || width <= 0) return;
    Point sa = m.apply(a), sb = m.apply(b);
    float dx = sb.x - sa.x, dy = sb.y - sa.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-4f) return;
    // Width scales with the object's transform (its average scale).
    float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    float hw = width * scale / 2;
    float nx = -dy / len * hw, ny = dx / len * hw;
    // Extend the ends by half the width so that joints close.
    float ex = dx / len * hw, ey = dy / len * hw;
    SDL_Vertex v[4] = {{{sa.x + nx - ex, sa.y + ny - ey}, col, {0, 0}},
                       {{sb.x + nx + ex, sb.y + ny + ey}, col, {0, 0}},
                       {{sb.x - nx + ex, sb.y - ny + ey}, col, {0, 0}},
                       {{sa.x - nx - ex, sa.y - ny - ey}, col, {0, 0}}};
    const int id[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, nullptr, v, 4, id, 6);
}

void SdlRenderer::drawQuadTexture(const Tex& t, const Affine& m, float w, float h, float u0, float u1, Color c,
                                  float alpha) {
    drawTexturePart(t, m, 0, 0, w, h, u0, 0, u1, 1, c, alpha);
}

void SdlRenderer::drawTexturePart(const Tex& t, const Affine& m, float x, float y, float w, float h, float u0,
                                  float v0, float u1, float v1, Color c, float alpha) {
    SDL_Color col = toSdl(c, alpha);
    if (col.a == 0 || w <= 0 || h <= 0) return;
    if (upright(m)) {
        // A plain copy: the software renderer blits it instead of filling triangles.
        SDL_SetTextureColorMod(t.tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(t.tex, col.a);
        const int x0 = static_cast<int>(std::lround(u0 * static_cast<float>(t.w)));
        const int x1 = static_cast<int>(std::lround(u1 * static_cast<float>(t.w)));
        const int y0 = static_cast<int>(std::lround(v0 * static_cast<float>(t.h)));
        const int y1 = static_cast<int>(std::lround(v1 * static_cast<float>(t.h)));
        SDL_Rect src{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
        if (directCopy(t.tex, src, m.tx + x * m.a, m.ty + y * m.d, w * m.a, h * m.d, col)) return;
        snappedCopy(t.tex, src, m.tx + x * m.a, m.ty + y * m.d, w * m.a, h * m.d);
        return;
    }
    Point p[4] = {m.apply({x, y}), m.apply({x + w, y}), m.apply({x + w, y + h}), m.apply({x, y + h})};
    SDL_Vertex v[4] = {{{p[0].x, p[0].y}, col, {u0, v0}},
                       {{p[1].x, p[1].y}, col, {u1, v0}},
                       {{p[2].x, p[2].y}, col, {u1, v1}},
                       {{p[3].x, p[3].y}, col, {u0, v1}}};
    const int id[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, t.tex, v, 4, id, 6);
}

void SdlRenderer::snappedCopy(SDL_Texture* t, const SDL_Rect& src, float x, float y, float w, float h) {
    // In a group's picture the units are already pixels.
    const float sx = building_ ? 1.0f : scaleX_, sy = building_ ? 1.0f : scaleY_;
    if (!truncates_ || sx <= 0 || sy <= 0) {
        SDL_FRect dst{x, y, w, h};
        SDL_RenderCopyF(r_, t, &src, &dst);
        return;
    }
    // Whole pixels from the rounded edges, each nudged half a pixel in so that cutting keeps it.
    const float x0 = std::round(x * sx), x1 = std::round((x + w) * sx);
    const float y0 = std::round(y * sy), y1 = std::round((y + h) * sy);
    if (x1 <= x0 || y1 <= y0) return;
    SDL_FRect dst{(x0 + 0.5f) / sx, (y0 + 0.5f) / sy, (x1 - x0 + 0.5f) / sx, (y1 - y0 + 0.5f) / sy};
    SDL_RenderCopyF(r_, t, &src, &dst);
}

void SdlRenderer::drawNineSlice(const Tex& t, const Affine& m, float w, float h, float u0, float u1, float inset,
                                float alpha) {
    // The frame's size in the picture's own units, and the border: never more than half of
    // either the picture or the box it is drawn into.
    const float fw = static_cast<float>(t.w) * (u1 - u0) / t.scale, fh = static_cast<float>(t.h) / t.scale;
    const float b = std::min({inset, fw / 2, fh / 2, w / 2, h / 2});
    if (b <= 0) {
        drawQuadTexture(t, m, w, h, u0, u1, Color{1, 1, 1, 1}, alpha);
        return;
    }
    const float bu = b / fw * (u1 - u0), bv = b / fh;
    float xs[4] = {0, b, w - b, w}, ys[4] = {0, b, h - b, h};
    if (upright(m) && m.a != 0 && m.d != 0) {
        // The nine parts meet on whole screen pixels, so no seam shows between them when the
        // screen is scaled.
        auto snap = [](float local, float scale, float off, float unit) {
            return (std::round((off + local * unit) * scale) / scale - off) / unit;
        };
        const float sx = building_ ? 1.0f : scaleX_, sy = building_ ? 1.0f : scaleY_;
        for (float& x : xs) x = snap(x, sx, m.tx, m.a);
        for (float& y : ys) y = snap(y, sy, m.ty, m.d);
    }
    const float us[4] = {u0, u0 + bu, u1 - bu, u1}, vs[4] = {0, bv, 1 - bv, 1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            drawTexturePart(t, m, xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r], us[c], vs[r], us[c + 1],
                            vs[r + 1], Color{1, 1, 1, 1}, alpha);
}

void SdlRenderer::findWindowPixels() {
    window_ = nullptr;
    if (!directAllowed_ || !truncates_ || SDL_GetRenderTarget(r_)) return;
    SDL_Window* w = SDL_RenderGetWindow(r_);
    if (!w) return;
    // Only where the drawing area covers the output from its corner: SDL then cuts positions
    // to whole pixels from there and clips to the window alone. A letterbox is left to SDL.
    SDL_Rect vp;
    SDL_RenderGetViewport(r_, &vp);
    const int pw = pixelWidth(), ph = pixelHeight();
    if (vp.x != 0 || vp.y != 0 || std::floor(static_cast<double>(vp.w) * scaleX_) < pw ||
        std::floor(static_cast<double>(vp.h) * scaleY_) < ph)
        return;
    SDL_Surface* s = SDL_GetWindowSurface(w);
    if (!s || SDL_MUSTLOCK(s) || s->w != pw || s->h != ph || s->format->BytesPerPixel != 4 ||
        s->format->Rmask != 0xFF0000u || s->format->Gmask != 0xFF00u || s->format->Bmask != 0xFFu ||
        (s->format->Amask != 0 && s->format->Amask != 0xFF000000u))
        return;
    window_ = s;
    windowAlpha_ = s->format->Amask != 0;
}

uint32_t* SdlRenderer::windowPixels() {
    // What SDL was asked to draw before lies beneath.
    SDL_RenderFlush(r_);
    return static_cast<uint32_t*>(window_->pixels);
}

void SdlRenderer::keepPixels(SDL_Texture* t, SDL_Surface*& surface, SDL_Surface* argb) {
    // Only a software renderer's window is drawn onto, and only textures with alpha, which SDL
    // blends faded with the arithmetic soft_blend copies (those without have blitters of their own).
    Uint32 format = 0;
    if (!t || !surface || !truncates_ || SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr) != 0 ||
        !SDL_ISPIXELFORMAT_ALPHA(format)) {
        if (argb) SDL_FreeSurface(argb);
        return;
    }
    if (!argb && surface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface)) {
        argb = surface;
        surface = nullptr;
    }
    if (!argb) argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) kept_[t] = Kept(argb, SDL_FreeSurface);
}

void SdlRenderer::destroyTexture(SDL_Texture* t) {
    kept_.erase(t);
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->first.tex == t) {
            scaledPixels_ -= std::min(scaledPixels_, it->second.px.size());
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    SDL_DestroyTexture(t);
}

bool SdlRenderer::directCopy(SDL_Texture* t, const SDL_Rect& src, float x, float y, float w, float h, SDL_Color col) {
    // An untinted copy SDL blends with other rounding; it stays SDL's.
    if (!window_ || building_ || !clips_.empty() || (col.a == 255 && col.r == 255 && col.g == 255 && col.b == 255))
        return false;
    auto k = kept_.find(t);
    if (k == kept_.end()) return false;
    SDL_Surface* kp = k->second.get();
    const int kw = kp->pitch / 4;
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > kp->w || src.y + src.h > kp->h)
        return false;
    // The pixels snappedCopy has SDL cover.
    const float x0 = std::round(x * scaleX_), x1 = std::round((x + w) * scaleX_);
    const float y0 = std::round(y * scaleY_), y1 = std::round((y + h) * scaleY_);
    if (x1 <= x0 || y1 <= y0) return true;
    if (x0 < 0 || y0 < 0 || x1 > static_cast<float>(window_->w) || y1 > static_cast<float>(window_->h)) return false;
    const int dw = static_cast<int>(x1 - x0), dh = static_cast<int>(y1 - y0);
    const uint32_t* from = nullptr;
    int pitch = 0;
    if (dw == src.w && dh == src.h) {
        from = static_cast<const uint32_t*>(kp->pixels) + static_cast<size_t>(src.y) * static_cast<size_t>(kw) +
               static_cast<size_t>(src.x);
        pitch = kw;
    } else {
        // Scaled as SDL scales a texture it blends: stretched to the size drawn, then blended.
        SDL_ScaleMode mode = SDL_ScaleModeNearest;
        if (SDL_GetTextureScaleMode(t, &mode) != 0 || mode == SDL_ScaleModeNearest) return false;
        const ScaledKey key{t, src.x, src.y, src.w, src.h, dw, dh};
        auto it = scaled_.find(key);
        if (it == scaled_.end()) {
            const size_t n = static_cast<size_t>(dw) * static_cast<size_t>(dh);
            if (scaledPixels_ + n > kScaledScreens * static_cast<size_t>(window_->w) * static_cast<size_t>(window_->h))
                return false;
            Scaled sc;
            sc.px.resize(n);
            SDL_Surface* b = SDL_CreateRGBSurfaceWithFormatFrom(sc.px.data(), dw, dh, 32, dw * 4, SDL_PIXELFORMAT_ARGB8888);
            const bool ok = b && SDL_SoftStretchLinear(kp, &src, b, nullptr) == 0;
            if (b) SDL_FreeSurface(b);
            if (!ok) return false;
            scaledPixels_ += n;
            it = scaled_.emplace(key, std::move(sc)).first;
        }
        it->second.lastUsed = frame_;
        from = it->second.px.data();
        pitch = dw;
    }
    const int stride = window_->pitch / 4;
    uint32_t* to = windowPixels() + static_cast<size_t>(y0) * static_cast<size_t>(stride) + static_cast<size_t>(x0);
    blendTinted(from, pitch, to, stride, dw, dh, SoftTint{col.r, col.g, col.b, col.a}, windowAlpha_);
    ++directBlends_;
    return true;
}

bool SdlRenderer::directFill(const SDL_FRect& rc, SDL_Color col) {
    if (!window_ || building_ || !clips_.empty()) return false;
    const float fx = rc.x * scaleX_, fy = rc.y * scaleY_, fw = rc.w * scaleX_, fh = rc.h * scaleY_;
    for (float v : {fx, fy, fw, fh})
        if (!(std::fabs(v) < 1e6f)) return false;
    // Cut to whole pixels as SDL's software renderer cuts a fill (at least one pixel each way),
    // then to the window.
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    const int w = std::max(static_cast<int>(fw), 1), h = std::max(static_cast<int>(fh), 1);
    const int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + w, window_->w), y1 = std::min(y + h, window_->h);
    if (x1 > x0 && y1 > y0) {
        const int stride = window_->pitch / 4;
        blendFill(windowPixels() + static_cast<size_t>(y0) * static_cast<size_t>(stride) + static_cast<size_t>(x0), stride,
                  x1 - x0, y1 - y0, SoftTint{col.r, col.g, col.b, col.a}, windowAlpha_);
    }
    ++directBlends_;
    return true;
}

SdlRenderer::Tex* SdlRenderer::memoTexture(const DisplayObject& o) {
    // Names and styles are looked up once per change of the object, not every frame.
    auto it = memo_.find(&o);
    if (it != memo_.end() && it->second.change == o.changeNumber()) {
        if (it->second.tex) it->second.tex->lastUsed = frame_;
        return it->second.tex;
    }
    Tex* t = nullptr;
    if (o.kind() == ObjectKind::Text) {
        const auto& txt = static_cast<const Text&>(o);
        t = text(txt.text(), txt.style());
    } else if (o.kind() == ObjectKind::Image) {
        const auto& im = static_cast<const Image&>(o);
        t = image(im.file(), im.folder());
    }
    memo_[&o] = Memo{o.changeNumber(), t};
    return t;
}

bool SdlRenderer::clearWith(const Affine& m, float w, float h, Color c, float alpha) {
    // A screen's opaque backdrop drawn first is the clear colour: filling every pixel once
    // more costs a software rasteriser as much as the rest of the frame.
    if (!blank_ || building_ || !clips_.empty() || !upright(m)) return false;
    if (m.tx > 0 || m.ty > 0 || m.tx + w * m.a < static_cast<float>(lw_) || m.ty + h * m.d < static_cast<float>(lh_))
        return false;
    SDL_Color col = toSdl(c, alpha);
    if (col.a != 255) return false;
    if (col.r == 0 && col.g == 0 && col.b == 0) return true;  // the frame's own clear: still blank
    // A clear fills the letterbox too: only without one.
    SDL_Rect vp;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(r_, &vp);
    SDL_RenderGetScale(r_, &sx, &sy);
    if (vp.x != 0 || vp.y != 0 || std::lround(static_cast<float>(vp.w) * sx) < pixelWidth() ||
        std::lround(static_cast<float>(vp.h) * sy) < pixelHeight())
        return false;
    SDL_SetRenderDrawColor(r_, col.r, col.g, col.b, 255);
    SDL_RenderClear(r_);
    blank_ = false;
    return true;
}

void SdlRenderer::applyClip() { SDL_RenderSetClipRect(r_, clips_.empty() ? nullptr : &clips_.back()); }

int SdlRenderer::drawChildren(const Group& g, const Affine& m, float alpha, Kids which, const GroupPicture* p) {
    bool clip = g.clipsChildren() && g.hasOwnSize();
    if (clip) {
        Point a = m.apply({0, 0}), b = m.apply({g.width(), g.height()});
        SDL_Rect rc{static_cast<int>(std::floor(std::min(a.x, b.x))), static_cast<int>(std::floor(std::min(a.y, b.y))),
                    static_cast<int>(std::ceil(std::fabs(b.x - a.x))), static_cast<int>(std::ceil(std::fabs(b.y - a.y)))};
        if (!clips_.empty()) {
            SDL_Rect out;
            if (!SDL_IntersectRect(&rc, &clips_.back(), &out)) out = {0, 0, 0, 0};
            rc = out;
        }
        if (rc.w <= 0 || rc.h <= 0) return 0;
        clips_.push_back(rc);
        applyClip();
    }
    int n = 0;
    const auto& kids = g.children();
    for (size_t i = 0; i < kids.size(); ++i) {
        if (which != Kids::All) {
            const bool live = p && i < p->kidLive.size() && p->kidLive[i];
            if (live != (which == Kids::Live)) continue;
        }
        n += drawObject(*kids[i], m, alpha);
    }
    if (clip) {
        clips_.pop_back();
        applyClip();
    }
    return n;
}

bool SdlRenderer::pictureStale(const Group& g, const Affine& m, GroupPicture& p) {
    const bool clip = g.clipsChildren() && g.hasOwnSize();
    const bool moved = !sameAffine(p.m, m) || p.scaleX != scaleX_ || p.scaleY != scaleY_ || clip != p.clip ||
                       (clip && (g.width() != p.clipW || g.height() != p.clipH));
    if (!moved && p.change == g.changeNumber()) return false;
    p.change = g.changeNumber();
    p.m = m;
    p.scaleX = scaleX_;
    p.scaleY = scaleY_;
    p.clip = clip;
    p.clipW = g.width();
    p.clipH = g.height();
    const auto& kids = g.children();
    bool same = kids.size() == p.kids.size();
    for (size_t i = 0; same && i < kids.size(); ++i) same = kids[i].get() == p.kids[i];
    bool stale = moved || !same;
    if (same) {
        bool liveChanged = false;
        for (size_t i = 0; i < kids.size(); ++i) {
            if (kids[i]->changeNumber() == p.kidChanges[i]) continue;
            p.kidChanges[i] = kids[i]->changeNumber();
            if (p.kidLive[i]) {
                liveChanged = true;
                continue;
            }
            stale = true;
            // It changed although the rest stood still long enough for a picture: from now on
            // it is drawn over the picture.
            if ((p.ready || p.band >= 0) && !moved) p.kidLive[i] = 1;
        }
        // A live child that grew under something drawn after it: the picture cannot stay.
        if (!stale && liveChanged && (p.ready || p.band >= 0) && liveKidCovered(g, p)) stale = true;
        return stale;
    }
    // Children came or went: those that stay keep being drawn live if they were.
    std::vector<char> live(kids.size(), 0);
    for (size_t i = 0; i < kids.size(); ++i)
        for (size_t j = 0; j < p.kids.size(); ++j)
            if (p.kids[j] == kids[i].get()) live[i] = p.kidLive[j];
    p.kids.resize(kids.size());
    p.kidChanges.resize(kids.size());
    for (size_t i = 0; i < kids.size(); ++i) {
        p.kids[i] = kids[i].get();
        p.kidChanges[i] = kids[i]->changeNumber();
    }
    p.kidLive = std::move(live);
    return true;
}

bool SdlRenderer::liveKidCovered(const Group& g, const GroupPicture& p) const {
    const auto& kids = g.children();
    if (p.kidLive.size() != kids.size()) return false;
    for (size_t i = 0; i < kids.size(); ++i) {
        if (!p.kidLive[i] || !kids[i]->visible()) continue;
        const Bounds a = kids[i]->stageBounds();
        for (size_t j = i + 1; j < kids.size(); ++j) {
            if (p.kidLive[j] || !kids[j]->visible()) continue;
            const Bounds b = kids[j]->stageBounds();
            if (a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax) return true;
        }
    }
    return false;
}

bool SdlRenderer::keptAsPicture(const DisplayObject* object) const {
    // The nearest group on the way up that was drawn as a picture holds it, unless the object
    // is drawn over that picture.
    const DisplayObject* child = nullptr;
    for (const DisplayObject* o = object; o; child = o, o = o->parent()) {
        if (o->kind() != ObjectKind::Group) continue;
        auto it = pictures_.find(static_cast<const Group*>(o));
        if (it == pictures_.end() || !it->second.ready || !it->second.seen) continue;
        if (!child) return true;
        const GroupPicture& p = it->second;
        for (size_t i = 0; i < p.kids.size(); ++i)
            if (p.kids[i] == child) return !p.kidLive[i];
        return false;
    }
    return false;
}

bool SdlRenderer::hasOwnPicture(const DisplayObject* group) const {
    if (!group || group->kind() != ObjectKind::Group) return false;
    auto it = pictures_.find(static_cast<const Group*>(group));
    return it != pictures_.end() && it->second.ready && it->second.seen;
}

void SdlRenderer::dropPicture(GroupPicture& p) {
    if (p.tex) SDL_DestroyTexture(p.tex);
    if (p.opaque) SDL_DestroyTexture(p.opaque);
    if (p.tex || p.opaque) picturePixels_ -= std::min(picturePixels_, p.pixels);
    p.tex = p.opaque = nullptr;
    p.pixels = 0;
    p.parts.clear();
    p.ready = false;
    if (p.band >= 0) builder_ = nullptr;
    p.band = -1;
}

void SdlRenderer::dropPictures() {
    for (auto& [g, p] : pictures_) dropPicture(p);
    pictures_.clear();
    picturePixels_ = 0;
    builder_ = nullptr;
}

void SdlRenderer::drawPicture(const GroupPicture& p, float alpha) {
    const Uint8 a = toSdl(Color{}, alpha).a;
    // On a frame still blank (only the black clear beneath), the picture laid over black is
    // copied without blending: the same pixels for much less work.
    SDL_Texture* t = blank_ && a == 255 && p.opaque ? p.opaque : p.tex;
    if (t == p.tex) SDL_SetTextureAlphaMod(t, a);
    const float sx = p.dst.w / static_cast<float>(p.w), sy = p.dst.h / static_cast<float>(p.h);
    for (const SDL_Rect& rc : p.parts) {
        snappedCopy(t, rc, p.dst.x + static_cast<float>(rc.x) * sx, p.dst.y + static_cast<float>(rc.y) * sy,
                    static_cast<float>(rc.w) * sx, static_cast<float>(rc.h) * sy);
    }
    blank_ = false;
}

void SdlRenderer::findParts(int w, int y0, int rowsIn, GroupPicture& p) {
    // What is wholly transparent (the room beside the short bars) costs nothing to draw: the
    // picture is drawn in bands of rows, each as wide as what it holds. (Narrower pieces, one
    // per run of columns, measured slower on a software GL rasteriser: it pays per triangle.)
    for (int y = 0; y < rowsIn; y += kStripRows) {
        const int rows = std::min(kStripRows, rowsIn - y);
        int left = w, right = -1;
        for (int yy = y; yy < y + rows; ++yy) {
            const uint32_t* row = pixels_.data() + static_cast<size_t>(yy) * static_cast<size_t>(w);
            int l = 0;
            while (l < left && (row[l] >> 24) == 0) ++l;
            left = std::min(left, l);
            int r = w - 1;
            while (r > right && (row[r] >> 24) == 0) --r;
            right = std::max(right, r);
        }
        if (right >= left) p.parts.push_back(SDL_Rect{left, y0 + y, right - left + 1, rows});
    }
}

bool SdlRenderer::startPicture(const Group& g, const Affine& m, GroupPicture& p) {
    const float sx = scaleX_, sy = scaleY_;
    Bounds b = g.stageBounds();
    b.xMin = std::max(b.xMin - kPicturePad, 0.0f);
    b.yMin = std::max(b.yMin - kPicturePad, 0.0f);
    b.xMax = std::min(b.xMax + kPicturePad, static_cast<float>(lw_));
    b.yMax = std::min(b.yMax + kPicturePad, static_cast<float>(lh_));
    const int x0 = static_cast<int>(std::floor(b.xMin * sx)), y0 = static_cast<int>(std::floor(b.yMin * sy));
    const int w = static_cast<int>(std::ceil(b.xMax * sx)) - x0, h = static_cast<int>(std::ceil(b.yMax * sy)) - y0;
    if (w <= 0 || h <= 0) return false;
    const int outW = std::max(1, pixelWidth()), outH = std::max(1, pixelHeight());
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (picturePixels_ + 2 * pixels > kPictureScreens * static_cast<size_t>(outW) * static_cast<size_t>(outH))
        return false;
    if (!scratch_ || scratchW_ < w || scratchH_ < h) {
        if (scratch_) SDL_DestroyTexture(scratch_);
        scratchW_ = std::max(w, outW);
        scratchH_ = std::max(h, outH);
        scratch_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scratchW_, scratchH_);
        if (!scratch_) {
            targets_ = false;  // no pictures, then: every group is drawn as it is
            return false;
        }
    }
    if (SDL_SetRenderTarget(r_, scratch_) != 0) {
        targets_ = false;
        return false;
    }
    // The whole group is drawn into the target now; its rows are read back a band per frame.
    // (Drawn in clipped bands instead, a scaled picture would be sampled apart at each seam.)
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
    SDL_RenderClear(r_);
    std::vector<SDL_Rect> outer;
    outer.swap(clips_);
    building_ = true;
    // Stage units to the picture's pixels.
    const Affine toPicture{sx, 0, 0, sy, -static_cast<float>(x0), -static_cast<float>(y0)};
    const int drawn = drawChildren(g, toPicture * m, 1.0f, Kids::InPicture, &p);
    building_ = false;
    SDL_SetRenderTarget(r_, nullptr);
    clips_.swap(outer);
    applyClip();
    // What is left once the live children are out may be cheaper to draw than to keep.
    if (drawn < kMinPictureObjects) return false;
    auto makeTexture = [&](SDL_BlendMode mode) {
        SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) return t;
        SDL_SetTextureBlendMode(t, mode);
        // Drawn pixel for pixel: no filtering needed, which a software rasteriser does per pixel.
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        return t;
    };
    p.tex = makeTexture(SDL_BLENDMODE_BLEND);
    if (!p.tex) return false;
    p.opaque = makeTexture(SDL_BLENDMODE_NONE);
    p.w = w;
    p.h = h;
    p.dst = SDL_FRect{static_cast<float>(x0) / sx, static_cast<float>(y0) / sy, static_cast<float>(w) / sx,
                      static_cast<float>(h) / sy};
    p.parts.clear();
    p.band = 0;
    p.leaves = drawn;
    p.pixels = pixels * (p.opaque ? 2 : 1);
    picturePixels_ += p.pixels;
    builder_ = &g;
    return true;
}

bool SdlRenderer::buildBand(GroupPicture& p) {
    const int w = p.w;
    // Whole strips of rows, as many as the frame's budget allows (one strip at least).
    int rows = static_cast<int>(bandBudget_ / static_cast<size_t>(w)) / kStripRows * kStripRows;
    rows = std::min(std::max(rows, kStripRows), p.h - p.band);
    bandBudget_ -= std::min(bandBudget_, static_cast<size_t>(rows) * static_cast<size_t>(w));
    if (SDL_SetRenderTarget(r_, scratch_) != 0) {
        targets_ = false;
        return false;
    }
    const SDL_Rect band{0, p.band, w, rows};
    pixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(rows));
    const bool read = SDL_RenderReadPixels(r_, &band, SDL_PIXELFORMAT_ARGB8888, pixels_.data(), w * 4) == 0;
    SDL_SetRenderTarget(r_, nullptr);
    applyClip();
    if (!read) return false;
    findParts(w, p.band, rows, p);
    // The target holds colours already multiplied by their coverage: over black, that is the
    // finished picture.
    if (p.opaque) {
        opaquePixels_.assign(pixels_.begin(), pixels_.end());
        for (uint32_t& px : opaquePixels_) px |= 0xFF000000u;
        SDL_UpdateTexture(p.opaque, &band, opaquePixels_.data(), w * 4);
    }
    unpremultiply(pixels_.data(), pixels_.size());
    SDL_UpdateTexture(p.tex, &band, pixels_.data(), w * 4);
    p.band += rows;
    if (p.band >= p.h) {
        p.band = -1;
        p.ready = true;
        builder_ = nullptr;
        ++stats_.cacheBuilds;
    }
    return true;
}

int SdlRenderer::drawObject(const DisplayObject& o, const Affine& parent, float parentAlpha) {
    if (!o.visible()) return 0;
    float alpha = parentAlpha * o.opacity();
    if (alpha <= 0.001f) {
        // Not shown yet: a screen fading in decodes its pictures on workers until it is.
        if (!capturing_) prefetchImages(o);
        return 0;
    }
    Affine m = parent * o.localTransform();
    switch (o.kind()) {
    case ObjectKind::Group: {
        const auto& g = static_cast<const Group&>(o);
        if (!targets_ || building_) return drawChildren(g, m, alpha);
        GroupPicture& p = pictures_[&g];
        p.seen = true;
        // Faded, a group is drawn object by object still: a picture would hide the overlaps
        // that each object's own fading lets show through. So one is made only while the
        // group is shown whole.
        if (pictureStale(g, m, p)) {
            dropPicture(p);
            p.stableFrames = 0;
        } else if (!capturing_ && !p.ready && alpha >= kOpaque) {
            // One picture is made at a time: it owns the target until its last band is read.
            if (p.band < 0 && p.leaves >= kMinPictureObjects && ++p.stableFrames >= kStableFrames && !builder_ &&
                !liveKidCovered(g, p) && !startPicture(g, m, p)) {
                dropPicture(p);
                p.stableFrames = -1000000;  // not tried again until it changes
            }
            if (p.band >= 0 && bandBudget_ > 0 && !buildBand(p)) dropPicture(p);
        }
        if (p.ready && alpha >= kOpaque) {
            drawPicture(p, alpha);
            ++stats_.cachedGroups;
            return p.leaves + drawChildren(g, m, alpha, Kids::Live, &p);
        }
        p.leaves = drawChildren(g, m, alpha);
        return p.leaves;
    }
    case ObjectKind::Rect:
    case ObjectKind::RoundedRect: {
        const auto& r = static_cast<const Rect&>(o);
        float w = r.width(), h = r.height();
        float radius = o.kind() == ObjectKind::RoundedRect ? static_cast<const RoundedRect&>(o).cornerRadius() : 0;
        if (radius <= 0.01f && r.strokeWidth() <= 0) {
            if (!clearWith(m, w, h, r.fill(), alpha)) {
                fillBox(m, w, h, r.fill(), alpha);
                blank_ = false;
            }
            return 1;
        }
        roundedOutline(outline_, w, h, radius);
        fillPolygon(outline_, m, r.fill(), alpha);
        if (r.strokeWidth() > 0) strokePolygon(outline_, m, r.stroke(), r.strokeWidth(), alpha);
        blank_ = false;
        return 1;
    }
    case ObjectKind::Line: {
        const auto& l = static_cast<const Line&>(o);
        const auto& pts = l.points();
        for (size_t i = 1; i < pts.size(); ++i) drawSegment(pts[i - 1], pts[i], m, l.color(), l.lineWidth(), alpha);
        blank_ = false;
        return 1;
    }
    case ObjectKind::Text: {
        const auto& t = static_cast<const Text&>(o);
        Tex* tex = memoTexture(t);
        if (!tex) return 0;
        float tw = static_cast<float>(tex->w) / tex->scale, th = static_cast<float>(tex->h) / tex->scale;
        float boxW = t.width();
        float dx = 0;
        if (t.style().wrapWidth > 0) {
            if (t.style().align == TextAlign::Center) dx = (boxW - tw) / 2;
            if (t.style().align == TextAlign::Right) dx = boxW - tw;
        }
        Affine shift{1, 0, 0, 1, dx, 0};
        drawQuadTexture(*tex, m * shift, tw, th, 0, 1, t.color(), alpha);
        blank_ = false;
        return 1;
    }
    case ObjectKind::Image: {
        const auto& im = static_cast<const Image&>(o);
        Tex* tex = memoTexture(im);
        if (!tex) return 0;
        float n = static_cast<float>(im.frameCount());
        float u0 = static_cast<float>(im.frame() - 1) / n, u1 = static_cast<float>(im.frame()) / n;
        if (im.capInset() > 0)
            drawNineSlice(*tex, m, im.width(), im.height(), u0, u1, im.capInset(), alpha);
        else
            drawQuadTexture(*tex, m, im.width(), im.height(), u0, u1, Color{1, 1, 1, 1}, alpha);
        blank_ = false;
        return 1;
    }
    case ObjectKind::Pixels: {
        const auto& px = static_cast<const PixelImage&>(o);
        SDL_Texture* tex = pixelTexture(px);
        if (!tex) return 0;
        const Uint8 a = toSdl(Color{}, alpha).a;
        if (upright(m)) {
            // A video: copied, and without blending while it is opaque (it has no alpha of
            // its own), which a software renderer does many times faster than blending.
            SDL_SetTextureBlendMode(tex, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(tex, a);
            const auto& f = *px.frame();
            snappedCopy(tex, SDL_Rect{0, 0, f.width, f.height}, m.tx, m.ty, px.width() * m.a, px.height() * m.d);
        } else {
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(tex, 255);
            drawQuadTexture(Tex{tex, px.frame()->width, px.frame()->height, 1, frame_}, m, px.width(), px.height(), 0,
                            1, Color{1, 1, 1, 1}, alpha);
        }
        blank_ = false;
        return 1;
    }
    }
    return 0;
}

void SdlRenderer::drawTree(Display& display) {
    ++stats_.treeDraws;
    bandBudget_ = kBandPixels;
    stats_.cachedGroups = 0;
    for (auto& [g, p] : pictures_) p.seen = false;
    // Pixels per unit as drawn now (a resized window changes it): pictures are made for it.
    fitToOutput();
    SDL_RenderGetScale(r_, &scaleX_, &scaleY_);
    findWindowPixels();
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderClear(r_);
    clips_.clear();
    blank_ = true;
    drawObject(display.stage(), Affine{}, 1.0f);
    // Groups not drawn this time (removed, hidden, or inside a picture) lose theirs.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        dropPicture(it->second);
        it = pictures_.erase(it);
    }
}

void SdlRenderer::evict() {
    // Texts not drawn for ten seconds of drawn frames (a changing readout leaves many behind).
    bool gone = false;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > 600) {
            if (it->second.tex) destroyTexture(it->second.tex);
            it = texts_.erase(it);
            gone = true;
        } else {
            ++it;
        }
    }
    // Scaled copies not drawn for as long.
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (frame_ - it->second.lastUsed > 600) {
            scaledPixels_ -= std::min(scaledPixels_, it->second.px.size());
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    // The memo may name evicted textures, and objects that are gone.
    if (gone || memo_.size() > 4096) memo_.clear();
}

void SdlRenderer::draw(Display& display) {
    if (!invalid_ && &display == last_ && display.changeNumber() == drawnChange_ && !display.animating()) {
        ++stats_.skipped;
        return;
    }
    ++frame_;
    last_ = &display;
    drawnChange_ = display.changeNumber();
    invalid_ = false;
    drawTree(display);
    SDL_RenderPresent(r_);
    ++stats_.presented;
    dropUnusedPixelTextures();
    if (frame_ % 300 == 0) evict();
}

ServiceResult SdlRenderer::readPixels(SDL_Surface** out) {
    *out = nullptr;
    if (last_) {
        // The presented buffer is gone: draw the same frame again, the same way (no new
        // pictures, so that the capture holds the very pixels shown).
        capturing_ = true;
        drawTree(*last_);
        capturing_ = false;
    }
    int w = pixelWidth(), h = pixelHeight();
    if (w <= 0 || h <= 0) return ServiceResult::failure("the screen has no size");
    // SDL reads the viewport at its own rounding of the scaled size, so the buffer it writes
    // into is the whole output (which holds the viewport); the letterboxed picture is then
    // cut out of its top-left corner.
    SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!full) return ServiceResult::failure(std::string("no memory for the capture: ") + SDL_GetError());
    if (SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ARGB8888, full->pixels, full->pitch) != 0) {
        std::string why = SDL_GetError();
        SDL_FreeSurface(full);
        return ServiceResult::failure("the screen could not be read: " + why);
    }
    SDL_Rect vp;
    SDL_RenderGetViewport(r_, &vp);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(r_, &sx, &sy);
    int pw = std::clamp(static_cast<int>(std::lround(vp.w * sx)), 1, w);
    int ph = std::clamp(static_cast<int>(std::lround(vp.h * sy)), 1, h);
    // A pixel short is the rounding of a scale that fills the screen, not a letterbox.
    if (w - pw <= 1) pw = w;
    if (h - ph <= 1) ph = h;
    if (pw == w && ph == h) {
        *out = full;
        return ServiceResult::success();
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        SDL_FreeSurface(full);
        return ServiceResult::failure(std::string("no memory for the capture: ") + SDL_GetError());
    }
    SDL_SetSurfaceBlendMode(full, SDL_BLENDMODE_NONE);
    SDL_Rect src{0, 0, pw, ph};
    int rc = SDL_BlitSurface(full, &src, s, nullptr);
    SDL_FreeSurface(full);
    if (rc != 0) {
        SDL_FreeSurface(s);
        return ServiceResult::failure(std::string("the screen could not be read: ") + SDL_GetError());
    }
    *out = s;
    return ServiceResult::success();
}

namespace {
ServiceResult finishFile(int rc, AtomicFile& file) {
    if (rc != 0) return ServiceResult::failure("could not write " + file.target() + ": " + IMG_GetError());
    std::string why;
    if (!file.commit(&why)) return ServiceResult::failure(why);
    return ServiceResult::success();
}
}  // namespace

ServiceResult SdlRenderer::savePng(const std::string& path) {
    SDL_Surface* s = nullptr;
    ServiceResult r = readPixels(&s);
    if (!r) return r;
    AtomicFile file(path);
    int rc = IMG_SavePNG(s, file.tempPath().c_str());
    SDL_FreeSurface(s);
    return finishFile(rc, file);
}

ServiceResult SdlRenderer::saveJpeg(const std::string& path, int quality) {
    SDL_Surface* s = nullptr;
    ServiceResult r = readPixels(&s);
    if (!r) return r;
    AtomicFile file(path);
    int rc = IMG_SaveJPG(s, file.tempPath().c_str(), quality);
    SDL_FreeSurface(s);
    return finishFile(rc, file);
}

// ---- pictures made by code, and capture for recordings ----

namespace {
// PixelFrame's byte order (blue, green, red, unused) as an SDL format.
constexpr Uint32 kPixelFrameFormat =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_BGRX8888;
}  // namespace

SDL_Texture* SdlRenderer::pixelTexture(const PixelImage& image) {
    const std::shared_ptr<const PixelFrame>& f = image.frame();
    if (!f || f->empty()) return nullptr;
    PixelTex& t = pixelTextures_[&image];
    t.lastUsed = frame_;
    if (t.tex && (t.w != f->width || t.h != f->height)) {
        SDL_DestroyTexture(t.tex);
        t.tex = nullptr;
    }
    if (!t.tex) {
        t.tex = SDL_CreateTexture(r_, kPixelFrameFormat, SDL_TEXTUREACCESS_STREAMING, f->width, f->height);
        if (!t.tex) {
            warnOnce(std::string("a video picture could not be made: ") + SDL_GetError());
            return nullptr;
        }
        // The picture has no alpha of its own; blending lets its object's opacity through.
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        t.w = f->width;
        t.h = f->height;
        t.serial = 0;
    }
    if (t.serial != image.serial()) {
        SDL_UpdateTexture(t.tex, nullptr, f->bytes.data(), static_cast<int>(f->stride));
        t.serial = image.serial();
    }
    return t.tex;
}

void SdlRenderer::dropUnusedPixelTextures() {
    for (auto it = pixelTextures_.begin(); it != pixelTextures_.end();) {
        if (it->second.lastUsed != frame_) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            it = pixelTextures_.erase(it);
        } else {
            ++it;
        }
    }
}

ServiceResult SdlRenderer::capture(Display& display, PixelFrame& frame) {
    ++frame_;
    last_ = &display;
    drawTree(display);
    dropUnusedPixelTextures();
    int w = pixelWidth(), h = pixelHeight();
    if (w <= 0 || h <= 0) return ServiceResult::failure("the screen has no size");
    SDL_Rect vp;
    SDL_RenderGetViewport(r_, &vp);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(r_, &sx, &sy);
    const int pw = std::clamp(static_cast<int>(std::lround(vp.w * sx)), 1, w);
    const int ph = std::clamp(static_cast<int>(std::lround(vp.h * sy)), 1, h);
    // SDL reads the viewport at its own rounding of the scaled size, so the whole output is
    // read and the picture is its top-left corner (as for screenshots).
    if (frame.width != w || frame.height != h) frame.resize(w, h);
    if (SDL_RenderReadPixels(r_, nullptr, kPixelFrameFormat, frame.bytes.data(), static_cast<int>(frame.stride)) != 0)
        return ServiceResult::failure(std::string("the screen could not be read: ") + SDL_GetError());
    frame.width = pw;
    frame.height = ph;
    if (frame_ % 300 == 0) evict();
    return ServiceResult::success();
}

}  // namespace hm
