// The cover player's rifle on a floor with the camera rig, the cover HUD with a reload button bound
// to the rifle, the mission services and the level hand-over of the shared selection; ahead on the
// camera line a navigation-mesh enemy "Kit" at 10 m (with its own gun "KitGun") and a wide "Wall"
// at 40 m. For the gun's magazine, reload, spray and aim-point runs and tests; its autopilot fires
// bursts, reloads by the button and the reload control, turns the camera over the Kit and the wall
// and prints the magazine, the reload events and the aim once a second.
#include <string>

#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
#include "content/templates/ui_build.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/selection/LevelSelectionController.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/ImpactInteractable.h"
#include "missions/coverenemies/AIAnimStates.h"
#include "missions/coverenemies/AIGUI.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/Hitmark.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "player/ImpactObjects.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

Ref<SceneObject> placed(const char* name, Vector3 position) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(position);
    return o;
}

// The rifle as the scene tests it: 30 rounds and two spare magazines, a quick rate of fire so a
// magazine empties in a few seconds.
void setUpRifle(SceneObject& player, SceneObject& hud) {
    WeaponControl* weapons = player.find<WeaponControl>();
    WeaponInfo* rifle = weapons && weapons->Rifle ? weapons->Rifle->object().find<WeaponInfo>() : nullptr;
    if (!rifle) return;
    rifle->GunUser = player;
    rifle->AmmoLeft = 30;
    rifle->Totalammo = 30;
    rifle->megazine = 2;
    rifle->reloadDelay = 2.0f;
    rifle->MaxSpray = 0.5f;
    rifle->fireRate = 0.15f;
    weapons->fireDelay = 0.5f;

    // The cover HUD's reload button, bound to the rifle.
    Ref<SceneObject> button = content_ui::widget(hud, "ReloadButton", {420.0f, 200.0f}, {150.0f, 150.0f});
    button->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.35f};
    button->add<engine::Button>().onClick.bind(*rifle, "ReloadFunction");
}

// A navigation-mesh enemy: its health and floating label, a body collider marked as its own, and
// the gun it carries (a user with the enemy's animator feed and no input hub).
void buildKit() {
    Ref<SceneObject> kit = placed("Kit", {0.5f, 0.0f, 7.5f});
    auto& health = kit->add<Health>();
    kit->add<AIGUI>();
    kit->add<AIAnimStates>();
    Ref<SceneObject> body = SceneObject::create("Body", *kit);
    body->transform().setLocalPosition({0.0f, 1.0f, 0.0f});
    body->add<engine::BoxCollider>().setSize({0.8f, 2.0f, 0.4f});
    body->add<Hitmark>().HealthScript = health;
    cover_content::addModel(*body, "Capsule", {}, {0.8f, 1.0f, 0.4f}, "CoverKit", {0.55f, 0.35f, 0.3f, 1.0f});

    Ref<SceneObject> gun = SceneObject::create("KitGun", *kit);
    gun->transform().setLocalPosition({0.3f, 1.2f, -0.3f});
    cover_content::addModel(*gun, "Box", {0.0f, 0.0f, 0.25f}, {0.06f, 0.12f, 0.5f}, "CoverGun", {0.2f, 0.2f, 0.22f, 1.0f});
    auto& info = gun->add<WeaponInfo>();
    info.GunUser = kit;
    info.AmmoLeft = 10;
    info.Totalammo = 20;
    info.megazine = 5;
    info.Damage = 10.0f;
    info.MaxSpray = 0.5f;
    Ref<SceneObject> spawner = SceneObject::create("BulletSpawner", *gun);
    spawner->transform().setLocalPosition({0.0f, 0.0f, 0.5f});
    info.BulletSpawner = spawner->transform();
    Ref<SceneObject> muzzle = SceneObject::create("bulletspawn", *spawner);
    info.bulletspawn = muzzle->transform();
}

void buildWall() {
    Ref<SceneObject> wall = placed("Wall", {0.0f, 0.0f, 37.5f});
    auto& box = wall->add<engine::BoxCollider>();
    box.setSize({30.0f, 6.0f, 0.5f});
    box.setCenter({0.0f, 3.0f, 0.0f});
    wall->add<ImpactInteractable>().impactObject = ImpactObjects::Metal;
    cover_content::addModel(*wall, "Box", {0.0f, 3.0f, 0.0f}, {30.0f, 6.0f, 0.5f}, "CoverWall",
                            {0.45f, 0.5f, 0.55f, 1.0f});
}

}  // namespace

