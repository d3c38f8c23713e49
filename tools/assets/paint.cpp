/*
 * Computes noise and polygon distances, and paints into a float canvas that holds premultiplied
 * RGBA. Shapes go through fill, which turns distance into opacity, and then paint; both kinds of
 * text end in textAt; saving converts the floats to an 8-bit SDL surface and writes it by way of a
 * temporary file. initFonts must succeed before any text appears. The font state is shared by all
 * threads behind one mutex, whereas a canvas has no lock of its own and belongs to one thread
 * while it is being drawn on.
 */
#include "paint.h"

#include "core/atomic_file.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace hm::gen {

// Takes the distance to the nearest edge and gets the sign from an even-odd crossing count. j
// trails i, so the first pass handles the closing edge from the last point to the first. An empty
// polygon skips the loop and counts as far outside.
double sdPolygon(double x, double y, const std::vector<Pt>& v) {
    double d = 1e30;
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        double ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        double wx = x - v[i].x, wy = y - v[i].y;
        double h = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        d = std::min(d, std::hypot(wx - ex * h, wy - ey * h));
        // Counts edges crossed by a ray going right. Comparing both ends with the same strict test
        // counts a shared vertex once and rejects horizontal edges before the division. In a
        // square from (0,0) to (4,4), the point (1,2) crosses only the side at x = 4, so it is
        // inside, and the result is -1.
        if (((v[i].y > y) != (v[j].y > y)) && (x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x))
            inside = !inside;
    }
    return inside ? -d : d;
}

namespace {
// Unsigned arithmetic wraps, so negative lattice coordinates are fine. The value depends on
// nothing but the arguments, which keeps the noise the same in every run and thread.
inline uint32_t hash3(int32_t x, int32_t y, uint32_t s) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ s * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}
// Keeps 24 bits and divides by their largest value, so both 0 and 1 can occur.
inline double lat(int32_t x, int32_t y, uint32_t s) { return (hash3(x, y, s) & 0xffffff) / 16777215.0; }
}  // namespace

double noise2(double x, double y, uint32_t seed) {
    // floor, not a plain cast, keeps cells continuous below zero: x = -0.25 lies in cell -1 with
    // tx = 0.75. The smoothing then makes that 0.84375; its slope is zero at the cell borders, so
    // no creases show there.
    double fx = std::floor(x), fy = std::floor(y);
    auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    double a = lat(ix, iy, seed), b = lat(ix + 1, iy, seed), c = lat(ix, iy + 1, seed), d = lat(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Dividing by the summed amplitudes (0.9375 for four octaves) keeps the result in [0, 1]. octaves
// must be at least 1, or this is 0 / 0. The offsets and the factor 2.03 stop the lattices of
// successive octaves from lining up.
double fbm(double x, double y, uint32_t seed, int octaves) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise2(x, y, seed + o * 101u);
        norm += amp;
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 5.7;
        amp *= 0.5;
    }
    return sum / norm;
}

// Members are initialised in the order the class declares them: pw and ph must use s because scale
// is not set yet, and px_ comes last so that it can use both. All zeros means fully transparent.
Canvas::Canvas(double widthUnits, double heightUnits, int s)
    : W(widthUnits), H(heightUnits), pw(static_cast<int>(std::lround(widthUnits * s))),
      ph(static_cast<int>(std::lround(heightUnits * s))), scale(s), px_(static_cast<std::size_t>(pw) * ph * 4, 0.0f) {}

void Canvas::paint(const std::function<Col(double, double)>& f, double x0, double y0, double x1, double y1) {
    // The box is rounded outwards and clipped to the canvas. At scale 2, x from 1.3 to 2.6 covers
    // pixels 2 to 5, and pixel 2 is sampled at its centre, 1.25.
    int i0 = std::max(0, static_cast<int>(std::floor(x0 * scale))), i1 = std::min(pw, static_cast<int>(std::ceil(x1 * scale)));
    int j0 = std::max(0, static_cast<int>(std::floor(y0 * scale))), j1 = std::min(ph, static_cast<int>(std::ceil(y1 * scale)));
    for (int j = j0; j < j1; ++j) {
        double y = (j + 0.5) / scale;
        float* row = &px_[(static_cast<std::size_t>(j) * pw) * 4];
        for (int i = i0; i < i1; ++i) {
            Col c = f((i + 0.5) / scale, y);
            double a = clamp01(c.a);
            if (a <= 0) continue;
            float* p = row + i * 4;
            // Source-over on premultiplied values: half-opaque red on an empty pixel stores red
            // 0.5 and alpha 0.5; a second coat makes both 0.75.
            double k = 1 - a;
            p[0] = static_cast<float>(clamp01(c.r) * a + p[0] * k);
            p[1] = static_cast<float>(clamp01(c.g) * a + p[1] * k);
            p[2] = static_cast<float>(clamp01(c.b) * a + p[2] * k);
            p[3] = static_cast<float>(a + p[3] * k);
        }
    }
}

