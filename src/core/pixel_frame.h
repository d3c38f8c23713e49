#pragma once
// A picture made by code rather than read from a file: a video frame, a captured screen.
// Bytes per pixel in memory order blue, green, red, and one unused (or alpha) byte, which is
// what both the video decoder and the renderer's native surfaces use, so no conversion is
// needed on either side.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hm {

struct PixelFrame {
    int width = 0, height = 0;
    size_t stride = 0;  // bytes from one row to the next (at least width * 4)
    std::vector<uint8_t> bytes;

    bool empty() const { return width <= 0 || height <= 0 || bytes.size() < stride * static_cast<size_t>(height); }
    // Sizes the buffer for w x h with rows aligned to 64 bytes (what fast converters want).
    void resize(int w, int h) {
        width = w;
        height = h;
        stride = (static_cast<size_t>(w) * 4 + 63) / 64 * 64;
        bytes.resize(stride * static_cast<size_t>(h));
    }
    const uint8_t* row(int y) const { return bytes.data() + stride * static_cast<size_t>(y); }
    uint8_t* row(int y) { return bytes.data() + stride * static_cast<size_t>(y); }
};

}  // namespace hm