ENGINE_SCENE(GunMagazineTest, Fixture,
             "the cover player's rifle facing an enemy kit and a wall, for the magazine and reloads") {
    Ref<SceneObject> floor = placed("Floor", {0.0f, -0.5f, 0.0f});
    floor->add<engine::BoxCollider>().setSize({60.0f, 1.0f, 100.0f});
    cover_content::addModel(*floor, "Box", {}, {60.0f, 1.0f, 100.0f}, "CoverFloor", {0.5f, 0.5f, 0.45f, 1.0f});

    placed("LevelSelection", {})->add<LevelSelectionController>().menuestats = MenueSelectionStats::Shared();
    Ref<SceneObject> hud = engine::create("CoverHudHub");
    cover_content::buildCoverServices(*SceneObject::create("Services"));
    Ref<SceneObject> player = cover_content::createCoverRig({0.0f, 0.0f, 0.0f});
    if (player && hud) setUpRifle(*player, *hud);
    buildKit();
    buildWall();
}

namespace {

using engine::Key;

void gunMagazineTestSay(const std::string& text) { engine::logInfo("[GunMagazineTest] " + text); }

// Aims at the Kit and fires a burst that empties the magazine (the gun reloads by itself and fires
// on), turns to the wall, taps the reload control until the delay counter (which kept the frames of
// the last reload's wait) passes its threshold, fires a few rounds, reloads by the HUD's button
// with no spare magazine left (a second press while it runs does nothing), and fires a last burst
// over the Kit and the wall. Once a second it prints the magazine, the reload events and the aim.
class GunMagazinePilot : public engine::Autopilot {
public:
    void frameStart() override {
        const int f = script.begin();
        WeaponInfo* gun = Rifle();
        if (!gun) return;
        if (!listening) {
            listening = true;
            gun->onWeaponReloadEvent.add([this] { ++reloadsStarted; });
            gun->onWeaponReloadEnd.add([this] { ++reloadsEnded; });
        }
        auto hold = [&](Key key, int from, int to) { script.hold(key, from, to); };
        hold(Key::Z, 30, 1750);             // aim
        hold(Key::LeftControl, 60, 760);    // a burst through the automatic reload
        if (f >= 800 && f < 1050) (f % 2 == 0 ? engine::Input::source().keyDown(Key::R)
                                              : engine::Input::source().keyUp(Key::R));
        hold(Key::LeftControl, 1100, 1190);  // a few rounds
        if (f == 1250 || f == 1280) PressReloadButton(f);
        hold(Key::LeftControl, 1480, 1700);  // a last burst
        const bool atWall = (f >= 300 && f < 600) || (f >= 780 && f < 1480) || f >= 1600;
        LookAt(atWall ? Vector3{6.0f, 1.6f, 37.5f} : Vector3{0.5f, 1.6f, 7.5f});
    }

    void frameEnd() override {
        const auto f = engine::frameCount();
        const WeaponInfo* gun = Rifle();
        if (!gun || f % 60 != 0) return;
        const SceneObject* kit = engine::findObject("Kit");
        const AIGUI* label = kit ? kit->find<AIGUI>() : nullptr;
        gunMagazineTestSay(engine::format("t={0} ammo={1} spares={2} reloads={3}/{4} aim={5} aimed={6} label={7}", f / 60,
                           gun->AmmoLeft, gun->megazine, reloadsStarted, reloadsEnded, gun->crosshairPoint,
                           gun->last_PersonAimed ? gun->last_PersonAimed->name() : std::string("-"),
                           label && label->TurnONGUI ? "on" : "off"));
    }

private:
    static WeaponInfo* Rifle() {
        const WeaponControl* weapons = WeaponControl::instance.get();
        return weapons && weapons->Rifle ? weapons->Rifle->object().find<WeaponInfo>() : nullptr;
    }

    static void LookAt(Vector3 point) {
        if (engine::Camera* camera = engine::Camera::main()) camera->transform().lookAt(point);
    }

    static void PressReloadButton(int frame) {
        const SceneObject* button = engine::findObject("ReloadButton");
        engine::Button* control = button ? button->find<engine::Button>() : nullptr;
        if (!control) return;
        gunMagazineTestSay("reload button at frame " + std::to_string(frame));
        control->onClick.raise();
    }

    int reloadsStarted = 0, reloadsEnded = 0;
    bool listening = false;
    cover_content::KeyScript script;
};

}  // namespace

ENGINE_AUTOPILOT(GunMagazineScript, GunMagazinePilot,
                 "GunMagazineTest: fires bursts, reloads and turns the camera over the kit and the wall")
