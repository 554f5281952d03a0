// The start-up scenes. "Startup" is the game's first scene: it places the app services (kept
// across every later load), shows the spinning logo and after 10 s hands over to "Loading", whose
// loading screen loads "MainMenue" behind a 3 s bar with a caption and tips. "SplashTest" is the
// short splash (the menu after 1 s) and "StarterTest" the button-driven loader behind the
// loading-screen kit.
#include <string>
#include <vector>

#include "content/scenes/startup/startup_content.h"
#include "content/templates/ui_build.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/kits/loading/loading_screen.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "services/startup/FakeLoadingScreen.h"
#include "services/startup/LoadingTextAnimator.h"
#include "services/startup/LoadingTips.h"
#include "services/startup/SplashLogoAnimator.h"
#include "services/startup/SplashScreen.h"
#include "services/startup/StartUpLoader.h"
#include "services/startup/Starter.h"

namespace {

using content_ui::widget;

const std::vector<std::string> kTips = {
    "Stay behind cover while you reload.",
    "Head shots pay more coins.",
    "Finished missions raise your rank.",
};

engine::SceneObject& canvas(const char* name) {
    engine::Ref<engine::SceneObject> c = engine::SceneObject::create(name);
    c->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    c->add<engine::Canvas>();
    c->add<engine::PointerReceiver>();
    c->add<engine::Image>().color = {0.02f, 0.02f, 0.04f, 1.0f};
    return *c;
}

// The game's logo, popping in and spinning at the animator's defaults.
void logo(engine::SceneObject& parent) {
    engine::Ref<engine::SceneObject> o = widget(parent, "Logo", {0.0f, 80.0f}, {520.0f, 520.0f});
    o->setActive(false);
    o->add<engine::Image>().color = {0.85f, 0.35f, 0.1f, 1.0f};
    content_ui::label(*o, "Title", {0.0f, 0.0f}, {480.0f, 160.0f}, 96, "SHOOTER");
    o->add<SplashLogoAnimator>();
    o->setActive(true);
}

// A bar over the bottom of the screen, empty; returns its fill.
engine::Image& bar(engine::SceneObject& parent, engine::Vector2 pos) {
    engine::Ref<engine::SceneObject> back = widget(parent, "BarBack", pos, {1000.0f, 36.0f});
    back->add<engine::Image>().color = {0.2f, 0.2f, 0.25f, 1.0f};
    auto& fill = widget(*back, "BarFill", {0.0f, 0.0f}, {1000.0f, 36.0f})->add<engine::Image>();
    fill.color = {0.3f, 0.8f, 0.4f, 1.0f};
    fill.imageType = engine::ImageType::Filled;
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.setFillAmount(0.0f);
    return fill;
}

}  // namespace

namespace startup_content {

// The caption and tips every loading panel carries.
void captionAndTips(engine::SceneObject& panel, engine::Vector2 captionAt, const std::string& message) {
    engine::Text& caption = content_ui::label(panel, "Caption", captionAt, {900.0f, 80.0f}, 48, message);
    caption.object().add<LoadingTextAnimator>().baseMessage = message;
    engine::Text& tip = content_ui::label(panel, "Tip", {captionAt.x, captionAt.y - 240.0f}, {1400.0f, 60.0f}, 32, "");
    LoadingTips& tips = tip.object().add<LoadingTips>();
    tips.tipsText = tip;
    tips.tips = kTips;
}

}  // namespace startup_content

ENGINE_SCENE(Startup, Playable, "the game: the logo, then the loading screen and the main menu") {
    engine::create("AppServices");
    engine::SceneObject& c = canvas("Canvas");
    logo(c);
    StartUpLoader& loader = engine::SceneObject::create("StartUpLoader")->add<StartUpLoader>();
    loader.SceneName = "Loading";
    loader.LoadingWait = 10.0f;
}

ENGINE_SCENE(Loading, Playable, "the loading screen, then the main menu") {
    engine::SceneObject& c = canvas("Canvas");
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("LoadingScreen", c);
    o->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    o->setActive(false);
    FakeLoadingScreen& screen = o->add<FakeLoadingScreen>();
    screen.targetScene = "MainMenue";
    screen.loadingTime = 3.0f;
    screen.showAds = true;
    screen.loadingBarFill = bar(*o, {0.0f, -300.0f});
    startup_content::captionAndTips(*o, {0.0f, 0.0f}, "Asset Loading");
    screen.loadingText = o->transform().find("Caption")->object().find<engine::Text>();
    o->setActive(true);
}

ENGINE_SCENE(SplashTest, Fixture, "the splash screen with the logo") {
    engine::SceneObject& c = canvas("Canvas");
    logo(c);
    engine::SceneObject::create("SplashScreen")->add<SplashScreen>();
}

ENGINE_SCENE(StarterTest, Fixture, "the starter screen that leads to the main menu") {
    engine::SceneObject& c = canvas("Canvas");
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Starter", c);
    o->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    o->setActive(false);
    Starter& starter = o->add<Starter>();
    starter.sceneName = "MainMenue";
    starter.enableLogs = false;
    engine::LoadingScreen& kit = o->add<engine::LoadingScreen>();
    kit.tips = kTips;
    engine::Ref<engine::SceneObject> overlay = widget(*o, "Overlay", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    overlay->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.9f};
    content_ui::label(*overlay, "Caption", {0.0f, 0.0f}, {900.0f, 80.0f}, 48, "Loading");
    overlay->setActive(false);
    kit.overlay = overlay;
    // The player starts the game with the button.
    engine::Ref<engine::SceneObject> play = widget(*o, "Play", {0.0f, -300.0f}, {360.0f, 110.0f});
    play->add<engine::Image>().color = {0.16f, 0.22f, 0.32f, 1.0f};
    play->add<engine::Button>().onClick.bind(starter, "LoadScene");
    content_ui::label(*play, "Caption", {0.0f, 0.0f}, {360.0f, 110.0f}, 40, "Play");
    o->setActive(true);
}
