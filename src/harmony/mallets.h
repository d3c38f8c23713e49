#pragma once
// Mallet placement: where the four mallet heads stand for a voicing and how each pair turns
// towards its hand. Pure data; the Coach draws the images (36 x 400, pivot at the head).
#include <array>

#include "harmony/chordsmap.h"
#include "harmony/geometry.h"

namespace hm {

struct MalletPose {
    bool visible = false;
    double x = 0, y = 0;  // head position (the image's pivot)
    int rotation = 0;     // degrees, clockwise on screen, rounded down; 0 = shaft straight down
};
using Mallets = std::array<MalletPose, 4>;  // mallets 1..4, left to right

constexpr double kMalletHeadOffset = 50;   // head rests this far into the bar
constexpr double kMalletHandDistance = 220;

// The four mallets as created: hidden, at 45% of H, at x = 200, 400, 600, 800.
Mallets createMallets(double H);

// Places the mallets for a voicing (playMallets2) and turns both pairs. Mallets the placement
// does not reach keep their last pose.
// - Mallet 1's head goes to the touched bar; its visibility is left as it was (the keyboard
//   decides it).
// - n < 4: chord-note slot i takes mallet i + 1; n = 4: slot i takes mallet i (the touched bar
//   sounds without a mallet).
// - A slot that is empty (its note is off the keyboard) leaves its mallet where it was, hidden.
// - Heads sit 50 units into the bar, measured from the touched bar's reference height.
// - Both pairs turn towards their hands; a mallet whose partner got no note (off the keyboard)
//   hangs straight down instead, and a pair with neither placed keeps its angles.
Mallets placeMallets(const Mallets& before, const KeyboardGeometry& g, const Voicing& v);

// Turns mallets a and b (a the first of the pair) towards their hand point, 220 units from the
// heads' midpoint: theta = atan2(dy, dx); the hand lies at theta - 90 when dx < 0, else at
// 90 + 0.3 theta; each rotation is -atan2(Px - x, Py - y) in degrees, rounded down.
void turnPair(MalletPose& a, MalletPose& b);

// showMallets(n): n > 0 shows all four, otherwise hides all four.
void showMallets(Mallets& m, int n);

// Mallet 1 in the single-note family: the light's left edge plus half the bar width,
// at the touch point's height.
MalletPose singleNoteMallet(const MalletPose& before, const KeyboardGeometry& g, int touched,
                            double touchY);

}  // namespace hm
