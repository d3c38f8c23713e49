/*
 * Lays out the keyboard in one pass from left to right, with a running cursor giving each bar its
 * left edge.
 */
#include "harmony/geometry.h"

namespace hm {

KeyboardGeometry keyboardGeometry(double W, double H, const std::string& device) {
    KeyboardGeometry g;
    g.step = W / 43.5;
    g.width = W / 26;
    g.longest = device == "iPad" ? 300 : 310;
    const double centre = H / 2;
    double cursor = 0;
    for (int i = 1; i <= kBars; ++i) {
        const Bar& b = bar(i);
        // A real instrument has no accidental between E-F and B-C: leave its place empty.
        if (i > 1 && !b.isSharp && (b.note == "C" || b.note == "F")) cursor += g.step;
        BarGeometry& bg = g.bars[static_cast<size_t>(i - 1)];
        // On "iPad", bar 1 is 295.9 long and bar 37 is 148.3.
        const double len = g.longest - 4.1 * i;
        bg.isSharp = b.isSharp;
        bg.bar.x = cursor;
        bg.bar.w = g.width;
        bg.bar.h = len;
        if (b.isSharp) {
            bg.refY = centre - 6;
            // With y growing downwards, subtracting the length leaves the lower end at refY.
            bg.bar.y = bg.refY - len;
        } else {
            bg.refY = centre;
            bg.bar.y = centre;
        }
        bg.light = BarBox{bg.bar.x + 4, bg.bar.y, bg.bar.w - 4, bg.bar.h - 4};
        // Accidentals advance the cursor too, so neighbouring bars overlap.
        cursor += g.step;
    }
    return g;
}

}  // namespace hm
