#pragma once
// The SDL_Renderer implementation of Renderer: textures for images and texts (cached), shapes
// as triangle geometry, letterboxed to the logical drawing area.
//
// Frames: a frame is drawn only when the stage's change number moved, something animates or
// the window asked for it. Within a frame, a group of many objects that has not changed for a
// few frames (the Coach's keyboard) is drawn once into a picture of its own and from then on
// as that one picture, until it changes or moves. A picture is made a band of rows per frame
// (the group drawn as it is meanwhile), so that making it never costs one frame much. A child
// that changes while the picture stands (a readout counting the beats, the lights of the keys)
// is left out of the picture made next and drawn over it every frame, so that the rest is not
// drawn into a new picture each time it changes.
//
// On a software window, a copy drawn faded or tinted and a see-through fill are blended onto
// the window's pixels here (soft_blend), several pixels at a time, with SDL's own arithmetic:
// the same pixels for a fraction of the work, which a cross-fade does for every object of two
// screens. Their pixels are kept for that, and each size a copy is drawn at once it is scaled.
#include <SDL.h>
#include <SDL_ttf.h>

#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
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
    void invalidate() override { invalid_ = true; }
    ServiceResult savePng(const std::string& path) override;
    ServiceResult saveJpeg(const std::string& path, int quality = 90) override;
    ServiceResult capture(Display& display, PixelFrame& frame) override;
    int pixelWidth() const override;
    int pixelHeight() const override;
    RenderStats stats() const override;
    std::string driverName() const override;
    Point measureText(const std::string& text, const TextStyle& style) override;
    Point imageSize(const std::string& file, Folder folder) override;

    // A device reset lost every texture; they are made again as they are needed.
    void deviceLost();

    float pixelsPerUnit() const { return ppu_; }
    size_t cachedTextCount() const { return texts_.size(); }
    size_t cachedImageCount() const { return images_.size(); }
    size_t pixelTextureCount() const { return pixelTextures_.size(); }
    // Images that were decoded by the workers before they were first drawn.
    size_t imagesDecodedAhead() const { return decodedAhead_; }
    // Whether the object was drawn as part of a picture (its own or a group's above it) in the
    // last frame drawn.
    bool keptAsPicture(const DisplayObject* object) const;
    // Whether the group was drawn from a picture of its own in the last frame drawn.
    bool hasOwnPicture(const DisplayObject* group) const;
    // Whether faded copies and see-through fills may be blended onto a software window here
    // (on by default; off, SDL draws every one of them); and how many were, from the start.
    void setDirectBlending(bool on) { directAllowed_ = on; }
    uint64_t directBlends() const { return directBlends_; }