// The colour function runs only where the shape has coverage. Coverage reaches half a pixel past
// the edge, so a box drawn tight to the shape would cut off its soft rim. At scale 2, a distance
// of 0.1 still gives 0.3.
void Canvas::fill(const std::function<double(double, double)>& sd, const std::function<Col(double, double)>& col,
                  double x0, double y0, double x1, double y1) {
    paint(
        [&](double x, double y) {
            double cv = cover(sd(x, y));
            if (cv <= 0) return Col{0, 0, 0, 0};
            Col c = col(x, y);
            c.a *= cv;
            return c;
        },
        x0, y0, x1, y1);
}

namespace {
std::mutex& ttfLock() {
    static std::mutex m;
    return m;
}
// Read and written only with ttfLock held, as is the font cache.
bool ttfReady = false;
std::map<std::pair<std::string, int>, TTF_Font*>& fontCache() {
    static std::map<std::pair<std::string, int>, TTF_Font*> c;
    return c;
}
// The caller must hold ttfLock. A font is opened for one pixel size, so the size is part of the
// key. A failed open is stored as null and not tried again. The cache keeps the fonts open, so
// callers must not close them.
TTF_Font* fontFor(const std::string& path, int px) {
    auto& c = fontCache();
    auto it = c.find({path, px});
    if (it != c.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    c[{path, px}] = f;
    return f;
}
}  // namespace

bool initFonts(std::string& error) {
    std::lock_guard<std::mutex> l(ttfLock());
    // After a success further calls do nothing; after a failure the flag stays false, so a later
    // call tries again.
    if (!ttfReady) {
        if (TTF_Init() != 0) {
            error = std::string("SDL_ttf: ") + TTF_GetError();
            return false;
        }
        ttfReady = true;
    }
    return true;
}

void Canvas::text(const std::string& font, double size, const std::string& utf8, double cx, double cy,
                  const std::function<Col(double, double)>& col, double maxWidth) {
    textAt(font, size, utf8, cx, cy, true, col, maxWidth);
}

void Canvas::textLeft(const std::string& font, double size, const std::string& utf8, double x0, double cy, Col c,
                      double maxWidth) {
    textAt(font, size, utf8, x0, cy, false, [c](double, double) { return c; }, maxWidth);
}

// Renders the text in white and keeps only its alpha as a mask, so that col can colour each pixel.
// The lock covers the SDL_ttf work and the copy into mask; compositing happens after it is
// released, so threads can do that part in parallel.
void Canvas::textAt(const std::string& font, double size, const std::string& utf8, double ax, double cy, bool centred,
                    const std::function<Col(double, double)>& col, double maxWidth) {
    std::vector<uint8_t> mask;
    int mw = 0, mh = 0;
    {
        std::lock_guard<std::mutex> l(ttfLock());
        if (!ttfReady) return;
        int pxSize = std::max(4, static_cast<int>(std::lround(size * scale)));
        TTF_Font* f = fontFor(font, pxSize);
        if (!f) return;
        if (maxWidth > 0) {
            int tw = 0, th = 0;
            TTF_SizeUTF8(f, utf8.c_str(), &tw, &th);
            if (tw > maxWidth * scale) {
                // Shrinks in proportion and rounds down. With 40 px text 300 px wide and maxWidth
                // 100 at scale 2, the new size is 40 * 200 / 300, so 26. The floor of 4 takes
                // precedence over the width limit.
                pxSize = std::max(4, static_cast<int>(pxSize * maxWidth * scale / tw));
                f = fontFor(font, pxSize);
                if (!f) return;
            }
        }
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return;
        // RGBA32 fixes the byte order whatever the machine's endianness, so alpha is byte 3 below.
        // Rows must be stepped by pitch, which may exceed the width in bytes.
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!conv) return;
        mw = conv->w;
        mh = conv->h;
        mask.resize(static_cast<std::size_t>(mw) * mh);
        for (int j = 0; j < mh; ++j) {
            const auto* row = static_cast<const uint8_t*>(conv->pixels) + j * conv->pitch;
            for (int i = 0; i < mw; ++i) mask[static_cast<std::size_t>(j) * mw + i] = row[i * 4 + 3];
        }
        SDL_FreeSurface(conv);
    }
    // Whole-pixel placement copies the mask without resampling, which keeps glyphs sharp.
    int ox = static_cast<int>(std::lround(centred ? ax * scale - mw / 2.0 : ax * scale));
    int oy = static_cast<int>(std::lround(cy * scale - mh / 2.0));
    for (int j = 0; j < mh; ++j) {
        int y = oy + j;
        if (y < 0 || y >= ph) continue;
        for (int i = 0; i < mw; ++i) {
            int x = ox + i;
            if (x < 0 || x >= pw) continue;
            double m = mask[static_cast<std::size_t>(j) * mw + i] / 255.0;
            if (m <= 0) continue;
            Col c = col((x + 0.5) / scale, (y + 0.5) / scale);
            double a = clamp01(c.a * m);
            float* p = &px_[(static_cast<std::size_t>(y) * pw + x) * 4];
            p[0] = static_cast<float>(c.r * a + p[0] * (1 - a));
            p[1] = static_cast<float>(c.g * a + p[1] * (1 - a));
            p[2] = static_cast<float>(c.b * a + p[2] * (1 - a));
            p[3] = static_cast<float>(a + p[3] * (1 - a));
        }
    }
}

