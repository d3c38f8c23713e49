// harmolin_contact_sheet RESOURCES FONT OUT.png
// Tiles every picture of the resource folder on one sheet, each labelled with its path and
// pixel size, over a checkerboard so that transparency shows.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: harmolin_contact_sheet RESOURCES FONT OUT.png\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms keep an unreadable folder from throwing; an error ends the walk and is
    // reported below.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        auto ext = it->path().extension().string();
        // The comparison is case-sensitive, so a file ending in ".PNG" is passed over.
        if (it->is_regular_file() && (ext == ".png" || ext == ".jpg")) files.push_back(it->path());
    }
    if (ec || files.empty()) {
        std::fprintf(stderr, "harmolin_contact_sheet: no pictures under %s\n", argv[1]);
        return 1;
    }
    // The order of a directory walk is unspecified; sorting gives the same files the same places
    // on each run.
    std::sort(files.begin(), files.end());
    if (TTF_Init() != 0) return 1;
    TTF_Font* font = TTF_OpenFont(argv[2], 12);
    if (!font) {
        std::fprintf(stderr, "harmolin_contact_sheet: cannot open font %s\n", argv[2]);
        return 1;
    }
    const int cols = 8, cellW = 250, cellH = 250, pad = 8, label = 30;
    // Rounded up, so a part-filled last row gets its space: 17 pictures make (17 + 7) / 8 = 3
    // rows.
    const int rows = static_cast<int>((files.size() + cols - 1) / cols);
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * cellW, rows * cellH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return 1;
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 40, 40, 44, 255));
    for (std::size_t k = 0; k < files.size(); ++k) {
        int cx = static_cast<int>(k % cols) * cellW, cy = static_cast<int>(k / cols) * cellH;
        SDL_Rect area{cx + pad, cy + pad, cellW - 2 * pad, cellH - 2 * pad - label};
        for (int y = 0; y < area.h; y += 10)
            for (int x = 0; x < area.w; x += 10) {
                // The area is 234 x 204, no multiple of 10, so the last squares are trimmed to 4
                // pixels to keep them out of the margin and the label.
                SDL_Rect sq{area.x + x, area.y + y, std::min(10, area.w - x), std::min(10, area.h - y)};
                bool dark = ((x + y) / 10) % 2;
                SDL_FillRect(sheet, &sq, dark ? SDL_MapRGBA(sheet->format, 90, 90, 96, 255) : SDL_MapRGBA(sheet->format, 130, 130, 136, 255));
            }
        SDL_Surface* img = IMG_Load(files[k].c_str());
        std::string name = fs::relative(files[k], root).string();
        if (img) {
            // Fits the picture into the area without distorting it and enlarges it at most twice:
            // 1000 x 500 is scaled by 0.234 to 234 x 117, while 50 x 50 stops at 100 x 100.
            double s = std::min({1.0 * area.w / img->w, 1.0 * area.h / img->h, 2.0});
            // A very long, thin picture could shrink to 0 pixels on one side; at least 1 is kept.
            SDL_Rect dst{0, 0, std::max(1, static_cast<int>(img->w * s)), std::max(1, static_cast<int>(img->h * s))};
            dst.x = area.x + (area.w - dst.w) / 2;
            dst.y = area.y + (area.h - dst.h) / 2;
            // Brought to a format with an alpha channel, so that the blend below lets the
            // checkerboard through.
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
            if (conv) {
                SDL_SetSurfaceBlendMode(conv, SDL_BLENDMODE_BLEND);
                SDL_BlitScaled(conv, nullptr, sheet, &dst);
                SDL_FreeSurface(conv);
            }
            // The label gives the picture's own size, not the size it is drawn at.
            name += "  " + std::to_string(img->w) + "x" + std::to_string(img->h);
            SDL_FreeSurface(img);
        } else {
            name += "  (unreadable)";
        }
        SDL_Surface* t = TTF_RenderUTF8_Blended_Wrapped(font, name.c_str(), SDL_Color{235, 235, 235, 255}, cellW - 2 * pad);
        if (t) {
            // The label starts at 250 - 8 - 30 = 212 within the cell, right where the checkerboard
            // ends.
            SDL_Rect dst{cx + pad, cy + cellH - pad - label, t->w, t->h};
            SDL_BlitSurface(t, nullptr, sheet, &dst);
            SDL_FreeSurface(t);
        }
    }
    hm::AtomicFile out(argv[3]);
    std::string why;
    // The sheet is saved under the temporary name, and the commit runs only if that worked, so a
    // failed save does not replace an earlier sheet.
    int rc = IMG_SavePNG(sheet, out.tempPath().c_str()) == 0 ? 0 : 1;
    if (rc) why = IMG_GetError();
    if (!rc && !out.commit(&why)) rc = 1;
    if (rc) std::fprintf(stderr, "harmolin_contact_sheet: %s\n", why.c_str());
    else std::printf("harmolin_contact_sheet: %zu pictures -> %s\n", files.size(), argv[3]);
    SDL_FreeSurface(sheet);
    TTF_CloseFont(font);
    TTF_Quit();
    return rc;
}
