// The blends drawn straight onto a software window make the very pixels SDL's software
// renderer makes for the same copy or fill: checked against a software renderer on a surface
// of each window format, over every alpha and a range of colours.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/soft_blend.h"

namespace hm {
namespace {

// Each test draws the same pixels twice, once through SDL's software renderer on a Target surface
// and once through blendTinted or blendFill on a plain vector, and compares the two word for word.
// Both start from the same random destination, which is made anew for each tint or colour. The
// generators have fixed seeds, so a failing case comes back on the next run with the same standard
// library. A mismatch stops the test and reports its first differing pixel.
constexpr int kW = 67, kH = 9;  // not a multiple of four: the last pixels of a row too

// Owns a 32-bit surface and the software renderer that draws into its memory, so results can be
// read from the surface directly. If the surface cannot be made, the renderer stays null too,
// which is why the tests check only the renderer before using the rest.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    explicit Target(Uint32 format) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    // The renderer goes first because it draws into the surface.
    ~Target() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    uint32_t* pixels() const { return static_cast<uint32_t*>(surface->pixels); }
    // SDL gives the pitch in bytes; at four bytes a pixel, dividing by 4 gives the row stride in
    // pixels. It may be larger than kW, so fill and read step by it, while the vectors are packed
    // at exactly kW a row.
    int pitch() const { return surface->pitch / 4; }
    void fill(const std::vector<uint32_t>& px) const {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) pixels()[y * pitch() + x] = px[static_cast<size_t>(y * kW + x)];
    }
    std::vector<uint32_t> read() const {
        std::vector<uint32_t> px;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) px.push_back(pixels()[y * pitch() + x]);
        return px;
    }
};

// Pixels of every kind: each alpha from none to whole (0 and 255 among them), random colours.
std::vector<uint32_t> randomPixels(std::mt19937& rng, bool withAlpha) {
    std::vector<uint32_t> px(static_cast<size_t>(kW * kH));
    for (size_t i = 0; i < px.size(); ++i) {
        uint32_t p = rng() & 0xFFFFFF;
        // The test for 5 comes before the one for 7: index 0 and 35 get alpha 255, 7 and 14 get 0,
        // and 1 gets a random one.
        const uint32_t a = i % 5 == 0 ? 255u : i % 7 == 0 ? 0u : static_cast<uint32_t>(rng() & 0xFF);
        // Without alpha the top byte is left 0, and it still takes part in the later comparison of
        // whole words.
        px[i] = p | (withAlpha ? a << 24 : 0u);
    }
    return px;
}

struct Case {
    const char* what;
    Uint32 format;
};
const Case kFormats[] = {{"a window without alpha", SDL_PIXELFORMAT_RGB888},
                         {"a window with alpha", SDL_PIXELFORMAT_ARGB8888}};

TEST(SoftBlend, ATintedCopyIsSdlsPixelForPixel) {
    std::mt19937 rng(7);
    std::vector<SoftTint> tints;
    // White runs from alpha 0 to 254. Full alpha comes with the coloured tints below, where each
    // odd k is opaque.
    for (int a = 0; a < 255; ++a) tints.push_back({255, 255, 255, static_cast<uint8_t>(a)});  // a faded image
    for (int k = 0; k < 40; ++k)  // coloured texts, faded or not
        tints.push_back({static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                         static_cast<uint8_t>(k % 2 ? 255 : rng())});
    for (const Case& c : kFormats) {
        Target t(c.format);
        ASSERT_TRUE(t.renderer) << SDL_GetError();
        SDL_Texture* tex = SDL_CreateTexture(t.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH);
        ASSERT_NE(tex, nullptr) << SDL_GetError();
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        for (const SoftTint& tint : tints) {
            const std::vector<uint32_t> src = randomPixels(rng, true), dst = randomPixels(rng, c.format == SDL_PIXELFORMAT_ARGB8888);
            // SDL takes the pitch in bytes, here 67 * 4 = 268.
            SDL_UpdateTexture(tex, nullptr, src.data(), kW * 4);
            SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(tex, tint.a);
            t.fill(dst);
            // The null rectangles copy the whole texture over the whole target; both are kW by kH,
            // so nothing is scaled.
            ASSERT_EQ(SDL_RenderCopy(t.renderer, tex, nullptr, nullptr), 0);
            // SDL may queue drawing commands. Without the flush, reading the surface's memory
            // could still give the old destination pixels.
            SDL_RenderFlush(t.renderer);
            const std::vector<uint32_t> sdl = t.read();
            std::vector<uint32_t> ours = dst;
            blendTinted(src.data(), kW, ours.data(), kW, kW, kH, tint, c.format == SDL_PIXELFORMAT_ARGB8888);
            size_t differ = 0, first = 0;
            // Counts the differing pixels and keeps the index of the first: differ++ runs only on
            // a mismatch and is 0 just once.
            for (size_t i = 0; i < ours.size(); ++i)
                if (ours[i] != sdl[i] && differ++ == 0) first = i;
            ASSERT_EQ(differ, 0u) << c.what << ", tint " << int(tint.r) << "," << int(tint.g) << "," << int(tint.b)
                                  << " alpha " << int(tint.a) << ": source " << std::hex << src[first] << " over "
                                  << dst[first] << " gives " << ours[first] << ", SDL " << sdl[first];
        }
        SDL_DestroyTexture(tex);
    }
}

TEST(SoftBlend, ASeeThroughFillIsSdlsPixelForPixel) {
    std::mt19937 rng(11);
    for (const Case& c : kFormats) {
        Target t(c.format);
        ASSERT_TRUE(t.renderer) << SDL_GetError();
        SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND);
        // Covers the see-through alphas 1 to 254; a fill with alpha 0 or 255 is not compared here.
        for (int a = 1; a < 255; ++a) {
            const SoftTint colour{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                  static_cast<uint8_t>(a)};
            const std::vector<uint32_t> dst = randomPixels(rng, c.format == SDL_PIXELFORMAT_ARGB8888);
            t.fill(dst);
            SDL_SetRenderDrawColor(t.renderer, colour.r, colour.g, colour.b, colour.a);
            ASSERT_EQ(SDL_RenderFillRect(t.renderer, nullptr), 0);
            SDL_RenderFlush(t.renderer);
            const std::vector<uint32_t> sdl = t.read();
            std::vector<uint32_t> ours = dst;
            blendFill(ours.data(), kW, kW, kH, colour, c.format == SDL_PIXELFORMAT_ARGB8888);
            size_t differ = 0, first = 0;
            for (size_t i = 0; i < ours.size(); ++i)
                if (ours[i] != sdl[i] && differ++ == 0) first = i;
            ASSERT_EQ(differ, 0u) << c.what << ", alpha " << a << ": over " << std::hex << dst[first] << " gives "
                                  << ours[first] << ", SDL " << sdl[first];
        }
    }
}

}  // namespace
}  // namespace hm
