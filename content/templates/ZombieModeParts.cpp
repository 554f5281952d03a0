// The zombie mode's templates and their placing:
// - "ZombieVictoryPanel": the survival end panel over the HUD, a victory and a defeat header, six
//   rows (completion, head-shot rate, accuracy, kills, head shots, coins gained) and the buttons
//   (double reward by video, restart, main menu), all hidden until the panel reveals them.
// - "ZombieIntroCutScene": the first-run intro: a camera on a track flies down a street towards a
//   small horde, 6 s, then the intro switches itself off (its disable events start the waves).
// - "ZombieCarWreck": a burnt-out car with its body, resting where it stands; switching its blast
//   on blows it apart.
#include "content/templates/ZombieModeParts.h"

#include <string>
#include <utility>

#include "content/scenes/greybox.h"
#include "content/templates/ui_build.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/PlayerWallet.h"
#include "modes/zombie/ZDestroyedCars.h"
#include "modes/zombie/ZombieIntrCutScene.h"
#include "modes/zombie/ZombieSurvivalVictoryPanel.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "player/FPSPlayer.h"
#include "player/ReconfigurePrefab.h"
#include "services/util/GeneralScript.h"

namespace {

using content_ui::label;
using content_ui::widget;
using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

constexpr int weaponLayer = 8;           // drawn by the weapon camera in the two-camera set-up
constexpr float introSeconds = 6.0f;
constexpr float wreckHalfHeight = 0.7f;  // from the body's centre down to the bottom of its box

// The intro's camera set-up is the player's, in the environment scene: it is taken when the intro
// first plays, unless the placing scene set one.
class ZombieIntroLinks : public engine::Behaviour {
    ENGINE_COMPONENT(ZombieIntroLinks, engine::Behaviour)

protected:
    void onWake() override {
        ZombieIntrCutScene* intro = find<ZombieIntrCutScene>();
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!intro || intro->ReconfigurePrefab || !player) return;
        if (auto* setUp = player->object().transform().root().object().findInChildren<ReconfigurePrefab>(true))
            intro->ReconfigurePrefab = setUp->self();
    }
};

// ------------------------------------------------------------------------------------ end panel

void zombieStretch(SceneObject& o) {
    auto& rect = *o.find<engine::UiRect>();
    rect.lo = {0.0f, 0.0f};
    rect.hi = {1.0f, 1.0f};
    rect.grow = {0.0f, 0.0f};
}

Ref<engine::UiRect> header(SceneObject& panel, const char* name, const char* title, Color color) {
    Ref<SceneObject> o = widget(panel, name, {0.0f, 380.0f}, {900.0f, 150.0f});
    auto& plate = o->add<engine::Image>();
    plate.color = color;
    plate.catchesPointer = false;
    label(*o, "Title", {0.0f, 0.0f}, {880.0f, 140.0f}, 96, title);
    o->setActive(false);
    return o->find<engine::UiRect>()->self();
}

// A hidden row at height `y`: its plate, an optional caption on the left and the value text the
// panel writes (the row is the text's parent).
Ref<engine::Text> row(SceneObject& panel, const char* name, float y, const char* caption) {
    Ref<SceneObject> o = widget(panel, name, {0.0f, y}, {760.0f, 70.0f});
    auto& plate = o->add<engine::Image>();
    plate.color = {0.1f, 0.1f, 0.12f, 0.85f};
    plate.catchesPointer = false;
    Ref<engine::Text> value;
    if (caption) {
        label(*o, "Caption", {-180.0f, 0.0f}, {360.0f, 60.0f}, 34, caption).alignment = engine::TextAlign::MiddleLeft;
        engine::Text& v = label(*o, "Value", {180.0f, 0.0f}, {360.0f, 60.0f}, 38);
        v.alignment = engine::TextAlign::MiddleRight;
        value = v.self();
    } else {
        value = label(*o, "Value", {0.0f, 0.0f}, {740.0f, 60.0f}, 38).self();
    }
    o->setActive(false);
    return value;
}

engine::Button& button(SceneObject& parent, const char* name, float x, const char* text, Color color) {
    Ref<SceneObject> o = widget(parent, name, {x, 0.0f}, {300.0f, 90.0f});
    o->add<engine::Image>().color = color;
    auto& b = o->add<engine::Button>();
    label(*o, "Label", {0.0f, 0.0f}, {280.0f, 80.0f}, 32, text);
    return b;
}

// ------------------------------------------------------------------------------------ intro

