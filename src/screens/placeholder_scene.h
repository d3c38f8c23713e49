#pragma once
// A stand-in for a screen that is not built yet: its title and a Back button to the menu.
#include <functional>
#include <string>

#include "platform/ui/scene.h"

namespace hm {

class PlaceholderScene : public Scene {
public:
    // title is worked out when the scene is created (it may depend on myapp).
    explicit PlaceholderScene(std::function<std::string(const AppContext&)> title);
    void create(const SceneParams& params) override;

private:
    std::function<std::string(const AppContext&)> title_;
};

}  // namespace hm
