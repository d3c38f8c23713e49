#pragma once
// Blending straight onto 32-bit pixels (8 bits of red, green and blue from bit 16 down, and
// alpha or nothing in the top byte), with the very arithmetic of SDL's software renderer, only
// several pixels at a time: the renderer draws a faded picture or a see-through fill onto a
// software window with these, and the pixels come out as SDL would have made them.
#include <cstdint>

namespace hm {

struct SoftTint {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A copy of w x h straight-alpha ARGB pixels blended over dst, each colour multiplied by the
// tint's and its alpha by the tint's alpha, as SDL blends a texture whose colour or alpha is
// modulated (pitches in pixels). With dstAlpha the top byte of dst is alpha and blended too,
// otherwise it is written 0.
void blendTinted(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h, SoftTint tint,
                 bool dstAlpha);

// A see-through colour (a below 255) blended over w x h pixels of dst, as SDL fills a
// rectangle with blending.
void blendFill(uint32_t* dst, int dstPitch, int w, int h, SoftTint colour, bool dstAlpha);

}  // namespace hm
