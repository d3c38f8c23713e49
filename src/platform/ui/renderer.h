#pragma once
// Draws the display tree and captures the screen. The SDL implementation is in platform/sdl.
#include <cstdint>
#include <string>

#include "platform/ui/display.h"
#include "core/result.h"

namespace hm {

// What a renderer did, counted from its start.
struct RenderStats {
    uint64_t presented = 0;     // frames drawn and shown
    uint64_t skipped = 0;       // frames in which nothing changed: neither drawn nor shown
    uint64_t treeDraws = 0;     // whole-stage draws, those for captures included
    uint64_t cacheBuilds = 0;   // pictures made of groups that stopped changing
    uint64_t cachedGroups = 0;  // groups drawn from their picture in the last frame shown
};

class Renderer : public MediaInfo {
public:
    ~Renderer() override = default;
    // Draws the stage and presents the frame, when anything on the stage changed since the
    // frame last shown, something animates, or the window asked for it (invalidate);
    // otherwise does nothing at all.
    virtual void draw(Display& display) = 0;
    // The next draw draws and presents even when nothing changed (the window was exposed or
    // resized).
    virtual void invalidate() = 0;
    // The last drawn frame as a PNG / JPEG file.
    virtual ServiceResult savePng(const std::string& path) = 0;
    virtual ServiceResult saveJpeg(const std::string& path, int quality = 90) = 0;
    // Draws the stage and reads the picture (the drawing area, without the letterbox) into
    // frame, resized to fit, without presenting it: how a recording gets its frames.
    virtual ServiceResult capture(Display& display, PixelFrame& frame) = 0;
    // Drawable size in pixels.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    virtual RenderStats stats() const = 0;
    // The drawing back end in use ("opengl", "software", ...).
    virtual std::string driverName() const = 0;
};

}  // namespace hm
