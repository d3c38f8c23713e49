// The video encoder: the colours it hands ffmpeg, a video made of frames and repeats read
// back picture by picture, and the ways it refuses or fails without leaving a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/atomic_file.h"
#include "core/folders.h"
#include "fakes/temp_folder.h"
#include "harness/video_probe.h"
#include "platform/sdl/video_encoder.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

struct Folder : test::TempFolder {
    Folder() : TempFolder("harmolin-encoder-") {}
};

// A picture of one opaque colour. The colour is given as red, green, blue but stored as blue,
// green, red, alpha, and each row is found through row(), since the stride may be wider than the
// picture.
PixelFrame filled(int w, int h, std::array<int, 3> rgb) {
    PixelFrame f;
    f.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = f.row(y) + static_cast<size_t>(x) * 4;
            p[0] = static_cast<uint8_t>(rgb[2]);
            p[1] = static_cast<uint8_t>(rgb[1]);
            p[2] = static_cast<uint8_t>(rgb[0]);
            p[3] = 255;
        }
    return f;
}

TEST(VideoEncoder, ColoursBecomeStudioRangeBt709) {
    // Red worked through: Y = 16 + 219 x 0.2126 = 62.6, so 63; Cb = 128 - 224 x 0.2126 / 1.8556 =
    // 102.3, so 102; Cr = 128 + 224 x 0.5 = 240.
    struct Case {
        std::array<int, 3> rgb, yuv;
    };
    // Y = 16 + 219 (0.2126 R + 0.7152 G + 0.0722 B), Cb and Cr 128 + 224 x the colour differences.
    const Case cases[] = {{{0, 0, 0}, {16, 128, 128}},     {{255, 255, 255}, {235, 128, 128}},
                          {{255, 0, 0}, {63, 102, 240}},   {{0, 255, 0}, {173, 42, 26}},
                          {{0, 0, 255}, {32, 240, 118}},   {{128, 128, 128}, {126, 128, 128}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rgb[0]) + "," + std::to_string(c.rgb[1]) + "," + std::to_string(c.rgb[2]));
        PixelFrame f = filled(6, 4, c.rgb);
        // What lies past the width on each row is never read.
        for (int y = 0; y < 4; ++y) std::fill(f.row(y) + 24, f.row(y) + f.stride, uint8_t{0x5a});
        std::vector<uint8_t> out;
        convertToYuv420(f, 6, 4, out);
        // Three planes one after another: 24 bytes of luma, then 3 x 2 of Cb and 3 x 2 of Cr, 36
        // in all. The loops below walk them by these offsets.
        ASSERT_EQ(out.size(), 6u * 4 + 2 * 3u * 2);
        for (size_t i = 0; i < 24; ++i) EXPECT_NEAR(out[i], c.yuv[0], 1) << "luma " << i;
        for (size_t i = 24; i < 30; ++i) EXPECT_NEAR(out[i], c.yuv[1], 1) << "Cb " << i;
        for (size_t i = 30; i < 36; ++i) EXPECT_NEAR(out[i], c.yuv[2], 1) << "Cr " << i;
    }
    // Colour is the average of each 2 x 2 block; brightness stays per pixel.
    PixelFrame half = filled(2, 2, {255, 0, 0});
    // Blacks out the lower of the two rows, so the single colour block holds two red and two black
    // pixels.
    uint8_t* p = half.row(1);
    std::fill(p, p + 8, uint8_t{0});
    std::vector<uint8_t> out;
    convertToYuv420(half, 2, 2, out);
    EXPECT_EQ(out[0], 63);
    EXPECT_EQ(out[2], 16);
    // Cb is halfway between 102 for red and 128 for black, which is 115; Cr is halfway between 240
    // and 128, which is 184.
    EXPECT_NEAR(out[4], 115, 1);
    EXPECT_NEAR(out[5], 184, 1);
}

