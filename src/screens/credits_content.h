#pragma once
// The texts of the credits: what Harmolin is, who makes it, and the free software it is built
// on with each licence. Addresses come from the build settings.
#include <string>
#include <vector>

namespace hm {

struct BuildSettings;

// First line "Harmolin" and the project's address, then what the app is and for whom.
std::string creditsAboutText(const BuildSettings& settings, const std::string& language);
// The maker's name, its web site, a line on the project and one naming it as the developer.
std::string creditsMakerText(const BuildSettings& settings, const std::string& language);

// One piece of free software: its name and its licence.
struct Acknowledgement {
    std::string name;
    std::string licence;
};
const std::vector<Acknowledgement>& acknowledgements();
// The thanks: one sentence, then "NAME — LICENCE" one a line. The same English text in both
// languages.
std::string creditsThanksText();

// The picture of a cover (a plain file name of the settings) in the resource folder.
std::string creditCoverFile(const std::string& image);
// The maker's logo and the picture that presents the app.
extern const char* const kCreditsLogoFile;
extern const char* const kCreditsPhotoFile;

}  // namespace hm
