#pragma once
// The main menu: the instrument buttons for the Coach and the Sequencer, help, credits,
// tutorials, the two mails, and the band with the rate button, the store badge and the
// social buttons.
#include <memory>
#include <string>

#include "platform/ui/scene.h"

namespace hm {

class Image;

class MenuScene : public Scene {
public:
    static constexpr double kTransitionMs = 400;
    // Scenes built afresh after each visit to the menu.
    static const std::vector<std::string>& discardedScenes();

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;

    // The shared handler of the six instrument buttons: id 2 silver, 3 gold, 4 marimba.
    void onInstrument(int id, bool sequencer);

private:
    void buildGrid(float w);
    void buildBand(float w, float h);
    void go(const std::string& id);

    void tweetApp();
    Image* badge_ = nullptr;
    // Shared with the tweet's outcome, which may come after the menu is gone.
    std::shared_ptr<bool> tweeting_ = std::make_shared<bool>(false);
};

// Distance of the bottom band's baseline from the bottom of the screen.
float menuBandMargin(const std::string& device);
// The store badge of a store and language, and its size.
struct BadgeSpec {
    std::string file;
    float width, height;
};
BadgeSpec storeBadge(const std::string& appStore, const std::string& language);
// The rate button's text key for a store.
std::string rateTextKey(const std::string& appStore);

}  // namespace hm
