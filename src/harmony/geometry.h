#pragma once
// Keyboard geometry: where the 37 bars and their lights stand, from the content size and the
// device model. Pure data; the keyboard scene draws it.
#include <array>
#include <string>

#include "harmony/notes.h"

namespace hm {

struct BarBox {
    double x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, content units
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    double centerX() const { return x + w / 2; }
};

struct BarGeometry {
    BarBox bar;
    BarBox light;   // 4 narrower and 4 shorter, flush with the bar's top and right edges
    double refY;   // the end nearest the centre line: top of a natural, bottom of an accidental
    bool isSharp;
};

struct KeyboardGeometry {
    double step = 0;     // W / 43.5
    double width = 0;    // W / 26 (wider than the step: the rows overlap)
    double longest = 0;  // L0: 300 on "iPad", else 310
    std::array<BarGeometry, kBars> bars{};
    const BarGeometry& at(int position) const { return bars[static_cast<size_t>(position - 1)]; }
};

// W, H: content width and height. Naturals hang from H / 2, accidentals stand up from
// H / 2 - 6; bar i is L0 - 4.1 i long; a gap of one step opens before each C and F but the first.
KeyboardGeometry keyboardGeometry(double W, double H, const std::string& device);

}  // namespace hm
