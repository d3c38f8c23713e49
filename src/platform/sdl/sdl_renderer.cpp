#include "platform/sdl/sdl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/log.h"
#include "platform/ui/widgets.h"

namespace hm {

namespace fs = std::filesystem;

std::vector<std::string> fontCandidates(const std::string& name, const std::string& resourceDir) {
    const std::string res = resourceDir + "/fonts/";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string dseg = "/usr/share/fonts/truetype/dseg/";
    std::vector<std::string> c;
    auto base = [&](const std::string& f) {
        c.push_back(res + f);
    };
    if (name == "system" || name.empty()) {
        base("DejaVuSans.ttf");
        c.push_back(dejavu + "DejaVuSans.ttf");
    } else if (name == "systemBold") {
        base("DejaVuSans-Bold.ttf");
        c.push_back(dejavu + "DejaVuSans-Bold.ttf");
    } else if (name == "Digitalism" || name == "Digitalism.ttf") {
        base("Digitalism.ttf");
        base("DSEG14Classic-Regular.ttf");
        base("DSEG7Classic-Regular.ttf");
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(res, ec)) {
            std::string f = e.path().filename().string();
            if (f.rfind("DSEG", 0) == 0 && e.path().extension() == ".ttf") c.push_back(e.path().string());
        }
        c.push_back(dseg + "DSEG14Classic-Regular.ttf");
        c.push_back(dejavu + "DejaVuSans-Bold.ttf");
    } else if (name == "LL_Record" || name == "LL_Record.ttf") {
        base("LL_Record.ttf");
        c.push_back(dejavu + "DejaVuSans.ttf");
    } else {
        // A file name in the resource fonts; never a path outside it.
        bool plain = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                     name != "." && name != "..";
        if (plain) {
            base(name);
            if (name.size() < 4 || name.substr(name.size() - 4) != ".ttf") base(name + ".ttf");
        }
    }
    c.push_back(dejavu + "DejaVuSans.ttf");
    return c;
}

std::string doubleResolutionPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const Folders& folders, int logicalW, int logicalH)
    : r_(renderer), folders_(folders), lw_(logicalW), lh_(logicalH) {
    if (!TTF_WasInit() && TTF_Init() != 0) notice(std::string("text drawing unavailable: ") + TTF_GetError());
    SDL_RenderSetLogicalSize(r_, lw_, lh_);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    int pw = pixelWidth(), ph = pixelHeight();
    ppu_ = std::min(static_cast<float>(pw) / static_cast<float>(lw_), static_cast<float>(ph) / static_cast<float>(lh_));
    if (!(ppu_ > 0)) ppu_ = 1;
    verts_.reserve(256);
    idx_.reserve(512);
}

SdlRenderer::~SdlRenderer() {
    if (mediaInfo() == this) setMediaInfo(nullptr);
    for (auto& [k, t] : images_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    for (auto& [k, t] : texts_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    for (auto& [k, t] : pixelTextures_)
        if (t.tex) SDL_DestroyTexture(t.tex);
}

int SdlRenderer::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    return w;
}

int SdlRenderer::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    return h;
}

void SdlRenderer::warnOnce(const std::string& what) {
    if (warned_.insert(what).second) notice(what);
}

TTF_Font* SdlRenderer::font(const std::string& name, int px) {
    auto key = std::make_pair(name, px);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (TTF_WasInit()) {
        std::vector<std::string> cands = fontCandidates(name, folders_.resourceDir);
        for (size_t i = 0; i < cands.size() && !f; ++i) {
            std::error_code ec;
            if (!fs::exists(cands[i], ec)) continue;
            f = TTF_OpenFont(cands[i].c_str(), px);
            if (f && i > 0 && name != "system" && name != "systemBold")
                logLine("font \"" + name + "\" drawn with " + cands[i]);
        }
    }
    if (!f) warnOnce("font \"" + name + "\" not found; its texts are not drawn");
    fonts_[key] = f;
    return f;
}