private:
    struct Tex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;  // pixels
        float scale = 1;   // pixels per logical unit of the file (2 for "@2x")
        uint64_t lastUsed = 0;
    };
    using TextKey = std::tuple<std::string, int, std::string, int, int>;  // font, px, text, wrap px, align
    // What an object's texture was the last time it was drawn unchanged.
    struct Memo {
        uint64_t change = 0;
        Tex* tex = nullptr;
    };
    // A group's picture: valid while the group keeps its change number and its place.
    struct GroupPicture {
        uint64_t change = 0;
        Affine m;
        float scaleX = 0, scaleY = 0;  // the renderer's scale it was made for
        int stableFrames = 0;  // frames drawn in a row with the group unchanged
        int leaves = 0;        // objects drawn the last time it was drawn directly
        bool seen = false;     // visited in the frame being drawn
        bool ready = false;    // made whole: drawn as the picture
        int band = -1;         // while it is being made: the first row still to read back
        // The group's own clip box when it was last looked at.
        bool clip = false;
        float clipW = 0, clipH = 0;
        SDL_Texture* tex = nullptr;     // for blending over anything
        SDL_Texture* opaque = nullptr;  // laid over black, copied where only black lies beneath
        int w = 0, h = 0;               // pixels
        size_t pixels = 0;              // held by both textures
        std::vector<SDL_Rect> parts;    // what holds anything, in the picture's pixels
        SDL_FRect dst{};                // logical units
        // The group's children when it was last looked at, their change numbers, and which of
        // them are drawn over the picture rather than inside it.
        std::vector<const DisplayObject*> kids;
        std::vector<uint64_t> kidChanges;
        std::vector<char> kidLive;
    };
    enum class Kids { All, InPicture, Live };

    void drawTree(Display& display);
    // Returns how many drawable objects it drew (its own, or those below a group).
    int drawObject(const DisplayObject& o, const Affine& parent, float parentAlpha);
    int drawChildren(const Group& g, const Affine& m, float alpha, Kids which = Kids::All,
                     const GroupPicture* p = nullptr);
    // Whether what the group shows changed since it was last looked at, beyond the children
    // drawn over its picture; a child that changed under a standing picture is drawn over the
    // next one.
    bool pictureStale(const Group& g, const Affine& m, GroupPicture& p);
    // A child drawn over the picture that something drawn after it inside the picture
    // overlaps: the order would be wrong, so the group gets no picture.
    bool liveKidCovered(const Group& g, const GroupPicture& p) const;
    // Starts making the group's picture: its place, size and textures, and the group drawn
    // into the target.
    bool startPicture(const Group& g, const Affine& m, GroupPicture& p);
    // Reads the next band of it back into its textures, within the frame's budget of rows;
    // false when it cannot be made (it is dropped then).
    bool buildBand(GroupPicture& p);
    void dropPicture(GroupPicture& p);
    void dropPictures();
    void drawPicture(const GroupPicture& p, float alpha);
    // The parts of rows [y, y + rows) of the picture, from their pixels in pixels_.
    void findParts(int w, int y, int rows, GroupPicture& p);
    void fillPolygon(const std::vector<Point>& pts, const Affine& m, Color c, float alpha);
    void fillBox(const Affine& m, float w, float h, Color c, float alpha);
    void strokePolygon(const std::vector<Point>& pts, const Affine& m, Color c, float width, float alpha);
    void drawQuadTexture(const Tex& t, const Affine& m, float w, float h, float u0, float u1, Color c, float alpha);
    // The part [u0, u1] x [v0, v1] of a texture (fractions) into the box (x, y, w, h) of the
    // local frame m maps to the screen.
    void drawTexturePart(const Tex& t, const Affine& m, float x, float y, float w, float h, float u0, float v0,
                         float u1, float v1, Color c, float alpha);
    // A picture in nine parts: corners at their own size, edges stretched along, the middle both ways.
    // An upright copy into the box (x, y, w, h) of stage units, on whole screen pixels where the
    // renderer would otherwise cut them.
    void snappedCopy(SDL_Texture* t, const SDL_Rect& src, float x, float y, float w, float h);
    void drawNineSlice(const Tex& t, const Affine& m, float w, float h, float u0, float u1, float inset, float alpha);
    void drawSegment(Point a, Point b, const Affine& m, Color c, float width, float alpha);
    // Straight onto the software window's pixels, when it can be done as SDL would do it there:
    // the part src of a kept texture, tinted by col, into the box (x, y, w, h) as snappedCopy
    // lays it; a see-through fill of rc (stage units). False: SDL is to draw it.
    bool directCopy(SDL_Texture* t, const SDL_Rect& src, float x, float y, float w, float h, SDL_Color col);
    bool directFill(const SDL_FRect& rc, SDL_Color col);
    // The window's pixels, with everything SDL was asked to draw before drawn into them.
    uint32_t* windowPixels();
    // Whether this frame may be drawn onto the window's pixels (window_), found as it starts.
    void findWindowPixels();
    // A texture's pixels kept for directCopy (straight alpha ARGB), and let go with it: argb
    // when it was made already (it is taken), else the surface itself when it is ARGB (taken too:
    // surface is then null), else a copy of it.
    void keepPixels(SDL_Texture* t, SDL_Surface*& surface, SDL_Surface* argb);
    void destroyTexture(SDL_Texture* t);
    bool clearWith(const Affine& m, float w, float h, Color c, float alpha);
    void applyClip();
    // Scales the drawing area to the output: letterboxed, or over all of it when the bars
    // would be thinner than a unit (the drawing area follows the screen's shape to a unit).
    void fitToOutput();
    Tex* image(const std::string& file, Folder folder);
    // Images decoded off the UI thread: an object drawn at no opacity yet (a screen about to
    // fade in) has its pictures decoded by workers meanwhile, and image() takes them from
    // there, waiting for any still under way.
    struct Decoded {
        SDL_Surface* surface = nullptr;
        SDL_Surface* argb = nullptr;  // for a software window: its pixels as ARGB, when it has alpha
        float scale = 1;
    };
    std::string imageKey(const std::string& file, Folder folder, std::string* path) const;
    static Decoded decode(const std::string& path, bool want2x, bool argb);
    void prefetchImages(const DisplayObject& o);
    void collectImages(const DisplayObject& o, std::vector<std::pair<std::string, std::string>>& out);
    void waitForDecoding();
    void prepareTexts(const DisplayObject& o);
    std::unordered_map<std::string, std::shared_future<Decoded>> decoding_;
    std::vector<std::future<void>> decoders_;
    std::unordered_map<const DisplayObject*, uint64_t> prefetched_;  // change number last looked at
    size_t decodedAhead_ = 0;
    Tex* text(const std::string& s, const TextStyle& style);
    Tex* memoTexture(const DisplayObject& o);
    TTF_Font* font(const std::string& name, int px);
    void warnOnce(const std::string& what);
    void evict();
    void dropTextures();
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
    bool targets_ = false;  // render targets work: group pictures can be made
    Display* last_ = nullptr;
    uint64_t drawnChange_ = 0;  // the stage's change number of the frame last shown
    bool invalid_ = true;
    bool building_ = false;  // drawing into a group's picture
    // SDL's software renderer cuts a copy's position and size to whole pixels each on its own,
    // which leaves a pixel's gap between pieces that meet at a fraction; such copies are laid on
    // whole pixels first (snappedCopy).
    bool truncates_ = false;
    bool blank_ = false;     // nothing drawn yet since the frame's clear
    bool capturing_ = false; // drawing again for a screenshot
    uint64_t frame_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    RenderStats stats_;
    std::map<std::string, Tex> images_;
    std::map<TextKey, Tex> texts_;
    std::unordered_map<const DisplayObject*, Memo> memo_;
    std::unordered_map<const Group*, GroupPicture> pictures_;
    size_t picturePixels_ = 0;
    SDL_Texture* scratch_ = nullptr;  // the target group pictures are drawn into
    size_t bandBudget_ = 0;  // pixels of pictures still to be made in the frame being drawn
    const Group* builder_ = nullptr;  // the group whose picture is being made, in scratch_
    int scratchW_ = 0, scratchH_ = 0;
    std::vector<uint32_t> pixels_, opaquePixels_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> warned_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> idx_;
    std::vector<SDL_Rect> clips_;
    std::vector<Point> outline_;
    // Drawing straight onto the software window (see directCopy).
    bool directAllowed_ = true;
    SDL_Surface* window_ = nullptr;  // the window's pixels, while a frame may be drawn onto them
    bool windowAlpha_ = false;
    uint64_t directBlends_ = 0;
    using Kept = std::shared_ptr<SDL_Surface>;  // ARGB8888
    std::unordered_map<SDL_Texture*, Kept> kept_;
    // A part of a kept texture at the size it is drawn, scaled as SDL scales it.
    struct ScaledKey {
        SDL_Texture* tex;
        int x, y, w, h, dw, dh;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledHash {
        size_t operator()(const ScaledKey& k) const {
            size_t v = std::hash<const void*>()(k.tex);
            for (int i : {k.x, k.y, k.w, k.h, k.dw, k.dh}) v = v * 1000003u ^ static_cast<size_t>(i);
            return v;
        }
    };
    struct Scaled {
        std::vector<uint32_t> px;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<ScaledKey, Scaled, ScaledHash> scaled_;
    size_t scaledPixels_ = 0;
};

}  // namespace hm
