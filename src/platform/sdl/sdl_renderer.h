#pragma once
// The SDL_Renderer implementation of Renderer: textures for images and texts (cached), shapes
// as triangle geometry, letterboxed to the logical drawing area.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/folders.h"
#include "platform/sdl/media_paths.h"
#include "platform/ui/renderer.h"

namespace hm {

class SdlRenderer : public Renderer {
public:
    SdlRenderer(SDL_Renderer* renderer, const Folders& folders, int logicalW, int logicalH);
    ~SdlRenderer() override;

    void draw(Display& display) override;
    ServiceResult savePng(const std::string& path) override;
    ServiceResult saveJpeg(const std::string& path, int quality = 90) override;
    ServiceResult capture(Display& display, PixelFrame& frame) override;
    int pixelWidth() const override;
    int pixelHeight() const override;
    Point measureText(const std::string& text, const TextStyle& style) override;
    Point imageSize(const std::string& file, Folder folder) override;

    float pixelsPerUnit() const { return ppu_; }
    size_t cachedTextCount() const { return texts_.size(); }
    size_t cachedImageCount() const { return images_.size(); }
    size_t pixelTextureCount() const { return pixelTextures_.size(); }

private:
    struct Tex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;  // pixels
        float scale = 1;   // pixels per logical unit of the file (2 for "@2x")
        uint64_t lastUsed = 0;
    };
    using TextKey = std::tuple<std::string, int, std::string, int, int>;  // font, px, text, wrap px, align

    void drawTree(Display& display);
    void drawObject(const DisplayObject& o, const Affine& parent, float parentAlpha);
    void fillPolygon(const std::vector<Point>& pts, const Affine& m, Color c, float alpha);
    void strokePolygon(const std::vector<Point>& pts, const Affine& m, Color c, float width, float alpha);
    void drawQuadTexture(SDL_Texture* t, const Affine& m, float w, float h, float u0, float u1, Color c,
                         float alpha);
    void drawSegment(Point a, Point b, const Affine& m, Color c, float width, float alpha);
    Tex* image(const std::string& file, Folder folder);
    Tex* text(const std::string& s, const TextStyle& style);
    TTF_Font* font(const std::string& name, int px);
    void warnOnce(const std::string& what);
    void evict();
    ServiceResult readPixels(SDL_Surface** out);
    // Pictures made by code (PixelImage): one streaming texture each, refreshed when the
    // image's serial changes and dropped when the image was not drawn in the last frame.
    struct PixelTex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t serial = 0;
        uint64_t lastUsed = 0;
    };
    SDL_Texture* pixelTexture(const PixelImage& image);
    void dropUnusedPixelTextures();
    std::map<const PixelImage*, PixelTex> pixelTextures_;

    SDL_Renderer* r_;
    const Folders& folders_;
    int lw_, lh_;
    float ppu_ = 1;
    Display* last_ = nullptr;
    uint64_t frame_ = 0;
    std::map<std::string, Tex> images_;
    std::map<TextKey, Tex> texts_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> warned_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> idx_;
    std::vector<SDL_Rect> clips_;
    std::vector<Point> outline_;
};

}  // namespace hm