SdlRenderer::Tex* SdlRenderer::text(const std::string& s, const TextStyle& style) {
    if (s.empty()) return nullptr;
    int px = std::max(1, static_cast<int>(std::lround(style.size * ppu_)));
    int wrapPx = style.wrapWidth > 0 ? std::max(1, static_cast<int>(std::lround(style.wrapWidth * ppu_))) : 0;
    TextKey key{style.font, px, s, wrapPx, static_cast<int>(style.align)};
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex ? &it->second : nullptr;
    }
    Tex t;
    t.scale = ppu_;
    t.lastUsed = frame_;
    if (TTF_Font* f = font(style.font, px)) {
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surf = nullptr;
        if (wrapPx > 0 || s.find('\n') != std::string::npos) {
            TTF_SetFontWrappedAlign(f, style.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                       : style.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                         : TTF_WRAPPED_ALIGN_CENTER);
            surf = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white, static_cast<Uint32>(wrapPx));
        } else {
            surf = TTF_RenderUTF8_Blended(f, s.c_str(), white);
        }
        if (surf) {
            t.tex = SDL_CreateTextureFromSurface(r_, surf);
            t.w = surf->w;
            t.h = surf->h;
            SDL_FreeSurface(surf);
            if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        }
    }
    auto& slot = texts_[key] = t;
    return slot.tex ? &slot : nullptr;
}

SdlRenderer::Tex* SdlRenderer::image(const std::string& file, Folder folder) {
    if (file.empty()) return nullptr;
    std::string path = file[0] == '/' ? file : folders_.path(file, folder);
    bool want2x = ppu_ >= 1.3f;
    std::string key = path + (want2x ? "|2x" : "|1x");
    auto it = images_.find(key);
    if (it != images_.end()) return it->second.tex ? &it->second : nullptr;
    Tex t;
    std::error_code ec;
    if (want2x) {
        std::string p2 = doubleResolutionPath(path);
        if (fs::exists(p2, ec) && (t.tex = IMG_LoadTexture(r_, p2.c_str()))) t.scale = 2;
    }
    if (!t.tex && fs::exists(path, ec)) t.tex = IMG_LoadTexture(r_, path.c_str());
    if (t.tex) {
        SDL_QueryTexture(t.tex, nullptr, nullptr, &t.w, &t.h);
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    } else {
        warnOnce("image \"" + file + "\" could not be loaded; it is not drawn");
    }
    auto& slot = images_[key] = t;
    return slot.tex ? &slot : nullptr;
}

Point SdlRenderer::measureText(const std::string& s, const TextStyle& style) {
    if (s.empty()) return {0, style.size * 1.2f};
    Tex* t = text(s, style);
    if (!t) return {0, 0};
    return {static_cast<float>(t->w) / t->scale, static_cast<float>(t->h) / t->scale};
}

Point SdlRenderer::imageSize(const std::string& file, Folder folder) {
    Tex* t = image(file, folder);
    if (!t) return {0, 0};
    return {static_cast<float>(t->w) / t->scale, static_cast<float>(t->h) / t->scale};
}

namespace {
SDL_Color toSdl(Color c, float alpha) {
    auto u = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {u(c.r), u(c.g), u(c.b), u(c.a * alpha)};
}

// Fills pts (reused between frames) with the outline of a w x h box with round corners.
void roundedOutline(std::vector<Point>& pts, float w, float h, float r) {
    r = std::max(0.0f, std::min({r, w / 2, h / 2}));
    pts.clear();
    if (r <= 0.01f) {
        pts.insert(pts.end(), {{0, 0}, {w, 0}, {w, h}, {0, h}});
        return;
    }
    const int seg = 6;
    const float cx[4] = {w - r, w - r, r, r}, cy[4] = {r, h - r, h - r, r};
    const float start[4] = {-90, 0, 90, 180};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= seg; ++i) {
            float a = (start[k] + 90.0f * static_cast<float>(i) / seg) * 3.14159265f / 180.0f;
            pts.push_back({cx[k] + r * std::cos(a), cy[k] + r * std::sin(a)});
        }
}
}  // namespace

void SdlRenderer::fillPolygon(const std::vector<Point>& pts, const Affine& m, Color c, float alpha) {
    if (pts.size() < 3) return;
    SDL_Color col = toSdl(c, alpha);
    if (col.a == 0) return;
    verts_.clear();
    idx_.clear();
    for (const Point& p : pts) {
        Point s = m.apply(p);
        verts_.push_back({{s.x, s.y}, col, {0, 0}});
    }
    // Convex outlines only (rectangles, rounded rectangles): a fan.
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        idx_.push_back(0);
        idx_.push_back(static_cast<int>(i));
        idx_.push_back(static_cast<int>(i + 1));
    }
    SDL_RenderGeometry(r_, nullptr, verts_.data(), static_cast<int>(verts_.size()), idx_.data(),
                       static_cast<int>(idx_.size()));
}

