/*
 * Blends rows of pixels over a destination, either from a tinted source or from one fixed colour.
 * With SSE2 each row goes four pixels at a time through 16-bit lanes, and the scalar pixel
 * functions take what remains, or the whole row without SSE2. Both paths must round at the same
 * steps, or the last columns of a row would differ from the rest.
 */
#include "platform/sdl/soft_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hm {

namespace {

// x / 255 rounded down, for x up to 255 * 255: SDL divides so.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// Tints and rounds first, then multiplies by the tinted alpha and rounds again; merging the two
// divisions could change the low bit. Opaque white with tint alpha 128 gives sa = 128 and sr =
// 128; over white, k = 127 adds 127, so red ends at 255.
inline uint32_t tintedPixel(uint32_t s, uint32_t d, SoftTint t, bool dstAlpha) {
    uint32_t sa = div255((s >> 24) * t.a);
    uint32_t sr = div255(((s >> 16) & 0xFF) * t.r), sg = div255(((s >> 8) & 0xFF) * t.g), sb = div255((s & 0xFF) * t.b);
    sr = div255(sr * sa);
    sg = div255(sg * sa);
    sb = div255(sb * sa);
    const uint32_t k = 255 - sa;
    const uint32_t r = sr + div255(k * ((d >> 16) & 0xFF)), g = sg + div255(k * ((d >> 8) & 0xFF)),
                   b = sb + div255(k * (d & 0xFF));
    const uint32_t a = dstAlpha ? sa + div255(k * (d >> 24)) : 0;
    // No masks are needed: each colour is at most sa and each destination part at most 255 - sa,
    // so a sum never passes 255 into the next channel.
    return a << 24 | r << 16 | g << 8 | b;
}

// Expects r, g and b already multiplied by a. With r = 128, a = 128 and a destination red of 200,
// 127 * 200 / 255 rounds down to 99, giving 227.
inline uint32_t filledPixel(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a, bool dstAlpha) {
    const uint32_t k = 255 - a;
    const uint32_t nr = div255(k * ((d >> 16) & 0xFF)) + r, ng = div255(k * ((d >> 8) & 0xFF)) + g,
                   nb = div255(k * (d & 0xFF)) + b;
    const uint32_t na = dstAlpha ? div255(k * (d >> 24)) + a : 0;
    return na << 24 | nr << 16 | ng << 8 | nb;
}

#if defined(__SSE2__)
// Lanes are unsigned here: the largest sum, 65025 + 1 + 254 = 65280, still fits 16 bits, and the
// shifts must be logical because such values have the top bit set.
inline __m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels as 16-bit lanes (b, g, r, a, b, g, r, a).
inline __m128i tinted2(__m128i s, __m128i d, __m128i tint, __m128i colourLanes, __m128i keepTop) {
    s = div255(_mm_mullo_epi16(s, tint));
    // Copies lane 3 of each half, the tinted alpha, over that pixel's four lanes.
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    // Colours multiplied by alpha, alpha kept.
    const __m128i pre = _mm_or_si128(_mm_and_si128(div255(_mm_mullo_epi16(s, sa)), colourLanes),
                                     _mm_andnot_si128(colourLanes, s));
    const __m128i k = _mm_sub_epi16(_mm_set1_epi16(255), sa);
    // When the destination has no alpha, keepTop clears the alpha lanes, matching the scalar 0.
    return _mm_and_si128(_mm_add_epi16(pre, div255(_mm_mullo_epi16(k, d))), keepTop);
}
#endif

}  // namespace

void blendTinted(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h, SoftTint t,
                 bool dstAlpha) {
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = src + static_cast<long>(y) * srcPitch;
        uint32_t* d = dst + static_cast<long>(y) * dstPitch;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i tint = _mm_setr_epi16(t.b, t.g, t.r, t.a, t.b, t.g, t.r, t.a);
        const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
        const __m128i keepTop = dstAlpha ? _mm_set1_epi16(-1) : colourLanes;
        for (; x + 4 <= w; x += 4) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = tinted2(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), tint, colourLanes, keepTop);
            const __m128i hi = tinted2(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), tint, colourLanes, keepTop);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        // Carries on from the x the vector loop reached: a width of 10 leaves two pixels here.
        for (; x < w; ++x) d[x] = tintedPixel(s[x], d[x], t, dstAlpha);
    }
}

void blendFill(uint32_t* dst, int dstPitch, int w, int h, SoftTint c, bool dstAlpha) {
    // The colour multiplied by its alpha first, as SDL does.
    const uint32_t r = div255(uint32_t{c.r} * c.a), g = div255(uint32_t{c.g} * c.a), b = div255(uint32_t{c.b} * c.a);
    for (int y = 0; y < h; ++y) {
        uint32_t* d = dst + static_cast<long>(y) * dstPitch;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const auto a16 = static_cast<short>(dstAlpha ? c.a : 0);
        const __m128i add = _mm_setr_epi16(static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), a16,
                                           static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), a16);
        const auto k16 = static_cast<short>(255 - c.a);
        // A zero factor here and a zero a16 in the sum make the top byte 0 without a separate
        // mask.
        const auto kTop = static_cast<short>(dstAlpha ? 255 - c.a : 0);
        const __m128i k = _mm_setr_epi16(k16, k16, k16, kTop, k16, k16, k16, kTop);
        for (; x + 4 <= w; x += 4) {
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = _mm_add_epi16(div255(_mm_mullo_epi16(k, _mm_unpacklo_epi8(dp, zero))), add);
            const __m128i hi = _mm_add_epi16(div255(_mm_mullo_epi16(k, _mm_unpackhi_epi8(dp, zero))), add);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < w; ++x) d[x] = filledPixel(d[x], r, g, b, c.a, dstAlpha);
    }
}

}  // namespace hm