// Works pixel for pixel, hence the need for equal scales; whatever falls outside is cut off. The
// source is already premultiplied, so its colour is added without multiplying by alpha again.
void Canvas::blit(const Canvas& src, double x, double y) {
    int ox = static_cast<int>(std::lround(x * scale)), oy = static_cast<int>(std::lround(y * scale));
    for (int j = 0; j < src.ph; ++j) {
        int ty = oy + j;
        if (ty < 0 || ty >= ph) continue;
        for (int i = 0; i < src.pw; ++i) {
            int tx = ox + i;
            if (tx < 0 || tx >= pw) continue;
            const float* s = &src.px_[(static_cast<std::size_t>(j) * src.pw + i) * 4];
            float* d = &px_[(static_cast<std::size_t>(ty) * pw + tx) * 4];
            float k = 1 - s[3];
            for (int c = 0; c < 4; ++c) d[c] = s[c] + d[c] * k;
        }
    }
}

namespace {
// Returns a surface the caller must free, or null if SDL cannot create one.
SDL_Surface* toSurface(const std::vector<float>& px, int w, int h, bool opaque) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, opaque ? 24 : 32,
                                                    opaque ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int j = 0; j < h; ++j) {
        auto* row = static_cast<uint8_t*>(s->pixels) + j * s->pitch;
        for (int i = 0; i < w; ++i) {
            const float* p = &px[(static_cast<std::size_t>(j) * w + i) * 4];
            double a = p[3];
            auto q = [](double v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0)); };
            if (opaque) {
                // Composite over black: opaque pictures are full-bleed anyway.
                row[i * 3 + 0] = q(p[0]);
                row[i * 3 + 1] = q(p[1]);
                row[i * 3 + 2] = q(p[2]);
            } else {
                // PNG stores straight colour, so the premultiplication is undone: red 0.25 at
                // alpha 0.5 becomes 0.5 and is stored as 128. Nearly transparent pixels become
                // black instead of dividing by zero.
                double inv = a > 1e-6 ? 1.0 / a : 0.0;
                row[i * 4 + 0] = q(p[0] * inv);
                row[i * 4 + 1] = q(p[1] * inv);
                row[i * 4 + 2] = q(p[2] * inv);
                row[i * 4 + 3] = q(a);
            }
        }
    }
    return s;
}
}  // namespace

bool Canvas::savePng(const std::string& path, bool opaque, std::string& error) const {
    SDL_Surface* s = toSurface(px_, pw, ph, opaque);
    if (!s) {
        error = std::string("surface: ") + SDL_GetError();
        return false;
    }
    // The encoder writes to the temporary path, and commit is called only after it succeeds, so a
    // failed encode is never committed.
    hm::AtomicFile out(path);
    const std::string& tmp = out.tempPath();
    bool ok = IMG_SavePNG(s, tmp.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) error = std::string("IMG_SavePNG ") + path + ": " + IMG_GetError();
    if (ok && !out.commit(&error)) ok = false;
    return ok;
}

bool Canvas::saveJpg(const std::string& path, int quality, std::string& error) const {
    // JPEG has no alpha channel, so the surface is always the opaque kind.
    SDL_Surface* s = toSurface(px_, pw, ph, true);
    if (!s) {
        error = std::string("surface: ") + SDL_GetError();
        return false;
    }
    hm::AtomicFile out(path);
    const std::string& tmp = out.tempPath();
    bool ok = IMG_SaveJPG(s, tmp.c_str(), quality) == 0;
    SDL_FreeSurface(s);
    if (!ok) error = std::string("IMG_SaveJPG ") + path + ": " + IMG_GetError();
    if (ok && !out.commit(&error)) ok = false;
    return ok;
}

}  // namespace hm::gen
