#pragma once
// A generation job writes one or more files under the resource folder.
#include <functional>
#include <string>
#include <vector>

namespace hm::gen {

struct Job {
    std::string name;  // for messages
    double cost;       // rough relative cost; the costly jobs start first
    std::function<bool(std::string& error)> run;
};

struct Settings {
    std::string outDir;     // the resource folder
    std::string fontSans;   // DejaVuSans.ttf
    std::string fontBold;   // DejaVuSans-Bold.ttf
};

void addSoundJobs(std::vector<Job>& jobs, const Settings& s);
void addImageJobs(std::vector<Job>& jobs, const Settings& s);
// The app's icon for a desktop's icon theme, named name: SIZExSIZE/apps/NAME.png at each size
// and scalable/apps/NAME.svg, under outDir.
void addIconJobs(std::vector<Job>& jobs, const Settings& s, const std::string& name, const std::vector<int>& sizes);

// Creates the parent folders of root/relative and returns the full path.
std::string prepare(const Settings& s, const std::string& relative);

}  // namespace hm::gen