void SdlRenderer::strokePolygon(const std::vector<Point>& pts, const Affine& m, Color c, float width, float alpha) {
    for (size_t i = 0; i < pts.size(); ++i) drawSegment(pts[i], pts[(i + 1) % pts.size()], m, c, width, alpha);
}

void SdlRenderer::drawSegment(Point a, Point b, const Affine& m, Color c, float width, float alpha) {
    SDL_Color col = toSdl(c, alpha);
    if (col.a == 0 || width <= 0) return;
    Point sa = m.apply(a), sb = m.apply(b);
    float dx = sb.x - sa.x, dy = sb.y - sa.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-4f) return;
    // Width scales with the object's transform (its average scale).
    float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    float hw = width * scale / 2;
    float nx = -dy / len * hw, ny = dx / len * hw;
    // Extend the ends by half the width so that joints close.
    float ex = dx / len * hw, ey = dy / len * hw;
    SDL_Vertex v[4] = {{{sa.x + nx - ex, sa.y + ny - ey}, col, {0, 0}},
                       {{sb.x + nx + ex, sb.y + ny + ey}, col, {0, 0}},
                       {{sb.x - nx + ex, sb.y - ny + ey}, col, {0, 0}},
                       {{sa.x - nx - ex, sa.y - ny - ey}, col, {0, 0}}};
    const int id[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, nullptr, v, 4, id, 6);
}

void SdlRenderer::drawQuadTexture(SDL_Texture* t, const Affine& m, float w, float h, float u0, float u1, Color c,
                                  float alpha) {
    SDL_Color col = toSdl(c, alpha);
    if (col.a == 0) return;
    Point p[4] = {m.apply({0, 0}), m.apply({w, 0}), m.apply({w, h}), m.apply({0, h})};
    SDL_Vertex v[4] = {{{p[0].x, p[0].y}, col, {u0, 0}},
                       {{p[1].x, p[1].y}, col, {u1, 0}},
                       {{p[2].x, p[2].y}, col, {u1, 1}},
                       {{p[3].x, p[3].y}, col, {u0, 1}}};
    const int id[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, t, v, 4, id, 6);
}

