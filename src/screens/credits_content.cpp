/*
 * Supplies the credits scenes with their texts and picture paths. The about and maker texts join
 * translated strings with addresses from the build settings, leaving out an address that is empty,
 * while the thanks text is assembled from the fixed list in acknowledgements().
 */
#include "screens/credits_content.h"

#include "text/translations.h"
#include "core/build_settings.h"

namespace hm {

// Both paths are looked up in the resource folder by the credits scene, which shows a framed
// message naming the file if the picture cannot be loaded.
const char* const kCreditsLogoFile = "images/credits/maker.png";
const char* const kCreditsPhotoFile = "images/HLIcon256.png";

std::string creditsAboutText(const BuildSettings& settings, const std::string& lang) {
    std::string first = "Harmolin";
    if (!settings.projectUrl.empty()) first += "  " + settings.projectUrl;
    return first + "\n" + text("CreditsAbout", lang);
}

// The name has to stay the first line: the credits scene cuts this text at the first line break to
// measure whether the name fits beside its button.
std::string creditsMakerText(const BuildSettings& settings, const std::string& lang) {
    // The name stands alone on its line: the line is short enough to clear the More button
    // beside it above.
    std::string out = text("CreditsMakerName", lang) + "\n";
    if (!settings.makerUrl.empty()) out += settings.makerUrl + "\n";
    return out + text("CreditsMaker", lang);
}

const std::vector<Acknowledgement>& acknowledgements() {
    // What the app and its build use, as Debian ships it.
    static const std::vector<Acknowledgement> list = {
        {"SDL 2", "zlib License"},
        {"SDL_ttf", "zlib License"},
        {"SDL_image", "zlib License"},
        {"FreeType", "FreeType License"},
        {"HarfBuzz", "MIT License"},
        {"libpng", "libpng License"},
        {"libjpeg-turbo", "IJG License and BSD 3-Clause"},
        {"zlib", "zlib License"},
        {"libsndfile", "LGPL 2.1 or later"},
        {"libsoxr, the SoX Resampler", "LGPL 2.1 or later"},
        {"SQLite", "public domain"},
        {"JSON for Modern C++ (nlohmann/json)", "MIT License"},
        {"DejaVu fonts", "Bitstream Vera Fonts License"},
        {"DSEG fonts", "SIL Open Font License 1.1"},
        {"libcurl", "curl License"},
        {"OpenSSL", "Apache License 2.0"},
        {"RtMidi", "RtMidi License (MIT style)"},
        {"ALSA library", "LGPL 2.1 or later"},
        {"JACK Audio Connection Kit", "LGPL 2.1 or later"},
        {"libmpv", "GPL 2.0 or later"},
        {"FFmpeg", "LGPL 2.1 or later, with GPL 2.0 parts"},
        {"xdg-utils", "MIT License"},
        {"GoogleTest and Google Benchmark", "BSD 3-Clause, Apache License 2.0"},
    };
    // Built once, on the first call, so the reference stays valid for later callers. The order
    // here is the order on screen.
    return list;
}

std::string creditsThanksText() {
    std::string out = "The Harmolin team thanks the authors of the free software Harmolin is built on:";
    // The line break goes before each entry, so the text ends without an empty line; the first one
    // reads "SDL 2 — zlib License".
    for (const Acknowledgement& a : acknowledgements()) out += "\n" + a.name + " — " + a.licence;
    return out;
}

std::string creditCoverFile(const std::string& image) { return "images/credits/" + image; }

}  // namespace hm