// A shambling figure of the intro's horde: body, head and arms reaching forward.
void zombieFigure(SceneObject& parent, const std::string& name, Vector3 at, float yaw) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setLocalPosition(at);
    o->transform().setLocalRotation(engine::Quaternion::fromEuler(8.0f, yaw, 0.0f));
    const Color skin{0.42f, 0.5f, 0.36f, 1.0f}, rags{0.3f, 0.24f, 0.2f, 1.0f};
    greybox::look(*o, "Capsule", {0.5f, 0.85f, 0.35f}, "ZombieRags", rags, {0.0f, 0.85f, 0.0f});
    greybox::look(*o, "Sphere", {0.28f, 0.3f, 0.28f}, "ZombieSkin", skin, {0.0f, 1.8f, 0.05f});
    for (float side : {-0.3f, 0.3f})
        greybox::look(*o, "Box", {0.12f, 0.12f, 0.6f}, "ZombieSkin", skin, {side, 1.35f, 0.35f});
}

// ------------------------------------------------------------------------------------ wreck

void wreckBody(SceneObject& root) {
    const Color rust{0.36f, 0.2f, 0.12f, 1.0f}, soot{0.1f, 0.09f, 0.08f, 1.0f}, tyre{0.05f, 0.05f, 0.05f, 1.0f};
    greybox::look(root, "Box", {1.9f, 0.7f, 4.2f}, "WreckRust", rust, {0.0f, -0.15f, 0.0f});
    greybox::look(root, "Box", {1.7f, 0.55f, 2.1f}, "WreckSoot", soot, {0.0f, 0.47f, -0.2f});
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.35f, 1.35f}) {
            Ref<SceneObject> wheel = greybox::look(root, "Cylinder", {0.64f, 0.22f, 0.64f}, "WreckTyre", tyre,
                                                   {x, -0.45f, z});
            wheel->transform().setLocalRotation(engine::Quaternion::fromEuler(0.0f, 0.0f, 90.0f));
        }
}

}  // namespace

ENGINE_TEMPLATE(ZombieVictoryPanel) {
    root.add<engine::UiRect>();
    zombieStretch(root);
    root.add<engine::Image>().color = {0.02f, 0.02f, 0.03f, 0.9f};  // catches the touches below
    auto& panel = root.add<ZombieSurvivalVictoryPanel>();
    panel.playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    panel.victoryPanel = header(root, "VictoryHeader", "VICTORY", {0.15f, 0.5f, 0.2f, 1.0f});
    panel.defeatPanel = header(root, "DefeatHeader", "DEFEAT", {0.55f, 0.1f, 0.08f, 1.0f});
    panel.completionTxt = row(root, "CompletionRow", 220.0f, nullptr);
    panel.headShotPerceTxt = row(root, "HeadShotRateRow", 140.0f, nullptr);
    panel.accuracyTxt = row(root, "AccuracyRow", 60.0f, nullptr);
    panel.totalKillsTxt = row(root, "KillsRow", -40.0f, "KILLS");
    panel.headShotKillsTxt = row(root, "HeadShotsRow", -120.0f, "HEADSHOTS");
    panel.totalGoldAcquiredTxt = row(root, "GoldRow", -200.0f, "GOLD");

    Ref<SceneObject> buttons = widget(root, "Buttons", {0.0f, -380.0f}, {1000.0f, 100.0f});
    engine::Button& twice = button(*buttons, "DoubleRewardButton", -340.0f, "2X GOLD", {0.85f, 0.6f, 0.1f, 1.0f});
    twice.onClick.bind(panel, "WatchVideoForDoubleReward");
    label(twice.object(), "VideoMark", {95.0f, 30.0f}, {90.0f, 26.0f}, 18, "VIDEO");
    panel.doubleRewardButton = Ref<SceneObject>(&twice.object());
    button(*buttons, "RestartButton", 0.0f, "RESTART", {0.2f, 0.45f, 0.7f, 1.0f});
    button(*buttons, "MenuButton", 340.0f, "MENU", {0.35f, 0.35f, 0.4f, 1.0f});
    buttons->setActive(false);
    panel.buttonPanels = buttons->find<engine::UiRect>()->self();
    root.setActive(false);
}