void SdlRenderer::drawObject(const DisplayObject& o, const Affine& parent, float parentAlpha) {
    if (!o.visible()) return;
    float alpha = parentAlpha * o.opacity();
    if (alpha <= 0.001f) return;
    Affine m = parent * o.localTransform();
    switch (o.kind()) {
    case ObjectKind::Group: {
        const auto& g = static_cast<const Group&>(o);
        bool clip = g.clipsChildren() && g.hasOwnSize();
        if (clip) {
            Point a = m.apply({0, 0}), b = m.apply({g.width(), g.height()});
            SDL_Rect rc{static_cast<int>(std::floor(std::min(a.x, b.x))), static_cast<int>(std::floor(std::min(a.y, b.y))),
                        static_cast<int>(std::ceil(std::fabs(b.x - a.x))), static_cast<int>(std::ceil(std::fabs(b.y - a.y)))};
            if (!clips_.empty()) {
                SDL_Rect out;
                if (!SDL_IntersectRect(&rc, &clips_.back(), &out)) out = {0, 0, 0, 0};
                rc = out;
            }
            if (rc.w <= 0 || rc.h <= 0) return;
            clips_.push_back(rc);
            SDL_RenderSetClipRect(r_, &clips_.back());
        }
        for (const auto& c : g.children()) drawObject(*c, m, alpha);
        if (clip) {
            clips_.pop_back();
            SDL_RenderSetClipRect(r_, clips_.empty() ? nullptr : &clips_.back());
        }
        break;
    }
    case ObjectKind::Rect:
    case ObjectKind::RoundedRect: {
        const auto& r = static_cast<const Rect&>(o);
        float w = r.width(), h = r.height();
        roundedOutline(outline_, w, h, o.kind() == ObjectKind::RoundedRect ? static_cast<const RoundedRect&>(o).cornerRadius : 0);
        fillPolygon(outline_, m, r.fill, alpha);
        if (r.strokeWidth > 0) strokePolygon(outline_, m, r.stroke, r.strokeWidth, alpha);
        break;
    }
    case ObjectKind::Line: {
        const auto& l = static_cast<const Line&>(o);
        for (size_t i = 1; i < l.points.size(); ++i)
            drawSegment(l.points[i - 1], l.points[i], m, l.color, l.lineWidth, alpha);
        break;
    }
    case ObjectKind::Text: {
        const auto& t = static_cast<const Text&>(o);
        Tex* tex = text(t.text(), t.style());
        if (!tex) break;
        float tw = static_cast<float>(tex->w) / tex->scale, th = static_cast<float>(tex->h) / tex->scale;
        float boxW = t.width();
        float dx = 0;
        if (t.style().wrapWidth > 0) {
            if (t.style().align == TextAlign::Center) dx = (boxW - tw) / 2;
            if (t.style().align == TextAlign::Right) dx = boxW - tw;
        }
        Affine shift{1, 0, 0, 1, dx, 0};
        drawQuadTexture(tex->tex, m * shift, tw, th, 0, 1, t.color(), alpha);
        break;
    }
    case ObjectKind::Image: {
        const auto& im = static_cast<const Image&>(o);
        Tex* tex = image(im.file(), im.folder());
        if (!tex) break;
        float n = static_cast<float>(im.frameCount());
        float u0 = static_cast<float>(im.frame() - 1) / n, u1 = static_cast<float>(im.frame()) / n;
        drawQuadTexture(tex->tex, m, im.width(), im.height(), u0, u1, Color{1, 1, 1, 1}, alpha);
        break;
    }
    case ObjectKind::Pixels: {
        const auto& px = static_cast<const PixelImage&>(o);
        SDL_Texture* tex = pixelTexture(px);
        if (!tex) break;
        // Upright and unturned (a video): a plain scaled copy, far quicker than triangles on a
        // software renderer.
        if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
            SDL_FRect dst{m.tx, m.ty, px.width() * m.a, px.height() * m.d};
            const Uint8 a = static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
            // Opaque, it is copied rather than blended.
            SDL_SetTextureBlendMode(tex, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(tex, a);
            SDL_RenderCopyF(r_, tex, nullptr, &dst);
        } else {
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(tex, 255);
            drawQuadTexture(tex, m, px.width(), px.height(), 0, 1, Color{1, 1, 1, 1}, alpha);
        }
        break;
    }
    }
}

void SdlRenderer::drawTree(Display& display) {
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderClear(r_);
    clips_.clear();
    drawObject(display.stage(), Affine{}, 1.0f);
}

void SdlRenderer::evict() {
    // Texts not drawn for ten seconds (a changing readout leaves many behind).
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > 600) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::draw(Display& display) {
    ++frame_;
    last_ = &display;
    drawTree(display);
    SDL_RenderPresent(r_);
    dropUnusedPixelTextures();
    if (frame_ % 300 == 0) evict();
}

ServiceResult SdlRenderer::readPixels(SDL_Surface** out) {
    *out = nullptr;
    if (last_) drawTree(*last_);  // the presented buffer is gone; draw the same frame again
    int w = pixelWidth(), h = pixelHeight();
    if (w <= 0 || h <= 0) return ServiceResult::failure("the screen has no size");
    // SDL reads the viewport at its own rounding of the scaled size, so the buffer it writes
    // into is the whole output (which holds the viewport); the letterboxed picture is then
    // cut out of its top-left corner.
    SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!full) return ServiceResult::failure(std::string("no memory for the capture: ") + SDL_GetError());
    if (SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ARGB8888, full->pixels, full->pitch) != 0) {
        std::string why = SDL_GetError();
        SDL_FreeSurface(full);
        return ServiceResult::failure("the screen could not be read: " + why);
    }
    SDL_Rect vp;
    SDL_RenderGetViewport(r_, &vp);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(r_, &sx, &sy);
    int pw = std::clamp(static_cast<int>(std::lround(vp.w * sx)), 1, w);
    int ph = std::clamp(static_cast<int>(std::lround(vp.h * sy)), 1, h);
    if (pw == w && ph == h) {
        *out = full;
        return ServiceResult::success();
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        SDL_FreeSurface(full);
        return ServiceResult::failure(std::string("no memory for the capture: ") + SDL_GetError());
    }
    SDL_SetSurfaceBlendMode(full, SDL_BLENDMODE_NONE);
    SDL_Rect src{0, 0, pw, ph};
    int rc = SDL_BlitSurface(full, &src, s, nullptr);
    SDL_FreeSurface(full);
    if (rc != 0) {
        SDL_FreeSurface(s);
        return ServiceResult::failure(std::string("the screen could not be read: ") + SDL_GetError());
    }
    *out = s;
    return ServiceResult::success();
}