TEST(VideoEncoder, FramesAndRepeatsMakeAVideoOfTheirLength) {
    Folder dir;
    VideoEncoderOptions o;
    o.target = dir.path + "/two.mp4";
    o.width = 65;  // odd sizes lose their last column or row
    o.height = 48;
    std::string why;
    auto e = VideoEncoder::start(o, &why);
    ASSERT_NE(e, nullptr) << why;
    // Frames are handed over at the size asked for, 65 wide; cutting them to 64 is left to the
    // encoder.
    ASSERT_TRUE(e->add(filled(65, 48, {255, 0, 0}), &why)) << why;
    for (int i = 0; i < 29; ++i) ASSERT_TRUE(e->repeat(&why)) << why;
    ASSERT_TRUE(e->add(filled(65, 48, {0, 0, 255}), &why)) << why;
    for (int i = 0; i < 29; ++i) ASSERT_TRUE(e->repeat(&why)) << why;
    // Repeats count as frames: 1 + 29 red and 1 + 29 blue. The frame rate is left at its default,
    // and the times probed below take these 60 frames as two seconds.
    EXPECT_EQ(e->frames(), 60);
    // Copied now, as the encoder is gone by the time the folder is looked for.
    const std::string work = e->workFolder();
    ASSERT_TRUE(e->finish("", &why)) << why;
    EXPECT_FALSE(e->finish("", &why)) << "finished once";
    e.reset();
    EXPECT_FALSE(fs::exists(work)) << "the encoder's own folder goes with it";

    std::string red = pictureAt(dir.path, "two.mp4", 0.5), blue = pictureAt(dir.path, "two.mp4", 1.5),
                last = pictureAt(dir.path, "two.mp4", 1.99);
    // The width read back is 64, the odd column having been dropped, with four bytes a pixel.
    ASSERT_EQ(red.size(), 64u * 48 * 4);
    // The probe's pixels begin with red, unlike those of PixelFrame.
    auto r = pixelOf(red, 64, 32, 24), b = pixelOf(blue, 64, 32, 24), l = pixelOf(last, 64, 32, 24);
    EXPECT_GT(r[0], 230);
    EXPECT_LT(r[2], 25);
    EXPECT_GT(b[2], 230);
    EXPECT_LT(b[0], 25);
    EXPECT_EQ(l, b) << "the pictures last to the end";
    // After a successful finish the target's folder must hold no leftover temporary file.
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_FALSE(isTempFileName(entry.path().filename().string())) << entry.path();
}

TEST(VideoEncoder, RefusalsAndFailuresSayWhyAndWriteNothing) {
    Folder dir;
    VideoEncoderOptions o;
    o.target = dir.path + "/v.mp4";
    o.width = 64;
    o.height = 48;
    std::string why;
    struct Bad {
        int w, h, fps;
        const char* program;
        const char* said;
    };
    // Each row breaks one thing and keeps the rest valid, so the message can only come from that
    // one. The last row has a good size and rate and so gets as far as starting the program.
    const Bad bad[] = {{1, 48, 30, "ffmpeg", "no picture"},
                       {64, 0, 30, "ffmpeg", "no picture"},
                       {64, 48, 0, "ffmpeg", "frame rate"},
                       {64, 48, 30, "harmolin-no-such-ffmpeg", "could not be started"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.said);
        VideoEncoderOptions x = o;
        x.width = b.w;
        x.height = b.h;
        x.fps = b.fps;
        x.ffmpeg = b.program;
        // Emptied so that the message of the case before cannot satisfy the search.
        why.clear();
        EXPECT_EQ(VideoEncoder::start(x, &why), nullptr);
        EXPECT_NE(why.find(b.said), std::string::npos) << why;
    }
    auto e = VideoEncoder::start(o, &why);
    ASSERT_NE(e, nullptr) << why;
    EXPECT_FALSE(e->add(filled(32, 48, {0, 0, 0}), &why));
    EXPECT_NE(why.find("does not fill"), std::string::npos) << why;
    // A refused frame does not end the encoder: a repeat is still accepted, even though no picture
    // has been taken yet.
    EXPECT_TRUE(e->repeat(&why));
    e.reset();  // given up: nothing written
    // No frames, or a sound file that is not there: refused, nothing written.
    e = VideoEncoder::start(o, &why);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->finish("", &why));
    EXPECT_NE(why.find("no frames"), std::string::npos) << why;
    // The new encoder is started before the assignment destroys the old one, so for a moment two
    // exist for the same target.
    e = VideoEncoder::start(o, &why);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->add(filled(64, 48, {0, 0, 0}), &why));
    // The missing sound file is noticed only here, after the frame was accepted, so this failure
    // comes from the last step of the work.
    EXPECT_FALSE(e->finish(dir.path + "/no-sound.wav", &why));
    EXPECT_NE(why.find("put the pictures and the sound together"), std::string::npos) << why;
    e.reset();
    EXPECT_FALSE(fs::exists(o.target));
    // Stronger than the check before it: temporary files beside the target would be found as well.
    EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace
}  // namespace hm
