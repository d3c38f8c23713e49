#pragma once
// The help: the index "help_menu" (six topic buttons and Back) and the page "help" of one
// topic, a scrolling column of texts and screenshots in the interface language.
#include <string>
#include <vector>

#include "platform/ui/scene.h"
#include "state/scene_ids.h"

namespace hm {

class Group;
class ScrollView;

class HelpMenuScene : public Scene {
public:
    static constexpr double kTransitionMs = 400;
    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    bool onBack() override;

    // Opens the page of a topic (what a topic button does on release).
    void openTopic(int id);
};

// What the index hands a page: its topic, 1 to 6 (another gives the first).
struct HelpHandover {
    int topic = 1;
};
inline constexpr SceneKey<HelpHandover> kHelpScene{scene::kHelp};

class HelpScene : public SceneWith<HelpHandover> {
public:
    static constexpr double kTransitionMs = 400;

    void create(const SceneParams& params) override;
    bool onBack() override;

    int topic() const { return topic_; }
    // A screenshot's place on the page. Its picture is loaded once the frame comes near the
    // window, so a page opens without decoding all its pictures; a picture that cannot be
    // loaded is replaced by a message in its frame.
    struct Picture {
        std::string name;  // "help05"
        std::string file;  // "images/help_en/help05_en.png"
        Group* frame = nullptr;
        bool loaded = false;   // the frame holds the picture
        bool missing = false;  // the frame holds the message
    };
    const std::vector<Picture>& pictures() const { return pictures_; }
    ScrollView* scrollView() const { return scroll_; }

private:
    void loadNearbyPictures();
    void loadPicture(Picture& p);

    int topic_ = 1;
    ScrollView* scroll_ = nullptr;
    std::vector<Picture> pictures_;
};

// The message shown in place of a help picture that cannot be loaded.
std::string missingHelpPictureText(const std::string& file, const std::string& lang);

}  // namespace hm
