// The generated pictures: they load, their double-resolution variants are exactly twice the
// size, sheets split into whole frames, pressed faces differ from normal ones, backgrounds stay
// quiet enough for text.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
const fs::path kRes = HARMOLIN_RESOURCES;

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Converts whatever the file holds to four bytes per pixel in the order R, G, B, A, which pixel()
// relies on. The loaded surface is freed here and the caller owns the converted one. The result is
// null if loading or conversion fails, so callers test it before use.
SurfacePtr load(const std::string& rel) {
    SDL_Surface* raw = IMG_Load((kRes / rel).c_str());
    if (!raw) return {nullptr, SDL_FreeSurface};
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return {conv, SDL_FreeSurface};
}

// The pitch is the row length in bytes and may exceed four times the width, so rows are stepped by
// it. With a pitch of 192, pixel (2, 1) starts at byte 192 + 8 = 200. Coordinates are not checked,
// and the pointer is valid only while the surface lives.
const uint8_t* pixel(const SDL_Surface* s, int x, int y) {
    return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

struct Sized {
    const char* path;
    int w, h;
};

TEST(Pictures, BaseSizesAndDoubleResolutionVariants) {
    const Sized table[] = {
        {"images/keySilver.png", 48, 280},     {"images/keyGold.png", 48, 280},
        {"images/keyWood.png", 48, 280},       {"images/mallets/M1.png", 36, 400},
        {"images/closebtn.png", 44, 44},       {"images/checkSheet.png", 80, 40},
        {"images/widget-stepper.png", 500, 40}, {"images/ledR.png", 60, 60},
        {"images/ledG.png", 60, 60},           {"images/warning.png", 60, 60},
        {"images/arrowsUpDown.png", 35, 560},  {"images/menuBackgnd2.png", 1280, 800},
        {"images/helpBckgnd.png", 1280, 800},  {"images/practiceBckgnd.png", 1280, 800},
        {"images/HLIcon.png", 128, 128},       {"images/HLIcon256.png", 256, 256},
        {"images/fb_default.png", 64, 64},     {"images/tw_over.png", 64, 64},
        {"badges/appstore_en.png", 180, 62},   {"badges/google-play-badge-it.png", 180, 59},
        {"badges/amazon-badge-en.png", 180, 61}, {"widget_ios/button/blueLarge/default.png", 240, 56},
        {"widget_ios/button/HLLarge/defMetro.png", 52, 52},
    };
    for (const auto& t : table) {
        auto one = load(t.path);
        std::string rel = t.path;
        auto two = load(rel.substr(0, rel.size() - 4) + "@2x.png");
        // Both pictures must have loaded before their sizes are read below.
        ASSERT_TRUE(one && two) << t.path;
        EXPECT_EQ(one->w, t.w) << t.path;
        EXPECT_EQ(one->h, t.h) << t.path;
        EXPECT_EQ(two->w, 2 * one->w) << t.path;
        EXPECT_EQ(two->h, 2 * one->h) << t.path;
    }
    auto splash = load("images/vibeSplash.jpg");
    ASSERT_TRUE(splash);
    // The splash has no fixed size here, only the 1280 x 800 shape of the backgrounds: 1280 / 800
    // = 1.6.
    EXPECT_NEAR(static_cast<double>(splash->w) / splash->h, 1.6, 0.01);
}

// Mean absolute difference of two same-sized pictures, 0..1 over RGBA.
double difference(const SDL_Surface* a, const SDL_Surface* b) {
    // Walks the size of the first picture, so the second must be at least as large. Two pictures
    // 51 levels apart in R, G and B with equal alpha score 3 x 51 / (4 x 255) = 0.15.
    double acc = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            for (int c = 0; c < 4; ++c) acc += std::abs(pixel(a, x, y)[c] - pixel(b, x, y)[c]);
    return acc / (255.0 * 4 * a->w * a->h);
}

TEST(Pictures, PressedFacesDifferVisiblyFromNormalOnes) {
    const std::pair<const char*, const char*> pairs[] = {
        {"widget_ios/button/blackLarge/default.png", "widget_ios/button/blackLarge/over.png"},
        {"widget_ios/button/redLarge/default.png", "widget_ios/button/redLarge/over.png"},
        {"widget_ios/button/blackLargeGreen/default.png", "widget_ios/button/blackLargeGreen/over.png"},
        {"widget_ios/button/blueLarge/default.png", "widget_ios/button/blueLarge/over.png"},
        {"widget_ios/button/HLLarge/default.png", "widget_ios/button/HLLarge/over.png"},
        {"widget_ios/button/HLLarge/defMetro.png", "widget_ios/button/HLLarge/overMetro.png"},
        {"widget_ios/button/HLLarge/defMetroSet.png", "widget_ios/button/HLLarge/overMetroSet.png"},
        {"widget_ios/button/HLLarge/defBBOnOff.png", "widget_ios/button/HLLarge/overBBOnOff.png"},
        {"images/fb_default.png", "images/fb_over.png"},
        {"images/tw_default.png", "images/tw_over.png"},
    };
    for (const auto& [normal, pressed] : pairs) {
        auto a = load(normal), b = load(pressed);
        ASSERT_TRUE(a && b) << normal;
        ASSERT_EQ(a->w, b->w);
        // 0.08 is an average of about 20 levels over all four channels, or about 27 per colour
        // channel when the alpha is the same.
        EXPECT_GT(difference(a.get(), b.get()), 0.08) << normal << " and " << pressed << " look the same";
    }
}

TEST(Pictures, TheFourIconsAreDifferentPictures) {
    const char* icons[] = {"default", "defMetro", "defMetroSet", "defBBOnOff"};
    // Starting j after i compares each pair once, six in all, and never an icon with itself.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            auto a = load(std::string("widget_ios/button/HLLarge/") + icons[i] + ".png");
            auto b = load(std::string("widget_ios/button/HLLarge/") + icons[j] + ".png");
            ASSERT_TRUE(a && b);
            EXPECT_GT(difference(a.get(), b.get()), 0.03) << icons[i] << " vs " << icons[j];
        }
}