ENGINE_TEMPLATE(ZombieIntroCutScene) {
    root.add<ZombieIntroLinks>();
    auto& intro = root.add<ZombieIntrCutScene>();
    intro.ChangeLayers = true;
    intro.OnEnableIgnoreLayers = engine::LayerMask::none();  // the intro camera shows the scene
    intro.OnDisableSetUpLayers = ~engine::LayerMask::of(weaponLayer);
    auto& script = root.add<GeneralScript>();
    script.onEnableWait = introSeconds;
    script.onEnableEvents.bind(root, "setActive", engine::Value(false));

    // Down the street from 32 m out and 12 m up to 7 m short of the horde, at eye height.
    Ref<SceneObject> track = SceneObject::create("IntroTrack", root);
    auto& path = track->add<engine::SplineTrack>();
    path.setPoints({{0.0f, 12.0f, 40.0f}, {2.0f, 6.0f, 28.0f}, {0.0f, 2.2f, 19.0f}, {0.0f, 1.8f, 15.0f}}, false);
    Ref<SceneObject> cart = SceneObject::create("IntroCart", root);
    auto& dolly = cart->add<engine::DollyCart>();
    dolly.track = path;
    dolly.speed = path.length() / introSeconds;
    Ref<SceneObject> camera = SceneObject::create("IntroCamera", *cart);
    // Along the track, tilted up against its dive so the horde stays in the middle of the shot.
    camera->transform().setLocalRotation(engine::Quaternion::fromEuler(-6.0f, 0.0f, 0.0f));
    auto& lens = camera->add<engine::Camera>();
    lens.depth = 10.0f;  // over the player's cameras
    lens.cullingMask = (~engine::LayerMask::of(weaponLayer)).bits;

    Ref<SceneObject> horde = SceneObject::create("Horde", root);
    horde->transform().setLocalPosition({0.0f, 0.0f, 8.0f});
    const Vector3 places[] = {{0, 0, 0}, {-1.6f, 0, 1.2f}, {1.5f, 0, 0.8f}, {-0.6f, 0, 2.6f}, {0.9f, 0, 3.1f}};
    int n = 0;
    for (const Vector3& at : places)
        zombieFigure(*horde, "Zombie " + std::to_string(++n), at, 12.0f * at.x);  // towards the camera
    root.setActive(false);
}

ENGINE_TEMPLATE(ZombieCarWreck) {
    root.add<engine::BoxCollider>().setSize({1.9f, 2.0f * wreckHalfHeight, 4.2f});
    auto& body = root.add<engine::RigidBody>();
    body.setMass(400.0f);
    // About 2 m/s up from the one step it acts in, and a tumble from the push's offset. Switched
    // off: the wreck rests where it stands until its blast is switched on.
    auto& blast = root.add<ZDestroyedCars>();
    blast.force = 40000.0f;
    blast.setEnabled(false);
    wreckBody(root);
}

namespace zombie_content {

Ref<ZombieSurvivalVictoryPanel> placeVictoryPanel(SceneObject& canvas, ZombieWaveManager& director) {
    SceneObject* source = engine::Templates::get("ZombieVictoryPanel");
    if (!source) return {};
    Ref<SceneObject> o = engine::create(*source, &canvas.transform());
    o->setName("ZombieVictoryPanel");
    auto* panel = o->find<ZombieSurvivalVictoryPanel>();
    panel->survivalWaveManager = director.self();
    if (director.playerWallet) panel->playerWallet = director.playerWallet;
    engine::Transform& buttons = panel->buttonPanels->transform();
    buttons.find("RestartButton")->object().find<engine::Button>()->onClick.bind(director, "Restart");
    buttons.find("MenuButton")->object().find<engine::Button>()->onClick.bind(director, "GoToMainMenu");
    return panel->self();
}

Ref<ZombieIntrCutScene> placeIntro(SceneObject& parent, ZombieWaveManager& director,
                                   std::vector<Ref<SceneObject>> canvases) {
    SceneObject* source = engine::Templates::get("ZombieIntroCutScene");
    if (!source) return {};
    Ref<SceneObject> o = engine::create(*source, &parent.transform());
    o->setName("ZombieIntroCutScene");
    auto* intro = o->find<ZombieIntrCutScene>();
    intro->canvases = std::move(canvases);
    o->find<GeneralScript>()->onDisableEvents.bind(director, "ActivateSpawnBehavior");
    director.zombieIntroCutScene = o;
    return intro->self();
}

Ref<SceneObject> placeWreck(SceneObject& parent, Vector3 ground, float yaw) {
    SceneObject* source = engine::Templates::get("ZombieCarWreck");
    if (!source) return {};
    const Vector3 centre = ground + Vector3{0.0f, wreckHalfHeight, 0.0f};
    Ref<SceneObject> o =
        engine::create(*source, centre, engine::Quaternion::fromEuler(0.0f, yaw, 0.0f), &parent.transform());
    o->setName("ZombieCarWreck");
    return o;
}

}  // namespace zombie_content
