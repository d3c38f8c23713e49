#pragma once
// Draws the display tree and captures the screen. The SDL implementation is in platform/sdl.
#include <string>

#include "platform/ui/display.h"
#include "core/result.h"

namespace hm {

class Renderer : public MediaInfo {
public:
    ~Renderer() override = default;
    // Draws the whole stage and presents the frame.
    virtual void draw(Display& display) = 0;
    // The last drawn frame as a PNG / JPEG file.
    virtual ServiceResult savePng(const std::string& path) = 0;
    virtual ServiceResult saveJpeg(const std::string& path, int quality = 90) = 0;
    // Draws the stage and reads the picture (the drawing area, without the letterbox) into
    // frame, resized to fit, without presenting it: how a recording gets its frames.
    virtual ServiceResult capture(Display& display, PixelFrame& frame) = 0;
    // Drawable size in pixels.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
};

}  // namespace hm