TEST(Pictures, SheetFramesDifferFromEachOther) {
    struct Sheet {
        const char* path;
        int frames;
    };
    for (const Sheet& s : {Sheet{"images/checkSheet.png", 2}, Sheet{"images/widget-stepper.png", 5}}) {
        auto img = load(s.path);
        ASSERT_TRUE(img);
        // Frames lie side by side, so a remainder would shift the later ones off their true edges.
        // The sheets give 80 / 2 = 40 and 500 / 5 = 100 pixels per frame.
        ASSERT_EQ(img->w % s.frames, 0) << s.path;
        const int fw = img->w / s.frames;
        for (int a = 0; a < s.frames; ++a)
            for (int b = a + 1; b < s.frames; ++b) {
                // The same measure as difference(), but between two column ranges of one picture:
                // in the stepper sheet frame 3 begins at x = 300.
                double acc = 0;
                for (int y = 0; y < img->h; ++y)
                    for (int x = 0; x < fw; ++x)
                        for (int c = 0; c < 4; ++c)
                            acc += std::abs(pixel(img.get(), a * fw + x, y)[c] - pixel(img.get(), b * fw + x, y)[c]);
                // A low bar, so a small mark is enough. A pixel going from opaque black to opaque
                // white scores 0.75, so in a 100 x 40 frame 27 such pixels pass: 27 x 0.75 / 4000
                // is just over 0.005.
                EXPECT_GT(acc / (255.0 * 4 * fw * img->h), 0.005) << s.path << " frames " << a << " and " << b;
            }
    }
}

TEST(Pictures, MalletHeadSitsAtThePivot) {
    auto m = load("images/mallets/M1@2x.png");
    ASSERT_TRUE(m);
    // The head is widest at the pivot (5 % down); the shaft below is narrow.
    auto opaqueWidth = [&](int y) {
        int n = 0;
        // The comparison adds 0 or 1, so this counts the pixels in the row that are more than
        // about half opaque; faint edge pixels are left out.
        for (int x = 0; x < m->w; ++x) n += pixel(m.get(), x, y)[3] > 128;
        return n;
    };
    // At 72 x 800, twice the base size, this reads row 40 and wants more than 54 opaque pixels.
    // The shaft is read at row 400 and must have fewer than 24, but at least one.
    EXPECT_GT(opaqueWidth(m->h / 20), m->w * 3 / 4);
    EXPECT_LT(opaqueWidth(m->h / 2), m->w / 3);
    EXPECT_GT(opaqueWidth(m->h / 2), 0);
    EXPECT_EQ(pixel(m.get(), 0, m->h / 2)[3], 0);  // transparent beside the shaft
}

TEST(Pictures, BackgroundsAreQuietEnoughForText) {
    for (const char* bg : {"images/menuBackgnd2.png", "images/helpBckgnd.png", "images/practiceBckgnd.png"}) {
        auto img = load(bg);
        ASSERT_TRUE(img) << bg;
        double sum = 0, sq = 0;
        int n = 0;
        // Every fourth pixel each way is enough for an average: 320 x 200 = 64000 samples from a
        // 1280 x 800 picture.
        for (int y = 0; y < img->h; y += 4)
            for (int x = 0; x < img->w; x += 4) {
                const uint8_t* p = pixel(img.get(), x, y);
                // The three weights add up to 1, so white gives 1.0 and black 0. Alpha is ignored.
                double l = (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
                sum += l;
                sq += l * l;
                ++n;
            }
        // The spread comes from the mean of the squares minus the square of the mean, so one pass
        // is enough. Half the samples at 0.1 and half at 0.3 give a mean of 0.2 and a deviation of
        // sqrt(0.05 - 0.04) = 0.1, which passes both limits.
        double mean = sum / n, sd = std::sqrt(sq / n - mean * mean);
        EXPECT_LT(mean, 0.3) << bg;
        EXPECT_LT(sd, 0.12) << bg;
    }
}

}  // namespace
