#pragma once
// The credits: "crediti" (what Harmolin is, who makes it, the free software it is built on,
// with the ways to the covers and to the maker's store page) and "crediti_more" (six covers
// of that software, each opening its home page).
#include <string>
#include <vector>

#include "platform/ui/scene.h"

namespace hm {

class Image;
class DisplayObject;
class ScrollView;

class CreditsScene : public Scene {
public:
    static constexpr double kTransitionMs = 400;
    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    bool onBack() override;

    // The More2 button's action: the maker's page in the current store.
    void openMakerStorePage();
    // A touch on the logo: the maker's web site.
    void openMakerSite();

private:
    Image* logo_ = nullptr;
};

class CreditsMoreScene : public Scene {
public:
    static constexpr double kTransitionMs = 400;
    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    bool onBack() override;

    struct Cover {
        DisplayObject* object = nullptr;  // the picture, or the message in its place
        std::string url;
    };
    const std::vector<Cover>& covers() const { return covers_; }

private:
    std::vector<Cover> covers_;
};

// Where the cover k (0-based, 0..5) of a screen `width` wide is centred.
struct CoverPlace {
    float x, y;
};
CoverPlace creditCoverPlace(int k, float width);

}  // namespace hm
