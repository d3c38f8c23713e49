/*
 * Computes mallet poses from a voicing and the keyboard geometry. placeMallets starts from the
 * previous poses, moves the heads that have a note, then turns mallets 1-2 and 3-4 as pairs, so
 * all positions must be set before any turning.
 */
#include "harmony/mallets.h"

#include <cmath>
#include <numbers>

namespace hm {

namespace {
constexpr double kDeg = 180.0 / std::numbers::pi;

int rotationTowards(double hx, double hy, double px, double py) {
    // Passing x before y measures the angle from straight down: a hand right below gives 0, one
    // level to the right gives -90. floor matters for negatives, as -0.5 becomes -1 where a plain
    // cast gives 0.
    return static_cast<int>(std::floor(-std::atan2(px - hx, py - hy) * kDeg));
}
}  // namespace

Mallets createMallets(double H) {
    Mallets m;
    for (size_t k = 0; k < m.size(); ++k) m[k] = MalletPose{false, 200.0 * (k + 1), 0.45 * H, 0};
    return m;
}

void turnPair(MalletPose& a, MalletPose& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    const double theta = std::atan2(dy, dx) * kDeg;
    // Level heads have theta 0 and a hand at 90, straight below; theta 20 gives 96. Level but
    // crossed heads have theta 180, again giving 90.
    const double phi = dx < 0 ? theta - 90 : theta + (90 - 0.7 * theta);
    const double px = mx + kMalletHandDistance * std::cos(phi / kDeg);
    const double py = my + kMalletHandDistance * std::sin(phi / kDeg);
    a.rotation = rotationTowards(a.x, a.y, px, py);
    b.rotation = rotationTowards(b.x, b.y, px, py);
}

Mallets placeMallets(const Mallets& before, const KeyboardGeometry& g, const Voicing& v) {
    Mallets m = before;
    if (!isBar(v.touched)) return m;
    const BarGeometry& t = g.at(v.touched);
    auto headY = [&](const BarGeometry& b) {
        return b.isSharp ? t.refY - kMalletHeadOffset : t.refY + kMalletHeadOffset;
    };
    m[0].x = t.bar.centerX();
    m[0].y = headY(t);

    // Which mallets this placement put on a sounding bar.
    std::array<bool, 4> placed{true, false, false, false};
    const int n = v.intervalCount;
    for (int i = 1; i <= n && i <= 4; ++i) {
        // Three notes use mallets 2 to 4; with four, slot 1 takes mallet 1 over from the touched
        // bar.
        const int k = n < 4 ? i + 1 : i;
        if (k > 4) break;
        MalletPose& mk = m[static_cast<size_t>(k - 1)];
        const int b = v.slots[static_cast<size_t>(i - 1)];
        if (b == 0) {
            mk.visible = false;  // its note is off the keyboard: no mallet stands for it
            continue;
        }
        const BarGeometry& cb = g.at(b);
        mk.x = cb.bar.centerX();
        mk.y = headY(cb);
        mk.visible = true;
        placed[static_cast<size_t>(k - 1)] = true;
    }
    // The preset true stood for the touched bar, which has no mallet when there are four notes.
    if (n == 4) placed[0] = v.slots[0] != 0;
    for (size_t a = 0; a < 4; a += 2) {
        if (placed[a] && placed[a + 1]) turnPair(m[a], m[a + 1]);
        else if (placed[a]) m[a].rotation = 0;  // its partner's note is off the keyboard
        else if (placed[a + 1]) m[a + 1].rotation = 0;
    }
    return m;
}

void showMallets(Mallets& m, int n) {
    for (MalletPose& p : m) p.visible = n > 0;
}

MalletPose singleNoteMallet(const MalletPose& before, const KeyboardGeometry& g, int touched,
                            double touchY) {
    // Starting from the old pose keeps its rotation.
    MalletPose p = before;
    if (!isBar(touched)) return p;
    p.x = g.at(touched).light.x + g.width / 2;
    p.y = touchY;
    p.visible = true;
    return p;
}

}  // namespace hm
