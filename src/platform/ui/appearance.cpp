/*
 * Reduces what the display would draw to one 64-bit number, so that two prints can be compared
 * instead of two trees. The content size is hashed first, then the stage is walked depth first,
 * every object feeding the same running hash. Order therefore matters: swapping two differing
 * visible siblings changes the print. Frame addresses are part of it, so prints are only
 * comparable within one run.
 */
#include "platform/ui/appearance.h"

#include <cstring>
#include <string>

namespace hm {

namespace {

// FNV-1a over the bytes of what is drawn.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void add(const T& v) {
        // Hashes the raw bytes of v, so T must be a plain value without padding or pointers to its
        // content.
        bytes(&v, sizeof v);
    }
    void add(const std::string& s) {
        // The length goes first so that neighbouring texts cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        add(s.size());
        bytes(s.data(), s.size());
    }
    void add(Color c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
};

void walk(const DisplayObject& o, Hash& h) {
    // What the renderer skips leaves no trace, so hiding an object changes the print once.
    if (!o.visible() || o.opacity() <= 0.001f) {
        // One byte marks the place, and the return skips the children too, so changes beneath a
        // hidden group leave the print alone.
        h.add(uint8_t{0});
        return;
    }
    h.add(static_cast<int>(o.kind()));
    Affine m = o.localTransform();
    h.add(m.a);
    h.add(m.b);
    h.add(m.c);
    h.add(m.d);
    h.add(m.tx);
    h.add(m.ty);
    h.add(o.opacity());
    h.add(o.width());
    h.add(o.height());
    switch (o.kind()) {
    case ObjectKind::Group: {
        const auto& g = static_cast<const Group&>(o);
        // Clipping counts only together with a size of the group's own.
        h.add(g.clipsChildren() && g.hasOwnSize());
        h.add(g.numChildren());
        for (const auto& c : g.children()) walk(*c, h);
        break;
    }
    case ObjectKind::Image: {
        const auto& i = static_cast<const Image&>(o);
        h.add(i.file());
        h.add(static_cast<int>(i.folder()));
        h.add(i.frame());
        h.add(i.frameCount());
        break;
    }
    case ObjectKind::RoundedRect: h.add(static_cast<const RoundedRect&>(o).cornerRadius); [[fallthrough]];
    case ObjectKind::Rect: {
        const auto& r = static_cast<const Rect&>(o);
        h.add(r.fill);
        h.add(r.stroke);
        h.add(r.strokeWidth);
        break;
    }
    case ObjectKind::Line: {
        const auto& l = static_cast<const Line&>(o);
        h.add(l.color);
        h.add(l.lineWidth);
        for (const Point& p : l.points) {
            h.add(p.x);
            h.add(p.y);
        }
        break;
    }
    case ObjectKind::Text: {
        const auto& t = static_cast<const Text&>(o);
        const TextStyle& s = t.style();
        h.add(t.text());
        h.add(s.font);
        h.add(s.size);
        h.add(s.color);
        h.add(static_cast<int>(s.align));
        h.add(s.wrapWidth);
        break;
    }
    case ObjectKind::Pixels: {
        const auto& p = static_cast<const PixelImage&>(o);
        h.add(p.serial());
        // The pixels are not read: a frame altered in place, with the same serial and address,
        // gives the same print.
        h.add(reinterpret_cast<uintptr_t>(p.frame().get()));
        break;
    }
    }
}

}  // namespace

uint64_t appearanceFingerprint(Display& display) {
    Hash h;
    h.add(display.contentWidth());
    h.add(display.contentHeight());
    walk(display.stage(), h);
    return h.h;
}

}  // namespace hm
