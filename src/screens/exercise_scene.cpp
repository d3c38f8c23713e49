/*
 * Lays out a screen of tutorial buttons and turns a button's release into a full-screen video
 * player. The button's id picks an entry of the tutorials table, the entry gives a file, and the
 * file goes to the player, which the scene remembers by a weak pointer. A missing video service, a
 * missing file and a playback failure all end in the same kind of alert. Back, hiding and
 * destroying the scene go through closePlayer, so a video does not outlast its screen.
 */
#include "screens/exercise_scene.h"

#include <filesystem>

#include "looks/button_styles.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"
#include "core/folders.h"
#include "platform/services/video.h"
#include "platform/ui/display.h"
#include "platform/ui/video_player.h"
#include "platform/ui/widgets.h"
#include "state/scene_ids.h"
#include "core/version.h"

namespace hm {

namespace fs = std::filesystem;

namespace {
constexpr float kButtonW = 290, kButtonH = 52, kColumnX = 220;
constexpr float kRowY[3] = {200, 330, 460};
constexpr float kBackW = 150, kBackH = 48, kBackX = 80, kBackY = 30;
}  // namespace

// An entry's place must be its id less one, because playTutorial looks it up by id - 1.
const std::array<Tutorial, 4>& tutorials() {
    static const std::array<Tutorial, 4> list{{{1, "Cycle", "video/cycleV.mp4"},
                                               {2, "3Prog", "video/3dimProg.mp4"},
                                               {3, "Method", "video/chromatic.mp4"},
                                               {4, "StickIdeas", "video/StickIdeas.mp4"}}};
    return list;
}

void ExerciseScene::create(const SceneParams&) {
    const AppState& app = *ctx().myapp;
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    view().addImage("images/practiceBckgnd.png", W / 2, H / 2, W, H)->setName("exercise.background");

    TextStyle title;
    title.size = 28;
    view().addText(textWith("VideoTutorials", app.language, {kVersionShort}), W / 2, 50, title)->setName("exercise.title");

    const ButtonStyles st = buttonStyles(app);
    // Tutorials 1 to 3 fill the left column at y 200, 330 and 460. Tutorial 4 takes the right
    // column at W - 220, level with the first, as would any higher id.
    for (const Tutorial& t : tutorials()) {
        const int id = t.id;
        view().add<Button>(st.red, "exercise.tutorial" + std::to_string(id), text(t.labelKey, app.language),
                           id <= 3 ? kColumnX : W - kColumnX, id <= 3 ? kRowY[id - 1] : kRowY[0], kButtonW, kButtonH,
                           [this, id](Button&) { playTutorial(id); });
    }
    view().add<Button>(st.back, "exercise.back", text("Back", app.language), kBackX, kBackY, kBackW, kBackH,
                       [this](Button&) { pressBack(); });
}

// A player counts as open while it is alive and still has a parent, so one already taken off the
// display gives nullptr even if something still holds it. The cast holds because playTutorial
// stores nothing but a VideoPlayer in player_.
VideoPlayer* ExerciseScene::player() const {
    auto p = player_.lock();
    return p && p->parent() ? static_cast<VideoPlayer*>(p.get()) : nullptr;
}

void ExerciseScene::playTutorial(int id) {
    // A request that comes while a player is open is dropped, so two videos never run over each
    // other from here.
    if (id < 1 || id > static_cast<int>(tutorials().size()) || player()) return;
    const Tutorial& t = tutorials()[static_cast<size_t>(id - 1)];
    const AppState& app = *ctx().myapp;
    const std::string name = text(t.labelKey, app.language);
    if (!ctx().video) {
        tell(text("VideoNoSystem", app.language));
        return;
    }
    std::string path = ctx().folders ? ctx().folders->resource(t.video) : t.video;
    std::error_code ec;
    // If the path cannot be made absolute the result is empty, which fails the file test below and
    // ends in the missing-video alert instead of an exception.
    path = fs::absolute(path, ec).lexically_normal().string();
    if (!fs::is_regular_file(path, ec)) {
        tell(textWith("VideoMissing", app.language, {name, t.video}));
        return;
    }
    VideoPlayerOptions o;
    o.path = path;
    o.title = name;
    o.buttons = buttonStyles(app).black;
    o.buttons.fontSize = 22;
    o.texts = {text("VideoPlay", app.language), text("VideoPause", app.language), text("VideoVolume", app.language),
               text("Close", app.language), text("NoSoundOutput", app.language)};
    // The callback keeps its own copies of the name and file because this method's locals are gone
    // by the time a video ends. The language is read when the failure is told.
    o.onClosed = [this, name, file = std::string(t.video)](const std::string& failure) {
        // Ended or closed: the screen is as it was. Only a failure is told.
        if (!failure.empty()) tell(textWith("VideoFailed", ctx().myapp->language, {name, failure, file}));
    };
    VideoPlayer* p = VideoPlayer::open(display(), *ctx().video, std::move(o));
    player_ = p->weak_from_this();
}

void ExerciseScene::tell(const std::string& message) {
    AlertOptions a;
    a.title = text("Video", ctx().myapp->language);
    a.message = message;
    a.buttons = {text("OK", ctx().myapp->language)};
    Alert::show(display(), std::move(a));
}

void ExerciseScene::closePlayer() {
    if (VideoPlayer* p = player()) {
        p->close();
    }
    player_.reset();
}

// hide and destroy call closePlayer again later, which is harmless: once the player is gone there
// is nothing left to close.
void ExerciseScene::pressBack() {
    closePlayer();
    scenes().gotoScene(scene::kMenu, Transition::CrossFade, kTransitionMs);
}

bool ExerciseScene::onBack() {
    pressBack();
    return true;
}

void ExerciseScene::hide(ScenePhase phase) {
    if (phase == ScenePhase::Will) closePlayer();
}

void ExerciseScene::destroy() { closePlayer(); }

}  // namespace hm
