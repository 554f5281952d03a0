// The battle royale's intro scene "BattleRoyaleIntroScene": the island's name over a dark sky
// while the gameplay scene "BattleRoyale" loads behind it. Its sequence shows the logo 0.5 s in
// (faded in over 1 s, held 4 s, faded out over 1 s), the white finish flash at 6.5 s and at 7.5 s
// fades to black and lets the loaded gameplay scene replace it.
#include <string>

#include "content/templates/ui_build.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "modes/battleroyale/BattleRoyaleIntro.h"
#include "services/util/DelayedEnableEvents.h"

namespace battle_royale_intro_scene {

using engine::Ref;
using engine::SceneObject;

// One step of the sequence: `method` of the intro `seconds` (scaled) after the scene starts.
void introStep(SceneObject& parent, BattleRoyaleIntro& intro, const char* method, float seconds) {
    auto& step = SceneObject::create(std::string("Step ") + method, parent)->add<DelayedEnableEvents>();
    step.onEnableWait = seconds;
    step.onEnableEvents.bind(intro, method);
}

engine::Image& introImage(SceneObject& canvas, const char* name, engine::Vector2 size, engine::Color colour) {
    auto& image = content_ui::widget(canvas, name, {0, 0}, size)->add<engine::Image>();
    image.color = colour;
    image.catchesPointer = false;
    return image;
}

void buildIntroScene() {
    Ref<SceneObject> cameraObject = SceneObject::create("IntroCamera");
    cameraObject->transform().setPosition({0, 30, -60});
    cameraObject->add<engine::Camera>().clear = engine::CameraClear::SolidColor;

    Ref<SceneObject> canvas = SceneObject::create("IntroCanvas");
    canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    canvas->add<engine::Canvas>();
    introImage(*canvas, "Sky", {1920, 1080}, {0.05f, 0.08f, 0.16f, 1});

    auto& intro = SceneObject::create("BattleRoyaleIntro")->add<BattleRoyaleIntro>();
    engine::Image& logo = introImage(*canvas, "BattleRoyaleLogo", {1100, 300}, {0.95f, 0.75f, 0.15f, 0});
    logo.sprite = "BattleRoyaleLogo";
    content_ui::label(*canvas, "Island", {0, -380}, {1200, 90}, 56, "The island");
    intro.BattleRoyaleLogo = logo;
    intro.FinishFlash = introImage(*canvas, "FinishFlash", {1920, 1080}, {1, 1, 1, 0});
    engine::Image& fader = introImage(*canvas, "Fader", {1920, 1080}, {0, 0, 0, 0});
    fader.object().setActive(false);
    intro.Fader = fader;

    Ref<SceneObject> sequence = SceneObject::create("IntroSequence");
    introStep(*sequence, intro, "ShowLogo", 0.5f);
    introStep(*sequence, intro, "DoFinish", 6.5f);
    introStep(*sequence, intro, "LoadScene", 7.5f);
}

}  // namespace battle_royale_intro_scene

ENGINE_SCENE(BattleRoyaleIntroScene, MatchPart,
             "the battle royale's intro: its logo and flash while the island loads behind, then the island") {
    battle_royale_intro_scene::buildIntroScene();
}