namespace {
ServiceResult finishFile(int rc, const std::string& tmp, const std::string& path) {
    std::error_code ec;
    if (rc != 0) {
        fs::remove(tmp, ec);
        return ServiceResult::failure("could not write " + path + ": " + IMG_GetError());
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return ServiceResult::failure("could not write " + path + ": " + ec.message());
    }
    return ServiceResult::success();
}
}  // namespace

ServiceResult SdlRenderer::savePng(const std::string& path) {
    SDL_Surface* s = nullptr;
    ServiceResult r = readPixels(&s);
    if (!r) return r;
    std::string tmp = path + ".tmp";
    int rc = IMG_SavePNG(s, tmp.c_str());
    SDL_FreeSurface(s);
    return finishFile(rc, tmp, path);
}

ServiceResult SdlRenderer::saveJpeg(const std::string& path, int quality) {
    SDL_Surface* s = nullptr;
    ServiceResult r = readPixels(&s);
    if (!r) return r;
    std::string tmp = path + ".tmp";
    int rc = IMG_SaveJPG(s, tmp.c_str(), quality);
    SDL_FreeSurface(s);
    return finishFile(rc, tmp, path);
}

// ---- pictures made by code, and capture for recordings ----

namespace {
// PixelFrame's byte order (blue, green, red, unused) as an SDL format.
constexpr Uint32 kPixelFrameFormat =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_BGRX8888;
}  // namespace

SDL_Texture* SdlRenderer::pixelTexture(const PixelImage& image) {
    const std::shared_ptr<const PixelFrame>& f = image.frame();
    if (!f || f->empty()) return nullptr;
    PixelTex& t = pixelTextures_[&image];
    t.lastUsed = frame_;
    if (t.tex && (t.w != f->width || t.h != f->height)) {
        SDL_DestroyTexture(t.tex);
        t.tex = nullptr;
    }
    if (!t.tex) {
        t.tex = SDL_CreateTexture(r_, kPixelFrameFormat, SDL_TEXTUREACCESS_STREAMING, f->width, f->height);
        if (!t.tex) {
            warnOnce(std::string("a video picture could not be made: ") + SDL_GetError());
            return nullptr;
        }
        // The picture has no alpha of its own; blending lets its object's opacity through.
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        t.w = f->width;
        t.h = f->height;
        t.serial = 0;
    }
    if (t.serial != image.serial()) {
        SDL_UpdateTexture(t.tex, nullptr, f->bytes.data(), static_cast<int>(f->stride));
        t.serial = image.serial();
    }
    return t.tex;
}

void SdlRenderer::dropUnusedPixelTextures() {
    for (auto it = pixelTextures_.begin(); it != pixelTextures_.end();) {
        if (it->second.lastUsed != frame_) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            it = pixelTextures_.erase(it);
        } else {
            ++it;
        }
    }
}

ServiceResult SdlRenderer::capture(Display& display, PixelFrame& frame) {
    ++frame_;
    last_ = &display;
    drawTree(display);
    dropUnusedPixelTextures();
    int w = pixelWidth(), h = pixelHeight();
    if (w <= 0 || h <= 0) return ServiceResult::failure("the screen has no size");
    SDL_Rect vp;
    SDL_RenderGetViewport(r_, &vp);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(r_, &sx, &sy);
    const int pw = std::clamp(static_cast<int>(std::lround(vp.w * sx)), 1, w);
    const int ph = std::clamp(static_cast<int>(std::lround(vp.h * sy)), 1, h);
    // SDL reads the viewport at its own rounding of the scaled size, so the whole output is
    // read and the picture is its top-left corner (as for screenshots).
    if (frame.width != w || frame.height != h) frame.resize(w, h);
    if (SDL_RenderReadPixels(r_, nullptr, kPixelFrameFormat, frame.bytes.data(), static_cast<int>(frame.stride)) != 0)
        return ServiceResult::failure(std::string("the screen could not be read: ") + SDL_GetError());
    frame.width = pw;
    frame.height = ph;
    if (frame_ % 300 == 0) evict();
    return ServiceResult::success();
}

}  // namespace hm
