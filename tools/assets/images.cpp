// The pictures. Each is painted at its base size in units and again at double resolution for
// the "@2x" variant (the JPEG splash has one size only).
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "core/atomic_file.h"
#include "jobs.h"
#include "paint.h"

namespace hm::gen {

namespace {

using Draw = std::function<void(Canvas&, const Settings&)>;

const Col kGold{0.96, 0.721, 0.0};

std::string at2x(const std::string& rel) {
    auto dot = rel.rfind('.');
    return rel.substr(0, dot) + "@2x" + rel.substr(dot);
}

// ---------------------------------------------------------------- bars

enum class Material { Silver, Gold, Wood };

// Three stops of one brightness scale: barTone mixes dark to base for shades below 1 and base to
// light above.
struct Palette {
    Col dark, base, light;
};
Palette paletteOf(Material m) {
    switch (m) {
        case Material::Silver: return {rgb(0.38, 0.41, 0.46), rgb(0.74, 0.77, 0.81), rgb(0.97, 0.98, 1.0)};
        case Material::Gold: return {rgb(0.40, 0.25, 0.05), rgb(0.84, 0.63, 0.24), rgb(1.0, 0.92, 0.62)};
        case Material::Wood: return {rgb(0.17, 0.06, 0.035), rgb(0.46, 0.19, 0.10), rgb(0.80, 0.50, 0.33)};
    }
    return {};
}

// The face of one bar at (u, v) in [0, 1] across its width and along its length; w and h are
// its size in units, which sets the scale of the grain.
// The tone of a bar at (u, v) without its grain: the sheen across, the light along, and gold's
// warmer tint.
Col barTone(Material m, double u, double v) {
    const Palette p = paletteOf(m);
    const bool wood = m == Material::Wood;
    // Across the bar: a broad sheen left of centre, falling off to the right.
    double sheen = std::exp(-std::pow((u - 0.33) / (wood ? 0.22 : 0.16), 2.0));
    // On metal the sheen's middle, u = 0.33, gets 0.62 + 0.134 + 0.35, about 1.10 and so brighter
    // than the base colour. The right edge gets only 0.62.
    double shade = 0.62 + 0.20 * (1 - u) + (wood ? 0.22 : 0.35) * sheen;
    // Along the bar: a little lighter towards the top end.
    shade *= 1.04 - 0.10 * v;
    // Both branches give exactly the base colour at a shade of 1, so no seam shows where they
    // meet. A shade of 0.62 lands (0.62 - 0.35) / 0.65, about 0.42 of the way from dark to base.
    Col c = shade < 1 ? mix(p.dark, p.base, clamp01((shade - 0.35) / 0.65)) : mix(p.base, p.light, clamp01(shade - 1));
    // Mixed in by half, the tint comes to 1.015 times the red, 0.985 times the green and 0.925
    // times the blue.
    if (m == Material::Gold) c = mix(c, rgb(c.r * 1.03, c.g * 0.97, c.b * 0.85), 0.5);
    return c;
}

// Lays the grain and the bevel over barTone. Grain is computed from u * w and v * h, that is in
// units, so its fineness does not stretch with the bar. The offsets added to the seed give each
// layer a pattern of its own, and the same seed paints the same bar again.
Col barFace(Material m, double u, double v, double w, double h, uint32_t seed) {
    const bool wood = m == Material::Wood;
    Col c = barTone(m, u, v);
    if (wood) {
        // Rosewood grain: long wavy dark lines and fine pores.
        double warp = 7.0 * fbm(u * w * 0.06, v * h * 0.012, seed);
        double t = u * w * 0.75 + warp;
        // Before the warp bends them, the lines repeat every 2 pi / (1.6 * 0.75), about 5.2 units,
        // or roughly nine to a bar 48 wide. The cube narrows each peak to a line.
        double line = std::pow(0.5 + 0.5 * std::sin(t * 1.6), 3.0);
        // The factor along v is far smaller than the one across u, which draws the noise out into
        // streaks along the bar.
        double figure = fbm(u * w * 0.08, v * h * 0.004, seed + 5);  // broad darker streaks
        double fine = fbm(u * w * 1.4, v * h * 0.05, seed + 7);
        // Taking 0.5 from the noise lets it lighten as well as darken, while the lines can only
        // darken, by 17 % at most.
        c = mul(c, 1.0 - 0.17 * line - 0.25 * (figure - 0.5) - 0.10 * (fine - 0.5));
        double pore = noise2(u * w * 3.0, v * h * 0.6, seed + 3);
        if (pore > 0.86) c = mul(c, 0.85);
    } else {
        // Brushed metal: fine streaks running the length of the bar.
        double streak = fbm(u * w * 2.2, v * h * 0.02, seed, 3) - 0.5;
        // Centred on zero like the streaks, so the brushing leaves the average tone of the bar
        // alone.
        double micro = noise2(u * w * 6.0, v * h * 0.5, seed + 9) - 0.5;
        c = mul(c, 1.0 + 0.16 * streak + 0.05 * micro);
    }
    // Bevelled edges: light from the top left.
    double e = 3.4 / w, ev = 3.4 / h;
    if (u < e) c = lighten(c, 0.55 * (1 - u / e));
    // Brightness climbs from 0.35 at the very edge to 1 where the bevel ends, so the face
    // continues without a step.
    if (u > 1 - e) c = mul(c, 0.35 + 0.65 * (1 - u) / e);
    if (v < ev) c = lighten(c, 0.45 * (1 - v / ev));
    if (v > 1 - ev) c = mul(c, 0.3 + 0.7 * (1 - v) / ev);
    // A dark hairline round the bar separates it from its neighbours.
    double edgeU = std::min(u, 1 - u) * w, edgeV = std::min(v, 1 - v) * h;
    if (std::min(edgeU, edgeV) < 0.6) c = mul(c, 0.45);
    return c;
}

void drawBar(Canvas& c, Material m) {
    const double w = c.W, h = c.H;
    const double r = 3.0;
    c.fill([&](double x, double y) { return sdBox(x, y, w / 2, h / 2, w / 2, h / 2, r); },
           [&](double x, double y) { return barFace(m, x / w, y / h, w, h, 11); }, 0, 0, w, h);
    // The cord holes at the vibration nodes, 22.4 % from each end.
    for (double nv : {0.224, 0.776}) {
        // On the 48 x 280 bar this makes holes of radius 3.6 at y = 62.7 and 217.3.
        double cx = w / 2, cy = h * nv, hr = w * 0.075;
        // The rim goes first, 1.2 units larger than the hole. The dark disc painted after it
        // leaves just that ring showing.
        c.fill([&](double x, double y) { return sdCircle(x, y, cx, cy, hr + 1.2); },
               [&](double x, double y) {
                   double k = ((x - cx) + (y - cy)) / (hr + 1.2);  // rim lit at the bottom right
                   return withAlpha(k > 0 ? lighten(paletteOf(m).base, 0.35 * k) : mul(paletteOf(m).base, 0.6), 0.9);
               },
               cx - hr - 3, cy - hr - 3, cx + hr + 3, cy + hr + 3);
        c.fill([&](double x, double y) { return sdCircle(x, y, cx, cy, hr); }, rgb(0.05, 0.04, 0.04),
               cx - hr - 2, cy - hr - 2, cx + hr + 2, cy + hr + 2);
    }
}

// ---------------------------------------------------------------- mallet

void drawMallet(Canvas& c) {
    const double cx = 18, headY = 20;  // the pivot: 5 % of the 400-unit length
    // Rattan shaft, slightly thicker towards the hand, with its nodes.
    auto shaftHalf = [](double y) { return 3.0 + 0.9 * (y - 30) / 370; };
    c.fill(
        [&](double x, double y) {
            // The width depends on y, but the distance is also asked for beyond the ends, so y is
            // held to the shaft's own stretch. Half the width runs from 3.0 near the head towards
            // 3.9 at the hand.
            double hw = shaftHalf(std::clamp(y, 30.0, 397.0));
            // Using the half width as the corner radius as well makes both ends round.
            return sdBox(x, y, cx, 214, hw, 183, hw);
        },
        [&](double x, double y) {
            double hw = shaftHalf(y);
            double u = (x - cx) / hw;  // -1..1 across
            // The highlight lies left of the middle, at u = -0.35; to the right of the middle the
            // light falls by up to 0.28.
            double light = 0.82 + 0.30 * std::exp(-std::pow((u + 0.35) / 0.45, 2)) - 0.28 * std::max(0.0, u);
            Col base = rgb(0.90, 0.74, 0.48);
            double streak = fbm(x * 3.0, y * 0.05, 41, 3) - 0.5;
            Col col = mul(base, light * (1 + 0.18 * streak));
            for (double node : {120.0, 230.0, 335.0}) {
                // Within 2.2 units of a node the colour darkens, down to 0.72 at the node itself.
                double d = std::fabs(y - node);
                if (d < 2.2) col = mul(col, 0.72 + 0.28 * d / 2.2);
            }
            return col;
        },
        0, 28, 36, 400);
    // Yarn head: a slightly fuzzy ball wound with strands, lit from the top left.
    const double R = 16.5;
    c.fill(
        [&](double x, double y) {
            // The noise is added to the distance, which pushes the outline in and out by a varying
            // amount and so makes it fuzzy.
            double fuzz = (fbm(x * 0.9, y * 0.9, 5, 3) - 0.5) * 1.4;
            return sdCircle(x, y, cx, headY, R) + fuzz;
        },
        [&](double x, double y) {
            double nx = (x - cx) / R, ny = (y - headY) / R;
            // The third part of the normal of a ball. The fuzz can place points a little outside
            // the radius, where the root would be taken of a negative number, hence the floor at
            // 0.
            double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            // Brightest at the upper left: nx = -0.5 and ny = -0.6 give nz of about 0.62 and a sum
            // of 0.25 + 0.36 + 0.39, almost exactly 1.
            double diff = clamp01(-0.5 * nx - 0.6 * ny + 0.62 * nz);
            double strands = 0.5 + 0.5 * std::sin((nx * 0.8 + ny * 1.3) * 26 + 6 * fbm(x * 0.3, y * 0.3, 9));
            // A second winding that leans the other way, so the strands cross; noise in the phase
            // keeps both from running dead straight.
            double strands2 = 0.5 + 0.5 * std::sin((nx * 1.2 - ny * 0.7) * 22 + 5 * fbm(x * 0.3, y * 0.3, 19));
            Col yarn = mix(rgb(0.06, 0.10, 0.30), rgb(0.30, 0.42, 0.85), 0.25 + 0.75 * diff);
            yarn = mul(yarn, 0.82 + 0.12 * strands + 0.10 * strands2);
            // The sixth power keeps this extra light to the spot where diff is near 1; at 0.5 less
            // than 2 % of it is left.
            yarn = lighten(yarn, 0.25 * std::pow(diff, 6));
            return yarn;
        },
        0, 0, 36, 40);
}

// ---------------------------------------------------------------- buttons

struct Face {
    // Top and bottom colours of a raised face; drawFace runs them the other way round when
    // pressed.
    Col top, bottom, rim;
    bool pressed;
    double gloss = 0.3;
};

void drawFace(Canvas& c, const Face& f, double r) {
    const double w = c.W, h = c.H, in = 1.0;
    // The face stays one unit inside the canvas on every side. The same distance serves as the
    // outline and, further down, to find the rim.
    auto sd = [&](double x, double y) { return sdBox(x, y, w / 2, h / 2, w / 2 - in, h / 2 - in, r); };
    c.fill(sd,
           [&](double x, double y) {
               double t = clamp01((y - in) / (h - 2 * in));
               // Turning the gradient over makes the button look pushed in: the darkened bottom
               // colour is then at the upper edge.
               Col col = f.pressed ? mix(mul(f.bottom, 0.9), f.top, t) : mix(f.top, f.bottom, t);
               if (!f.pressed) {
                   // With its edges given in reverse, smoothstep is 1 at the top and falls to 0 at
                   // 55 % of the height, so the gloss covers the upper half.
                   col = lighten(col, f.gloss * smoothstep(0.55, 0.0, t));
               } else {
                   // Falls to about a third after 18 % of the height, roughly 10 units on a button
                   // 56 high.
                   double depth = std::exp(-(y - in) / (h * 0.18));  // shadow under the top edge
                   col = mul(col, 1 - 0.45 * depth);
               }
               double d = sd(x, y);
               // Distances are negative inside, so this picks the outer 1.6 units of the face. It
               // comes last in order to cover the gloss and the shadow.
               if (d > -1.6) {  // rim, lit at the top when raised, at the bottom when pressed
                   double k = f.pressed ? t : 1 - t;
                   col = mix(col, lighten(f.rim, 0.4 * k), 0.85);
               }
               return col;
           },
           0, 0, w, h);
}

// A kind that matches none of the three names gets the blue face. Pressing turns blackLarge light
// and makes blackLargeGreen glow, while the red and blue faces get darker.
Face faceFor(const std::string& kind, bool pressed) {
    if (kind == "blackLarge")
        return pressed ? Face{rgb(0.90, 0.91, 0.93), rgb(0.62, 0.64, 0.68), rgb(0.45, 0.46, 0.5), true}
                       : Face{rgb(0.26, 0.27, 0.30), rgb(0.05, 0.05, 0.06), rgb(0.55, 0.56, 0.6), false};
    if (kind == "redLarge")
        return pressed ? Face{rgb(0.62, 0.07, 0.05), rgb(0.36, 0.02, 0.02), rgb(0.85, 0.3, 0.25), true}
                       : Face{rgb(0.90, 0.20, 0.14), rgb(0.52, 0.04, 0.03), rgb(0.98, 0.5, 0.4), false};
    if (kind == "blackLargeGreen")
        return pressed ? Face{rgb(0.45, 0.98, 0.55), rgb(0.08, 0.55, 0.22), rgb(0.7, 1.0, 0.75), true}
                       : Face{rgb(0.16, 0.26, 0.18), rgb(0.03, 0.07, 0.04), rgb(0.2, 0.85, 0.35), false};
    // blueLarge
    return pressed ? Face{rgb(0.10, 0.32, 0.70), rgb(0.04, 0.14, 0.40), rgb(0.5, 0.7, 1.0), true}
                   : Face{rgb(0.25, 0.58, 0.98), rgb(0.06, 0.24, 0.62), rgb(0.6, 0.8, 1.0), false};
}

// ---------------------------------------------------------------- icons

using Sdf = std::function<double(double, double)>;

double sdPolyline(double x, double y, const std::vector<Pt>& pts, double r) {
    // Joining shapes means taking the smallest distance. With fewer than two points this start
    // value is returned, which is far outside, so nothing is drawn.
    double d = 1e30;
    for (std::size_t i = 1; i < pts.size(); ++i) d = std::min(d, sdSegment(x, y, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, r));
    return d;
}

// Angles are in degrees, and since y grows downwards a rising angle goes clockwise on the screen.
// n steps give n + 1 points: 130 degrees in 28 steps is about 4.6 degrees each.
std::vector<Pt> arc(double cx, double cy, double R, double a0, double a1, int n = 28) {
    std::vector<Pt> p;
    for (int i = 0; i <= n; ++i) {
        double a = (a0 + (a1 - a0) * i / n) * 3.14159265358979 / 180.0;
        p.push_back({cx + R * std::cos(a), cy + R * std::sin(a)});
    }
    return p;
}

// Arrowhead at the end of an arc going from a0 to a1 (degrees, screen coordinates).
std::vector<Pt> arrowHead(double cx, double cy, double R, double a1, double dir, double size) {
    double a = a1 * 3.14159265358979 / 180.0;
    Pt tip{cx + R * std::cos(a), cy + R * std::sin(a)};
    // The derivative of (cos, sin); dir is +1 for travel with rising angle and -1 for travel
    // against it.
    double tx = -std::sin(a) * dir, ty = std::cos(a) * dir;  // tangent
    double nx = std::cos(a), ny = std::sin(a);
    // The point lies a full size ahead of the arc's end, the base a quarter behind it and 0.85 to
    // either side. Size 6.5 gives 6.5 ahead, 1.6 back and 5.5 each way.
    return {{tip.x + tx * size, tip.y + ty * size},
            {tip.x - tx * size * 0.25 + nx * size * 0.85, tip.y - ty * size * 0.25 + ny * size * 0.85},
            {tip.x - tx * size * 0.25 - nx * size * 0.85, tip.y - ty * size * 0.25 - ny * size * 0.85}};
}

// All three shapes are described on a 52-unit square centred on (26, 26), and drawIcon scales them
// to the canvas. Any of them may be an empty function.
struct Glyph {
    Sdf solid;        // the glyph
    Sdf cut;          // details cut back into the face colour (may be empty)
    Sdf over;         // drawn on top of the cut (may be empty)
};

// The point lists are computed once here and held by shared pointers. The returned function
// outlives this call and may be copied, and its copies then share the lists instead of working
// them out for every sample.
Glyph loopGlyph() {
    // Two arrows chasing each other round a circle: repeat.
    auto a1 = std::make_shared<std::vector<Pt>>(arc(26, 26, 13, 200, 330));
    // Each arc covers 130 degrees, which leaves two gaps of 50 degrees for the arrowheads.
    auto a2 = std::make_shared<std::vector<Pt>>(arc(26, 26, 13, 20, 150));
    auto h1 = std::make_shared<std::vector<Pt>>(arrowHead(26, 26, 13, 330, 1, 6.5));
    auto h2 = std::make_shared<std::vector<Pt>>(arrowHead(26, 26, 13, 150, 1, 6.5));
    return {[=](double x, double y) {
                return std::min({sdPolyline(x, y, *a1, 2.4), sdPolyline(x, y, *a2, 2.4), sdPolygon(x, y, *h1),
                                 sdPolygon(x, y, *h2)});
            },
            nullptr, nullptr};
}

Glyph metronomeGlyph() {
    auto body = std::make_shared<std::vector<Pt>>(std::vector<Pt>{{19, 10}, {33, 10}, {40, 42}, {12, 42}});
    auto face = std::make_shared<std::vector<Pt>>(std::vector<Pt>{{21.5, 14}, {30.5, 14}, {35, 34}, {17, 34}});
    // Taking 0.8 from the distance swells the body by that much and rounds its corners; the box
    // below it is the foot, from y = 41 to 45.
    return {[=](double x, double y) { return std::min(sdPolygon(x, y, *body) - 0.8, sdBox(x, y, 26, 43, 16, 2, 1)); },
            [=](double x, double y) { return sdPolygon(x, y, *face); },
            [=](double x, double y) {
                // Pendulum swung to the right, with its sliding weight.
                return std::min({sdSegment(x, y, 26, 36, 37, 9, 1.5), sdSegment(x, y, 30.2, 25.4, 32.6, 19.5, 3.0),
                                 sdCircle(x, y, 26, 36, 2.6)});
            }};
}

Glyph gearGlyph() {
    return {[](double x, double y) {
                double dx = x - 26, dy = y - 26;
                double a = std::atan2(dy, dx);
                // cos(8a) peaks eight times in a turn, one peak for each tooth. The smoothstep
                // flattens peaks and valleys and leaves sloping flanks.
                double tooth = smoothstep(-0.25, 0.35, std::cos(8 * a + 0.4));
                // The outline lies 12.5 units from the middle between the teeth and 17 at their
                // tips.
                double d = std::hypot(dx, dy) - (12.5 + 4.5 * tooth);
                // The radius changes with the angle, so this is not a true distance. The factor
                // lowers its slope and leaves the outline, where it is zero, in place.
                return d * 0.8;
            },
            [](double x, double y) { return sdCircle(x, y, 26, 26, 5.2); }, nullptr};
}

Glyph drumGlyph() {
    return {[](double x, double y) {
                // The shell is a box between two ellipses centred on its upper and lower edges, y
                // = 27 and 41, which gives it curved ends.
                return std::min({sdEllipse(x, y, 26, 27, 16, 5.5), sdBox(x, y, 26, 34, 16, 7), sdEllipse(x, y, 26, 41, 16, 5.5)});
            },
            [](double x, double y) {
                // The head's rim, and the tension rods down the shell.
                double ring = std::fabs(sdEllipse(x, y, 26, 27, 13.2, 3.6)) - 0.8;
                // Starts far away, so that the first rod always replaces it.
                double rods = 1e9;
                for (double rx : {15.0, 22.0, 30.0, 37.0}) rods = std::min(rods, sdSegment(x, y, rx, 33, rx, 42, 0.9));
                return std::min(ring, rods);
            },
            [](double x, double y) {
                // The two sticks lean inwards and cross just above the head, each with a small
                // ball at its upper end.
                return std::min({sdSegment(x, y, 10, 7, 27, 22, 1.7), sdSegment(x, y, 42, 7, 25, 22, 1.7),
                                 sdCircle(x, y, 10, 7, 2.4), sdCircle(x, y, 42, 7, 2.4)});
            }};
}

// The order of the three layers matters: the cut paints over the solid in a colour close to the
// face, and the last layer puts ink on top of the cut.
void drawIcon(Canvas& c, const Glyph& g, bool pressed) {
    Face f = pressed ? Face{rgb(1.0, 0.82, 0.30), rgb(0.86, 0.52, 0.02), rgb(1.0, 0.9, 0.6), true, 0.0}
                     : Face{rgb(0.30, 0.31, 0.34), rgb(0.10, 0.10, 0.12), rgb(0.58, 0.59, 0.63), false, 0.22};
    drawFace(c, f, 11);
    Col ink = pressed ? rgb(0.16, 0.09, 0.01) : rgb(1.0, 0.88, 0.55);
    Col paper = pressed ? rgb(0.98, 0.72, 0.2) : rgb(0.2, 0.2, 0.23);
    const double s = c.W / 52.0;
    // Coordinates are divided by s to reach the 52-unit grid, and the distance is multiplied by s
    // to bring it back to canvas units, so edges keep their softness. The result refers to the
    // glyph's function without copying it, so it must not outlive g.
    auto scaled = [s](const Sdf& f) { return [&f, s](double x, double y) { return f(x / s, y / s) * s; }; };
    // Each layer is tested first because calling an empty std::function throws.
    if (g.solid) c.fill(scaled(g.solid), ink, 0, 0, c.W, c.H);
    if (g.cut) c.fill(scaled(g.cut), paper, 0, 0, c.W, c.H);
    if (g.over) c.fill(scaled(g.over), ink, 0, 0, c.W, c.H);
}

// ---------------------------------------------------------------- small controls

void drawClose(Canvas& c) {
    const double cx = c.W / 2, cy = c.H / 2, R = c.W / 2 - 2;
    // The shadow is slightly larger and 0.8 units lower than the button, so it shows mainly along
    // the lower edge.
    c.fill([&](double x, double y) { return sdCircle(x, y, cx, cy + 0.8, R + 0.8); }, rgb(0, 0, 0, 0.45), 0, 0, c.W, c.H);
    c.fill([&](double x, double y) { return sdCircle(x, y, cx, cy, R); },
           [&](double x, double y) {
               double t = (y - (cy - R)) / (2 * R);
               Col col = mix(rgb(0.85, 0.16, 0.12), rgb(0.45, 0.03, 0.03), t);
               // The outer 2.2 units become the pale ring, replacing the gradient there.
               if (sdCircle(x, y, cx, cy, R) > -2.2) col = rgb(0.96, 0.94, 0.92);
               return col;
           },
           0, 0, c.W, c.H);
    // On the 44-unit canvas R is 20, so the cross reaches 8.4 units from the middle in each
    // direction.
    double k = R * 0.42;
    c.fill([&](double x, double y) {
        return std::min(sdSegment(x, y, cx - k, cy - k, cx + k, cy + k, 2.2), sdSegment(x, y, cx + k, cy - k, cx - k, cy + k, 2.2));
    }, rgb(1, 1, 1), 0, 0, c.W, c.H);
}

// Paints one 40-unit frame of a sheet, with ox as its left edge. Every fill is limited to ox..ox +
// 40, so neighbouring frames do not touch each other.
void drawCheckFrame(Canvas& c, double ox, bool on) {
    const double s = 40, cx = ox + s / 2, cy = s / 2;
    c.fill([&](double x, double y) { return sdBox(x, y, cx, cy, 15, 15, 6); },
           [&](double x, double y) {
               // The box reaches from y = 5 to 35, so t goes from 0 to 1. The unticked face gets
               // lighter downwards, like a hollow.
               double t = (y - 5) / 30;
               Col face = on ? mix(rgb(1.0, 0.84, 0.3), rgb(0.86, 0.55, 0.0), t) : mix(rgb(0.12, 0.12, 0.14), rgb(0.26, 0.26, 0.29), t);
               if (sdBox(x, y, cx, cy, 15, 15, 6) > -1.8) face = on ? rgb(1.0, 0.93, 0.7) : rgb(0.62, 0.63, 0.67);
               return face;
           },
           ox, 0, ox + s, s);
    if (on)
        c.fill([&](double x, double y) {
            return sdPolyline(x, y, {{cx - 8, cy + 0.5}, {cx - 2.5, cy + 6.5}, {cx + 8.5, cy - 7}}, 2.4);
        }, rgb(0.12, 0.07, 0.0), ox, 0, ox + s, s);
}

// Stepper frames: 0 normal, 1 minus disabled, 2 plus disabled, 3 minus pressed, 4 plus pressed.
void drawStepperFrame(Canvas& c, double ox, int frame) {
    const double w = 100, h = 40, cx = ox + w / 2, cy = h / 2;
    // Shared by the fill and by the rim test inside it, so the two cannot drift apart.
    auto body = [&](double x, double y) { return sdBox(x, y, cx, cy, w / 2 - 2, h / 2 - 2, 10); };
    c.fill(body,
           [&](double x, double y) {
               bool left = x < cx;
               // Only frames 3 and 4 light a half, and only the half being pressed.
               bool lit = (frame == 3 && left) || (frame == 4 && !left);
               double t = (y - 2) / (h - 4);
               Col col = lit ? mix(rgb(0.78, 0.52, 0.02), rgb(1.0, 0.80, 0.28), t) : mix(rgb(0.30, 0.31, 0.34), rgb(0.09, 0.09, 0.11), t);
               if (!lit) col = lighten(col, 0.18 * smoothstep(0.55, 0.0, t));
               // The divider comes before the rim, so the rim runs unbroken across its ends.
               if (std::fabs(x - cx) < 0.8) col = rgb(0.02, 0.02, 0.02);
               if (body(x, y) > -1.6) col = rgb(0.6, 0.61, 0.65);
               return col;
           },
           ox, 0, ox + w, h);
    auto signCol = [&](bool isMinus) {
        // A frame number gives one state to one sign, so the other sign always stays white.
        bool disabled = (frame == 1 && isMinus) || (frame == 2 && !isMinus);
        bool lit = (frame == 3 && isMinus) || (frame == 4 && !isMinus);
        return disabled ? rgb(0.42, 0.42, 0.45) : lit ? rgb(0.12, 0.07, 0.0) : rgb(1, 1, 1);
    };
    const double mx = ox + w * 0.25, pxx = ox + w * 0.75;
    c.fill([&](double x, double y) { return sdBox(x, y, mx, cy, 9, 2, 1); }, signCol(true), ox, 0, ox + w, h);
    // The plus is the minus joined with the same bar stood upright.
    c.fill([&](double x, double y) { return std::min(sdBox(x, y, pxx, cy, 9, 2, 1), sdBox(x, y, pxx, cy, 2, 9, 1)); },
           signCol(false), ox, 0, ox + w, h);
}

void drawLed(Canvas& c, bool red) {
    const double cx = 30, cy = 30;
    Col hot = red ? rgb(1.0, 0.75, 0.65) : rgb(0.8, 1.0, 0.75);
    Col mid = red ? rgb(0.98, 0.08, 0.04) : rgb(0.1, 0.92, 0.2);
    Col deep = red ? rgb(0.45, 0.0, 0.0) : rgb(0.0, 0.35, 0.05);
    // Glow around the lamp.
    c.paint([&](double x, double y) {
        double d = std::hypot(x - cx, y - cy);
        // The glow starts at radius 20, hidden under the bezel that reaches 22, so no gap can show
        // between them. From 0.55 it falls to about 0.20 at radius 27.
        return withAlpha(mid, 0.55 * std::exp(-std::pow((d - 20) / 7.0, 2)) * (d > 20 ? 1 : 0));
    });
    // Chrome bezel.
    c.fill([&](double x, double y) { return sdCircle(x, y, cx, cy, 22); },
           [&](double x, double y) {
               // Weighted towards y, so the bezel is bright at the upper left and dark at the
               // lower right.
               double t = ((x - cx) * 0.6 + (y - cy)) / 22;
               return mix(rgb(0.95, 0.95, 0.97), rgb(0.28, 0.29, 0.32), clamp01(0.5 + 0.5 * t));
           },
           0, 0, 60, 60);
    // Lens.
    c.fill([&](double x, double y) { return sdCircle(x, y, cx, cy, 18); },
           [&](double x, double y) {
               // Measured from a point 3 units up and left of the middle, which moves the hot spot
               // there. The far side of the lens is 18 + 4.2 units away, a value of about 1.06.
               double d = std::hypot(x - cx + 3, y - cy + 3) / 21;
               // The two ramps meet at 0.45 in the middle colour; the second reaches the deep
               // colour at 1.05, just inside the far edge.
               Col col = d < 0.45 ? mix(hot, mid, d / 0.45) : mix(mid, deep, clamp01((d - 0.45) / 0.6));
               return col;
           },
           0, 0, 60, 60);
    // Specular highlight.
    c.fill([&](double x, double y) { return sdEllipse(x, y, cx - 6, cy - 8, 7, 4); }, rgb(1, 1, 1, 0.55), 0, 0, 60, 60);
}

void drawWarning(Canvas& c) {
    std::vector<Pt> tri{{30, 6}, {55, 51}, {5, 51}};
    // The same triangle swollen by 2.5 units makes a dark border with rounded corners behind the
    // yellow one.
    c.fill([&](double x, double y) { return sdPolygon(x, y, tri) - 2.5; }, rgb(0.05, 0.03, 0.0, 0.85), 0, 0, 60, 60);
    c.fill([&](double x, double y) { return sdPolygon(x, y, tri); },
           [&](double, double y) { return mix(rgb(1.0, 0.86, 0.2), rgb(0.97, 0.55, 0.0), (y - 6) / 45); }, 0, 0, 60, 60);
    c.fill([&](double x, double y) { return std::min(sdSegment(x, y, 30, 22, 30, 37, 3.0), sdCircle(x, y, 30, 44.5, 3.2)); },
           rgb(0.1, 0.06, 0.0), 0, 0, 60, 60);
}

void drawArrowsUpDown(Canvas& c) {
    const double cx = c.W / 2, h = c.H;
    // The faint line stops 40 units short of both ends, leaving that room to the chevrons.
    c.fill([&](double x, double y) { return sdBox(x, y, cx, h / 2, 2.5, h / 2 - 40, 2.5); }, rgb(1, 1, 1, 0.35), 0, 0, c.W, h);
    for (int k = 0; k < 3; ++k) {
        // The three chevrons fade away from the ends: opacity 0.95, 0.67 and 0.39, with their
        // points 8, 18 and 28 units in.
        double a = 0.95 - 0.28 * k;
        double yt = 8 + 10 * k, yb = h - 8 - 10 * k;
        c.fill([&](double x, double y) { return sdPolyline(x, y, {{cx - 12, yt + 11}, {cx, yt}, {cx + 12, yt + 11}}, 2.6); },
               rgb(1, 1, 1, a), 0, 0, c.W, h);
        c.fill([&](double x, double y) { return sdPolyline(x, y, {{cx - 12, yb - 11}, {cx, yb}, {cx + 12, yb - 11}}, 2.6); },
               rgb(1, 1, 1, a), 0, 0, c.W, h);
    }
}

// ---------------------------------------------------------------- backgrounds

Col vignette(Col c, double x, double y, double w, double h, double k) {
    // Both offsets run from -1 to 1. Taking 0.1 away leaves the middle untouched. In a corner the
    // term is 0.5 * 2 - 0.1 = 0.9, so a k of 0.55 leaves about half the light.
    double dx = (x / w - 0.5) * 2, dy = (y / h - 0.5) * 2;
    return mul(c, 1 - k * clamp01(0.5 * (dx * dx + dy * dy) - 0.1));
}

void drawMenuBackground(Canvas& c) {
    const double w = c.W, h = c.H;
    c.paint([&](double x, double y) {
        double t = y / h;
        Col col = mix(rgb(0.05, 0.04, 0.07), rgb(0.16, 0.10, 0.05), t);
        // A warm stage light from above.
        double l = std::exp(-std::pow((x - w * 0.5) / (w * 0.35), 2) - std::pow((y - h * 0.15) / (h * 0.6), 2));
        // Only a tenth of the way to white even at its centre, so that whatever stands in front
        // stays readable.
        col = lighten(col, 0.10 * l);
        col = mul(col, 0.96 + 0.08 * (fbm(x * 0.01, y * 0.01, 3) - 0.5));
        return vignette(col, x, y, w, h, 0.55);
    });
    // Out-of-focus gold bars along the bottom, receding to the right.
    for (int i = 0; i < 22; ++i) {
        double bx = 40 + i * (w - 80) / 21.0;
        // The lengths go from 300 down to 153 over the 22 bars, all centred on the same height at
        // 76 % of the picture.
        double len = 300 - 7.0 * i;
        double top = h * 0.76 - len / 2;
        double blur = 10;
        // Bars 5, 12 and 19 are painted stronger than the rest, as if nearer to the focus.
        bool sharp = i % 7 == 5;
        c.paint(
            [&](double x, double y) {
                double d = sdBox(x, y, bx, top + len / 2, 17, len / 2, 8);
                // The edge is spread over 10 units: full strength 5 units inside the outline, half
                // on it and nothing from 5 units outside. The 30-unit margin of the painted area
                // leaves room for that.
                double a = (sharp ? 0.28 : 0.16) * clamp01(0.5 - d / blur);
                double u = clamp01((x - bx + 17) / 34);
                Col col = barFace(Material::Gold, u, clamp01((y - top) / len), 34, len, 5);
                return withAlpha(col, a);
            },
            bx - 30, top - 30, bx + 30, top + len + 30);
    }
    // Soft bokeh.
    for (int i = 0; i < 14; ++i) {
        // Scattered by remainders and not by a random source, so every run paints the same
        // picture. With i = 1 on 1280 x 800 the spot is at (263, 157) with radius 49.
        double bx = std::fmod(173.0 * i + 90, w), by = 60 + std::fmod(97.0 * i * i, h * 0.55);
        double r = 18 + std::fmod(31.0 * i, 40);
        c.paint([&](double x, double y) {
            double d = std::hypot(x - bx, y - by);
            // At most 5 % opaque, fading out over the last 6 units of the radius.
            return rgb(1.0, 0.78, 0.4, 0.05 * clamp01((r - d) / 6.0));
        }, bx - r - 8, by - r - 8, bx + r + 8, by + r + 8);
    }
}

void drawHelpBackground(Canvas& c) {
    const double w = c.W, h = c.H;
    c.paint([&](double x, double y) {
        Col col = mix(rgb(0.04, 0.07, 0.13), rgb(0.09, 0.15, 0.24), y / h);
        col = mul(col, 0.95 + 0.1 * (fbm(x * 0.008, y * 0.008, 21) - 0.5));
        // Five staff lines sweeping across, very faint.
        for (int k = 0; k < 5; ++k) {
            // All five lines share one sine and differ only by the 16 units between them, so they
            // stay parallel while they rise and fall by 60.
            double yc = h * 0.62 + k * 16 + 60 * std::sin(x / w * 3.1 + 0.6);
            double d = std::fabs(y - yc);
            col = lighten(col, 0.07 * clamp01(1.2 - d));
        }
        return vignette(col, x, y, w, h, 0.5);
    });
}

void drawPracticeBackground(Canvas& c) {
    const double w = c.W, h = c.H;
    c.paint([&](double x, double y) {
        Col col = mix(rgb(0.10, 0.05, 0.04), rgb(0.03, 0.02, 0.02), y / h);
        // Dark rosewood planks on the floor half.
        if (y > h * 0.55) {
            // Planks are 170 units wide: the whole part of u numbers the plank and the rest is the
            // place across it. A width of 1280 takes eight, the last one cut off by the edge.
            double u = x / 170.0, plank = std::floor(u);
            // The plank's number goes into the seed, so neighbouring planks have different grain.
            Col wood = barFace(Material::Wood, u - plank, (y - h * 0.55) / (h * 0.45), 170, h * 0.45,
                               static_cast<uint32_t>(plank) + 50);
            // The floor fades in between 55 % and 75 % of the height and stays partly mixed with
            // the background, so there is no hard line where it starts.
            col = mix(col, mul(wood, 0.35), 0.8 * smoothstep(h * 0.55, h * 0.75, y));
        }
        double l = std::exp(-std::pow((x - w * 0.5) / (w * 0.3), 2) - std::pow((y - h * 0.3) / (h * 0.5), 2));
        col = lighten(col, 0.09 * l);
        return vignette(col, x, y, w, h, 0.6);
    });
}

// ---------------------------------------------------------------- splash

void drawSplash(Canvas& c, const Settings& s) {
    const double w = c.W, h = c.H;
    c.paint([&](double x, double y) {
        Col col = mix(rgb(0.03, 0.025, 0.04), rgb(0.09, 0.06, 0.04), y / h);
        double l = std::exp(-std::pow((x - w * 0.5) / (w * 0.4), 2) - std::pow((y - h * 0.62) / (h * 0.35), 2));
        col = lighten(col, 0.16 * l);
        return vignette(col, x, y, w, h, 0.6);
    });
    // A three-octave keyboard seen from the player's side, in perspective: the far edge is
    // narrower and higher. The keyboard is laid out like the app's (gaps at E-F and B-C).
    struct BarSpot {
        // Fractions of the keyboard's width for left and width, and of the longest bar for len,
        // independent of the picture's size.
        double left, width, len;
        bool sharp;
    };
    std::vector<BarSpot> bars;
    // A bar is about 1.7 steps wide, so bars next to each other overlap sideways. That works
    // because naturals and accidentals lie in separate rows.
    const double step = 1.0 / 43.5, bw = 1.0 / 26.0;
    double cursor = 0;
    for (int i = 1; i <= 37; ++i) {
        // Pitch class with 0 for C: the first bar gives 53 % 12 = 5, an F, and the 37th gives F
        // again.
        int pc = (52 + i) % 12;
        bool sharp = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        // No accidental lies before C and F, so a step is left empty there. Six such gaps put the
        // last bar at 36 + 6 = 42 steps of the 43.5.
        if (!sharp && (pc == 0 || pc == 5) && i > 1) cursor += step;
        // Lengths fall evenly from 0.99 for the first bar to 0.51 for the last.
        bars.push_back({cursor, bw, (310 - 4.1 * i) / 310.0, sharp});
        cursor += step;
    }
    const double nearY = h * 0.97, farY = h * 0.57, nearW = w * 0.98, farW = w * 0.84;
    // Keyboard depth coordinate t: 0 far, 1 near; naturals in t 0.52..1, accidentals 0..0.46.
    auto toKey = [&](double x, double y, double& u, double& t) {
        t = (y - farY) / (nearY - farY);
        // The row's width grows from 84 % of the picture at the far edge to 98 % at the near one.
        // Dividing by it undoes the perspective, so a bar keeps the same u along its whole length.
        double rowW = farW + (nearW - farW) * t;
        u = (x - (w - rowW) / 2) / rowW;
    };
    // Shadows of the frame and the bars.
    c.paint([&](double x, double y) {
        double u, t;
        toKey(x, y, u, t);
        if (t < -0.05 || t > 1.05 || u < -0.02 || u > 1.02) return Col{0, 0, 0, 0};
        // The shadow fades out towards both the far and the near edge, within the small margin
        // allowed above.
        return rgb(0, 0, 0, 0.55 * smoothstep(1.05, 0.9, t) * smoothstep(-0.05, 0.05, t));
    }, 0, farY - 20, w, h);
    c.paint(
        [&](double x, double y) {
            double u, t;
            toKey(x, y, u, t);
            if (t < 0 || t > 1 || u < 0 || u > 1.0) return Col{0, 0, 0, 0};
            for (const auto& b : bars) {
                // The last 3 % of each bar's width is left free as the gap to the next natural.
                if (u < b.left || u > b.left + b.width * 0.97) continue;
                double v0, v1;
                if (b.sharp) {
                    v1 = 0.46;
                    // Accidentals line up at their near ends and get shorter from the back;
                    // naturals line up at their far ends and get shorter from the front.
                    v0 = v1 - 0.46 * b.len;
                } else {
                    v0 = 0.52;
                    v1 = v0 + 0.48 * b.len;
                }
                const double thick = 0.035;
                // The end face takes t up to v1 + 0.035. For accidentals that is 0.495, still
                // short of the naturals, which begin at 0.52.
                if (t > v1 && t < v1 + thick) {  // the bar's near end face, in shadow
                    double k = (t - v1) / thick;
                    return withAlpha(mul(rgb(0.55, 0.36, 0.08), (0.55 - 0.3 * k) * (0.65 + 0.45 * t)), 1.0);
                }
                // Goes on to the next bar instead of giving up, because a natural and an
                // accidental can share the same u in different rows.
                if (t < v0 || t > v1) continue;
                double bu = (u - b.left) / (b.width * 0.97), bv = (t - v0) / (v1 - v0);
                Col col = barFace(Material::Gold, bu, bv, 40, 220 * b.len, 13);
                // Holes for the cord, and light falling off towards the far row.
                for (double nv : {0.224, 0.776})
                    if (std::hypot((bu - 0.5) * 1.0, (bv - nv) * 5.0 * b.len) < 0.09) col = rgb(0.06, 0.04, 0.03);
                col = mul(col, 0.65 + 0.45 * t);
                // Distance to the nearer long side in units. Multiplied by the scale it becomes
                // pixels, so the opacity rises over the first pixel and smooths the edge, work
                // that paint leaves to this function.
                double edge = std::min({bu, 1 - bu}) * b.width * w;
                return withAlpha(col, clamp01(edge * c.scale));
            }
            return Col{0, 0, 0, 0};
        },
        0, farY, w, h);
    // The name, in gold with a soft glow.
    const double ty = h * 0.22;
    c.paint([&](double x, double y) {
        double d = std::hypot((x - w / 2) / (w * 0.28), (y - ty) / (h * 0.09));
        return rgb(1.0, 0.7, 0.2, 0.10 * clamp01(1.2 - d));
    }, 0, 0, w, h * 0.5);
    // The shadow is drawn before the gold letters, which then cover all of it but a thin strip at
    // the lower right.
    c.text(s.fontBold, h * 0.16, "Harmolin", w / 2 + h * 0.006, ty + h * 0.008, rgb(0, 0, 0, 0.6));
    c.text(s.fontBold, h * 0.16, "Harmolin", w / 2, ty, [&](double, double y) {
        // Runs from 0 to 1 over 14 % of the height, centred on the text, so that the gradient
        // spans the letters.
        double t = clamp01((y - (ty - h * 0.07)) / (h * 0.14));
        return t < 0.5 ? mix(rgb(1.0, 0.95, 0.72), rgb(0.98, 0.76, 0.22), t * 2) : mix(rgb(0.98, 0.76, 0.22), rgb(0.70, 0.45, 0.06), (t - 0.5) * 2);
    });
    // The subtitle is not painted: the splash draws it from the text table, in the run's language.
}

// ---------------------------------------------------------------- app icon, letters, badges

// The app icon on a 128-unit grid, one description for every painted size and the SVG: a
// dark rounded square, five gold bars falling in length to the right, a mallet across them.
namespace icon {
constexpr double kGrid = 128, kInset = 1, kCorner = 26;
const Col kTop = rgb(0.13, 0.10, 0.22), kBottom = rgb(0.03, 0.02, 0.06);
constexpr double kGlowX = 0.35, kGlowY = 0.2, kGlowRadius = 0.5, kGlow = 0.12;  // of the size
struct Bar {
    double x, top, len;
};
constexpr int kBars = 5;
constexpr double kBarWidth = 15, kBarCorner = 3;
// x is the middle of the bar. Bars 15 wide stand 19 apart, leaving 4 between them. The first runs
// from y = 28 to 114 and the last from 46 to 96, so both ends close in.
Bar bar(int i) { return {26.0 + i * 19, 28 + i * 4.5, 86.0 - i * 9}; }
// Half the thickness, as sdSegment takes it; the SVG line needs the double.
constexpr double kShaftX0 = 30, kShaftY0 = 112, kShaftX1 = 96, kShaftY1 = 24, kShaftHalf = 2.4;
const Col kShaft = rgb(0.85, 0.70, 0.45);
constexpr double kHeadX = 99, kHeadY = 20, kHeadRadius = 11;
// The light's centre lies 4 units up and left of the head's centre, which makes the head look
// round.
constexpr double kHeadLightX = 95, kHeadLightY = 16, kHeadLightRadius = 15;
const Col kHeadLit = rgb(0.45, 0.58, 1.0), kHeadDark = rgb(0.08, 0.12, 0.40);
}  // namespace icon

void drawAppIcon(Canvas& c) {
    using namespace icon;
    // Canvas units per grid unit: 2 on a 256 canvas, 0.375 on one of 48. Every measure of the icon
    // is multiplied by it.
    const double u = c.W / kGrid;
    c.fill([&](double x, double y) {
        return sdBox(x, y, c.W / 2, c.H / 2, c.W / 2 - kInset * u, c.H / 2 - kInset * u, kCorner * u);
    },
           [&](double x, double y) {
               Col col = mix(kTop, kBottom, y / c.H);
               double l = std::exp(-std::pow((x - c.W * kGlowX) / (c.W * kGlowRadius), 2) -
                                   std::pow((y - c.H * kGlowY) / (c.H * kGlowRadius), 2));
               return lighten(col, kGlow * l);
           },
           0, 0, c.W, c.H);
    for (int i = 0; i < kBars; ++i) {
        const Bar b = bar(i);
        double bx = b.x * u, len = b.len * u, top = b.top * u, bw = kBarWidth * u;
        // The bar's face is always computed as if it were 30 x 160 units, so bevel and grain keep
        // their proportions at every icon size.
        c.fill([&](double x, double y) { return sdBox(x, y, bx, top + len / 2, bw / 2, len / 2, kBarCorner * u); },
               [&](double x, double y) { return barFace(Material::Gold, (x - bx + bw / 2) / bw, (y - top) / len, 30, 160, 2); },
               0, 0, c.W, c.H);
    }
    c.fill([&](double x, double y) {
        return sdSegment(x, y, kShaftX0 * u, kShaftY0 * u, kShaftX1 * u, kShaftY1 * u, kShaftHalf * u);
    },
           kShaft, 0, 0, c.W, c.H);
    c.fill([&](double x, double y) { return sdCircle(x, y, kHeadX * u, kHeadY * u, kHeadRadius * u); },
           [&](double x, double y) {
               double d = std::hypot(x - kHeadLightX * u, y - kHeadLightY * u) / (kHeadLightRadius * u);
               return mix(kHeadLit, kHeadDark, clamp01(d));
           },
           0, 0, c.W, c.H);
}

std::string svgColour(Col c) {
    // Clamped first, because a value above 255 would take three digits. A channel of 0.45 gives
    // 114.75, rounded to 115 and written as 73.
    auto byte = [](double v) { return static_cast<int>(std::lround(clamp01(v) * 255)); };
    // Exactly enough for the hash sign, six digits and the closing zero. Opacity is not written,
    // so it has to be given separately where it matters.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

// The same icon as an SVG drawing: the gradients are sampled from the painter's own shading
// (the bars' brushed grain is too fine to matter at any size an icon is shown).
std::string appIconSvg() {
    using namespace icon;
    std::string o;
    // Formats one piece and appends it. A piece has to stay under 512 characters, since snprintf
    // cuts off the rest. The temporary colour strings passed with c_str() live until the call is
    // over, so that use is sound.
    auto add = [&o](const char* fmt, auto... args) {
        char buf[512];
        std::snprintf(buf, sizeof buf, fmt, args...);
        o += buf;
    };
    add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" viewBox=\"0 0 %g %g\">\n", kGrid, kGrid,
        kGrid, kGrid);
    add("<title>Harmolin</title>\n<defs>\n");
    add("<linearGradient id=\"body\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"%g\" gradientUnits=\"userSpaceOnUse\">"
        "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/></linearGradient>\n",
        kGrid, svgColour(kTop).c_str(), svgColour(kBottom).c_str());
    // The glow lightens towards white by kGlow * exp(-(d / r)^2): white at that opacity.
    const double glowReach = 2.5;  // in radii; beyond it the glow is under 1 / 500 of itself
    add("<radialGradient id=\"glow\" cx=\"%g\" cy=\"%g\" r=\"%g\" gradientUnits=\"userSpaceOnUse\">", kGrid * kGlowX,
        kGrid * kGlowY, kGrid * kGlowRadius * glowReach);
    // Eleven stops approximate the bell curve, since SVG blends in straight lines between stops.
    // At t = 0.4, one radius out, the opacity is 0.12 / e, about 0.044.
    for (int k = 0; k <= 10; ++k) {
        const double t = k / 10.0, d = t * glowReach;
        add("<stop offset=\"%.2f\" stop-color=\"#ffffff\" stop-opacity=\"%.4f\"/>", t, kGlow * std::exp(-d * d));
    }
    add("</radialGradient>\n");
    // Without gradientUnits the coordinates are relative to each shape, so this one gradient spans
    // every bar from its own left side to its right.
    add("<linearGradient id=\"bar\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">");
    for (int k = 0; k <= 20; ++k) {
        const double t = k / 20.0;
        // Taken at half the bar's length, v = 0.5, so the slight change of light along the bar is
        // left out.
        add("<stop offset=\"%.2f\" stop-color=\"%s\"/>", t, svgColour(barTone(Material::Gold, t, 0.5)).c_str());
    }
    add("</linearGradient>\n");
    add("<radialGradient id=\"head\" cx=\"%g\" cy=\"%g\" r=\"%g\" gradientUnits=\"userSpaceOnUse\">"
        "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/></radialGradient>\n",
        kHeadLightX, kHeadLightY, kHeadLightRadius, svgColour(kHeadLit).c_str(), svgColour(kHeadDark).c_str());
    add("</defs>\n");
    const double side = kGrid - 2 * kInset;
    // The same rounded square twice: the body colour first, then the see-through glow on top.
    for (const char* fill : {"url(#body)", "url(#glow)"})
        add("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n", kInset, kInset, side, side,
            kCorner, fill);
    // The same factor, 0.45, that barFace applies to its dark outline.
    const std::string hairline = svgColour(mul(paletteOf(Material::Gold).base, 0.45));
    for (int i = 0; i < kBars; ++i) {
        const Bar b = bar(i);
        // bar() gives the middle line but a rect needs its left side, hence half the width is
        // taken off.
        add("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"url(#bar)\" stroke=\"%s\" "
            "stroke-width=\"0.5\"/>\n",
            b.x - kBarWidth / 2, b.top, kBarWidth, b.len, kBarCorner, hairline.c_str());
    }
    add("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"%g\" stroke-linecap=\"round\"/>\n",
        kShaftX0, kShaftY0, kShaftX1, kShaftY1, svgColour(kShaft).c_str(), 2 * kShaftHalf);
    add("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"url(#head)\"/>\n", kHeadX, kHeadY, kHeadRadius);
    add("</svg>\n");
    return o;
}

void drawLetterIcon(Canvas& c, const Settings& s, const std::string& letter, bool pressed) {
    Face f = pressed ? Face{rgb(0.30, 0.33, 0.38), rgb(0.14, 0.16, 0.19), rgb(0.5, 0.54, 0.6), true, 0}
                     : Face{rgb(0.50, 0.56, 0.64), rgb(0.24, 0.28, 0.34), rgb(0.75, 0.8, 0.86), false, 0.25};
    // A radius of 13 at 64 units, growing with the canvas.
    drawFace(c, f, 13 * c.W / 64);
    // The letter turns grey on the pressed face, where the unpressed one is white.
    c.text(s.fontBold, c.H * 0.66, letter, c.W / 2, c.H * 0.5, pressed ? rgb(0.78, 0.8, 0.84) : rgb(1, 1, 1));
}

void drawBadge(Canvas& c, const Settings& s, const std::string& small, const std::string& store) {
    const double w = c.W, h = c.H;
    c.fill([&](double x, double y) { return sdBox(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, 9); },
           [&](double x, double y) {
               Col col = mix(rgb(0.10, 0.10, 0.11), rgb(0.0, 0.0, 0.0), y / h);
               // The rim is the outer 1.4 units of the same box that is being filled.
               if (sdBox(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, 9) > -1.4) col = rgb(0.65, 0.66, 0.68);
               return col;
           },
           0, 0, w, h);
    // A plain download mark: an arrow into a tray.
    const double ax = 24, ay = h / 2;
    // Shaft, arrowhead and tray are joined by min into one shape and painted in a single pass.
    c.fill([&](double x, double y) {
        return std::min({sdSegment(x, y, ax, ay - 13, ax, ay + 3, 2.2),
                         sdPolyline(x, y, {{ax - 7, ay - 4}, {ax, ay + 4}, {ax + 7, ay - 4}}, 2.2),
                         sdPolyline(x, y, {{ax - 11, ay + 6}, {ax - 11, ay + 11}, {ax + 11, ay + 11}, {ax + 11, ay + 6}}, 1.8)});
    }, rgb(1, 1, 1), 0, 0, w, h);
    // Both lines start at 44, right of the arrow, and get w - 52 units, which ends them 8 units
    // before the right edge.
    c.textLeft(s.fontSans, 11, small, 44, h * 0.32, rgb(0.9, 0.9, 0.9), w - 52);
    c.textLeft(s.fontBold, 20, store, 44, h * 0.64, rgb(1, 1, 1), w - 52);
}

// ---------------------------------------------------------------- jobs

void addPicture(std::vector<Job>& jobs, const Settings& s, const std::string& rel, double w, double h, Draw draw,
                double cost, bool opaque = false) {
    for (int scale : {1, 2}) {
        std::string name = scale == 1 ? rel : at2x(rel);
        // The job runs later, so it copies its name, size and drawing function. Settings are only
        // referred to and must outlive the list of jobs. The cost grows with the square of the
        // scale because the double size has four times the pixels.
        jobs.push_back({name, cost * scale * scale, [=, &s](std::string& err) {
                            // Each job asks for the fonts itself, so none depends on another
                            // having run before it.
                            if (!initFonts(err)) return false;
                            // Size in units and scale are passed separately, so the drawing
                            // functions use the same coordinates for both variants.
                            Canvas c(w, h, scale);
                            draw(c, s);
                            return c.savePng(prepare(s, name), opaque, err);
                        }});
    }
}

}  // namespace

void addImageJobs(std::vector<Job>& jobs, const Settings& s) {
    addPicture(jobs, s, "images/keySilver.png", 48, 280, [](Canvas& c, const Settings&) { drawBar(c, Material::Silver); }, 0.3);
    addPicture(jobs, s, "images/keyGold.png", 48, 280, [](Canvas& c, const Settings&) { drawBar(c, Material::Gold); }, 0.3);
    addPicture(jobs, s, "images/keyWood.png", 48, 280, [](Canvas& c, const Settings&) { drawBar(c, Material::Wood); }, 0.3);
    addPicture(jobs, s, "images/mallets/M1.png", 36, 400, [](Canvas& c, const Settings&) { drawMallet(c); }, 0.3);

    for (const char* kind : {"blackLarge", "redLarge", "blackLargeGreen", "blueLarge"})
        for (bool pressed : {false, true}) {
            // Each kind has a folder with two pictures, default.png and over.png, the second being
            // the pressed one.
            std::string rel = std::string("widget_ios/button/") + kind + (pressed ? "/over.png" : "/default.png");
            std::string k = kind;
            addPicture(jobs, s, rel, 240, 56, [k, pressed](Canvas& c, const Settings&) { drawFace(c, faceFor(k, pressed), 14); }, 0.1);
        }
    struct IconSpec {
        const char* def;
        const char* over;
        // A function and not a finished glyph, so the shapes are built inside the job that paints
        // them.
        Glyph (*glyph)();
    };
    const IconSpec icons[] = {{"default", "over", loopGlyph},
                              {"defMetro", "overMetro", metronomeGlyph},
                              {"defMetroSet", "overMetroSet", gearGlyph},
                              {"defBBOnOff", "overBBOnOff", drumGlyph}};
    for (const auto& ic : icons)
        for (bool pressed : {false, true}) {
            std::string rel = std::string("widget_ios/button/HLLarge/") + (pressed ? ic.over : ic.def) + ".png";
            auto g = ic.glyph;
            // The glyph made by g() is a temporary that lives until drawIcon returns, long enough
            // for the references drawIcon keeps to it.
            addPicture(jobs, s, rel, 52, 52, [g, pressed](Canvas& c, const Settings&) { drawIcon(c, g(), pressed); }, 0.1);
        }

    addPicture(jobs, s, "images/closebtn.png", 44, 44, [](Canvas& c, const Settings&) { drawClose(c); }, 0.05);
    addPicture(jobs, s, "images/checkSheet.png", 80, 40, [](Canvas& c, const Settings&) {
        drawCheckFrame(c, 0, false);
        drawCheckFrame(c, 40, true);
    }, 0.05);
    // Five frames of 100 units side by side, in the order of drawStepperFrame's numbers.
    addPicture(jobs, s, "images/widget-stepper.png", 500, 40, [](Canvas& c, const Settings&) {
        for (int f = 0; f < 5; ++f) drawStepperFrame(c, f * 100.0, f);
    }, 0.1);
    addPicture(jobs, s, "images/ledR.png", 60, 60, [](Canvas& c, const Settings&) { drawLed(c, true); }, 0.05);
    addPicture(jobs, s, "images/ledG.png", 60, 60, [](Canvas& c, const Settings&) { drawLed(c, false); }, 0.05);
    addPicture(jobs, s, "images/warning.png", 60, 60, [](Canvas& c, const Settings&) { drawWarning(c); }, 0.05);
    addPicture(jobs, s, "images/arrowsUpDown.png", 35, 560, [](Canvas& c, const Settings&) { drawArrowsUpDown(c); }, 0.1);

    // The final true marks the picture as opaque; the backgrounds cover their whole canvas and
    // have no see-through parts.
    addPicture(jobs, s, "images/menuBackgnd2.png", 1280, 800, [](Canvas& c, const Settings&) { drawMenuBackground(c); }, 2.0, true);
    addPicture(jobs, s, "images/helpBckgnd.png", 1280, 800, [](Canvas& c, const Settings&) { drawHelpBackground(c); }, 1.6, true);
    addPicture(jobs, s, "images/practiceBckgnd.png", 1280, 800, [](Canvas& c, const Settings&) { drawPracticeBackground(c); }, 1.8, true);
    // Added directly and not through addPicture, which would make a second size and save both as
    // PNG. The number after the name is its cost, the largest in this list.
    jobs.push_back({"images/vibeSplash.jpg", 9.0, [&s](std::string& err) {
                        if (!initFonts(err)) return false;
                        Canvas c(1920, 1200, 1);
                        drawSplash(c, s);
                        return c.saveJpg(prepare(s, "images/vibeSplash.jpg"), 90, err);
                    }});

    addPicture(jobs, s, "images/HLIcon.png", 128, 128, [](Canvas& c, const Settings&) { drawAppIcon(c); }, 0.2);
    // A picture of its own with a 256-unit base, so its "@2x" variant is 512 pixels wide; the one
    // above yields 128 and 256.
    addPicture(jobs, s, "images/HLIcon256.png", 256, 256, [](Canvas& c, const Settings&) { drawAppIcon(c); }, 0.5);
    for (bool pressed : {false, true}) {
        addPicture(jobs, s, pressed ? "images/fb_over.png" : "images/fb_default.png", 64, 64,
                   [pressed](Canvas& c, const Settings& st) { drawLetterIcon(c, st, "f", pressed); }, 0.05);
        addPicture(jobs, s, pressed ? "images/tw_over.png" : "images/tw_default.png", 64, 64,
                   [pressed](Canvas& c, const Settings& st) { drawLetterIcon(c, st, "t", pressed); }, 0.05);
    }
    struct BadgeSpec {
        const char* prefix;
        double h;
        const char* store;
        const char* en;
        const char* it;
    };
    const BadgeSpec badges[] = {{"badges/appstore_", 62, "App Store", "Download on the", "Scarica su"},
                                {"badges/google-play-badge-", 59, "Google Play", "GET IT ON", "DISPONIBILE SU"},
                                {"badges/amazon-badge-", 61, "Amazon Appstore", "Available at", "Disponibile su"}};
    for (const auto& b : badges)
        for (const char* lang : {"en", "it"}) {
            // Copied into strings that the drawing function then takes by value, so the job does
            // not refer to this loop's variables.
            std::string small = std::string(lang) == "it" ? b.it : b.en, store = b.store;
            // The language ends the file name, as in "badges/appstore_en.png", and addPicture adds
            // the double-size variant.
            addPicture(jobs, s, std::string(b.prefix) + lang + ".png", 180, b.h,
                       [small, store](Canvas& c, const Settings& st) { drawBadge(c, st, small, store); }, 0.05);
        }
}

void addIconJobs(std::vector<Job>& jobs, const Settings& s, const std::string& name, const std::vector<int>& sizes) {
    // Each size is painted at its own size, not scaled from another.
    for (int size : sizes) {
        const std::string rel = std::to_string(size) + "x" + std::to_string(size) + "/apps/" + name + ".png";
        // The cost is measured against a 128-pixel icon, 128 * 128 = 16384: a size of 256 counts
        // as 4.
        jobs.push_back({rel, size * size / 16384.0, [=, &s](std::string& err) {
                            // No fonts are set up here because the app icon contains no text.
                            Canvas c(size, size, 1);
                            drawAppIcon(c);
                            return c.savePng(prepare(s, rel), false, err);
                        }});
    }
    const std::string svg = "scalable/apps/" + name + ".svg";
    // The drawing scales to any size, so one SVG is enough next to the painted sizes. Its cost is
    // tiny because only text is put together.
    jobs.push_back({svg, 0.01, [=, &s](std::string& err) {
                        return writeFileAtomically(prepare(s, svg), appIconSvg(), &err);
                    }});
}

}  // namespace hm::gen
