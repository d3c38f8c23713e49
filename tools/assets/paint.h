#pragma once
// A small software painter for the generated pictures. Drawing is in units of the picture's
// base size; a canvas of scale 2 paints the "@2x" variant at double resolution (painted at that
// resolution, not upscaled). Shapes are signed-distance functions, anti-aliased over one pixel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hm::gen {

struct Col {
    double r = 0, g = 0, b = 0, a = 1;
};

inline double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline double smoothstep(double e0, double e1, double x) {
    double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline Col mix(Col a, Col b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Col mul(Col c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Col withAlpha(Col c, double a) { return {c.r, c.g, c.b, a}; }
inline Col rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
// Adds light (screen-like) towards white by amount.
inline Col lighten(Col c, double k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

// Signed distances (negative inside).
inline double sdBox(double x, double y, double cx, double cy, double hw, double hh, double r = 0) {
    double qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0) - r;
}
inline double sdCircle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }
inline double sdSegment(double x, double y, double ax, double ay, double bx, double by, double r) {
    double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    double h = clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    return std::hypot(px - dx * h, py - dy * h) - r;
}
inline double sdEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    double nx = (x - cx) / rx, ny = (y - cy) / ry;
    double k = std::hypot(nx, ny);
    return (k - 1.0) * std::min(rx, ry);
}
struct Pt {
    double x, y;
};
double sdPolygon(double x, double y, const std::vector<Pt>& poly);

// Smooth value noise in [0, 1] and a few octaves of it.
double noise2(double x, double y, uint32_t seed);
double fbm(double x, double y, uint32_t seed, int octaves = 4);

class Canvas {
public:
    Canvas(double widthUnits, double heightUnits, int scale);
    double W, H;
    int pw, ph, scale;

    // Coverage of a shape from its signed distance, anti-aliased over one pixel.
    double cover(double sd) const { return clamp01(0.5 - sd * scale); }
    double px() const { return 1.0 / scale; }  // one pixel, in units

    // Composites f(x, y) (straight colour, a = opacity) over every pixel of the box.
    void paint(const std::function<Col(double, double)>& f, double x0, double y0, double x1, double y1);
    void paint(const std::function<Col(double, double)>& f) { paint(f, 0, 0, W, H); }
    // Fills a shape given by its distance function with a colour function.
    void fill(const std::function<double(double, double)>& sd, const std::function<Col(double, double)>& col,
              double x0, double y0, double x1, double y1);
    void fill(const std::function<double(double, double)>& sd, Col c, double x0, double y0, double x1, double y1) {
        fill(sd, [c](double, double) { return c; }, x0, y0, x1, y1);
    }

    // Text centred on (cx, cy), shrunk to fit maxWidth when given. Colour may vary per pixel.
    void text(const std::string& font, double size, const std::string& utf8, double cx, double cy,
              const std::function<Col(double, double)>& col, double maxWidth = 0);
    void text(const std::string& font, double size, const std::string& utf8, double cx, double cy, Col c,
              double maxWidth = 0) {
        text(font, size, utf8, cx, cy, [c](double, double) { return c; }, maxWidth);
    }
    // Text with its left edge at x0.
    void textLeft(const std::string& font, double size, const std::string& utf8, double x0, double cy, Col c,
                  double maxWidth = 0);

    // Copies another canvas of the same scale into this one at (x, y) units.
    void blit(const Canvas& src, double x, double y);

    bool savePng(const std::string& path, bool opaque, std::string& error) const;
    bool saveJpg(const std::string& path, int quality, std::string& error) const;

    const std::vector<float>& pixels() const { return px_; }  // premultiplied RGBA

private:
    void textAt(const std::string& font, double size, const std::string& utf8, double cx, double cy, bool centred,
                const std::function<Col(double, double)>& col, double maxWidth);
    std::vector<float> px_;
};

// Lazily opens SDL_ttf; safe to call from any thread.
bool initFonts(std::string& error);

}  // namespace hm::gen
