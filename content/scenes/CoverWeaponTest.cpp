// The cover player with its camera rig, the cover HUD and the mission services on a floor, facing
// its targets: a dummy with body and head hit boxes at 20 m and another at 40 m, an explosive drum,
// a metal wall at 20 m and a friendly collider that hurts a Health of its own. For the weapon hub's
// runs and tests; its autopilot aims and fires bursts at the wall and the dummy, fires blind,
// switches guns and prints shots, hits and health once a second.
#include <string>

#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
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
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/physics/physics.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/render/camera.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CoverSystemControl.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/PlayerHealth.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/killcam/GameEffectsController.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;



// A character with a body hit box (0.8 m wide, 1.5 m tall) and a head hit box that doubles the damage.
void dummy(const char* name, Vector3 position) {
    Ref<SceneObject> root = cover_content::placed(name, position);
    root->add<CharacterHealth>();
    Ref<SceneObject> body = cover_content::part("Body", *root, {0.0f, 0.75f, 0.0f});
    body->add<engine::BoxCollider>().setSize({0.8f, 1.5f, 0.4f});
    body->add<BodyPartHealth>();
    cover_content::addModel(*body, "Box", {}, {0.8f, 1.5f, 0.4f}, "CoverDummy", {0.7f, 0.55f, 0.4f, 1.0f});
    Ref<SceneObject> head = cover_content::part("Head", *root, {0.0f, 1.75f, 0.0f});
    head->add<engine::SphereCollider>().setRadius(0.2f);
    auto& headBox = head->add<BodyPartHealth>();
    headBox.IsHead = true;
    headBox.DamageScale = 2.0f;
    cover_content::addModel(*head, "Sphere", {}, {0.4f, 0.4f, 0.4f}, "CoverDummy", {0.7f, 0.55f, 0.4f, 1.0f});
}

void buildTargets() {
    dummy("Dummy", {0.5f, 0.0f, 20.0f});
    dummy("FarDummy", {-4.0f, 0.0f, 40.0f});

    Ref<SceneObject> drum = cover_content::placed("Drum", {-2.0f, 0.0f, 15.0f});
    drum->add<CharacterHealth>().Health = 50;
    drum->add<engine::BoxCollider>().setSize({0.6f, 1.0f, 0.6f});
    drum->find<engine::BoxCollider>()->setCenter({0.0f, 0.5f, 0.0f});
    drum->add<BodyPartHealth>().IsExplodeable = true;
    cover_content::addModel(*drum, "Cylinder", {0.0f, 0.5f, 0.0f}, {0.6f, 0.5f, 0.6f}, "CoverDrum",
                            {0.7f, 0.1f, 0.1f, 1.0f});

    Ref<SceneObject> wall = cover_content::placed("Wall", {4.0f, 0.0f, 20.0f});
    auto& wallBox = wall->add<engine::BoxCollider>();
    wallBox.setSize({2.0f, 3.0f, 0.3f});
    wallBox.setCenter({0.0f, 1.5f, 0.0f});
    wall->add<ImpactInteractable>().impactObject = ImpactObjects::Metal;
    cover_content::addModel(*wall, "Box", {0.0f, 1.5f, 0.0f}, {2.0f, 3.0f, 0.3f}, "CoverWall",
                            {0.45f, 0.5f, 0.55f, 1.0f});

    Ref<SceneObject> friendly = cover_content::placed("Friendly", {-4.0f, 0.0f, 10.0f});
    auto& capsule = friendly->add<engine::CapsuleCollider>();
    capsule.setCenter({0.0f, 0.9f, 0.0f});
    capsule.setHeight(1.8f);
    capsule.setRadius(0.3f);
    auto& health = friendly->add<Health>();
    friendly->add<PlayerHealth>().healthReference = health;
    cover_content::addModel(*friendly, "Capsule", {0.0f, 0.9f, 0.0f}, {0.6f, 0.9f, 0.6f}, "CoverFriendly",
                            {0.3f, 0.4f, 0.7f, 1.0f});
}

}  // namespace

ENGINE_SCENE(CoverWeaponTest, Fixture,
             "the cover player facing dummies, a drum and a wall, for the cover weapons") {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0.0f, -0.5f, 0.0f});
    floor->add<engine::BoxCollider>().setSize({60.0f, 1.0f, 100.0f});
    cover_content::addModel(*floor, "Box", {}, {60.0f, 1.0f, 100.0f}, "CoverFloor", {0.5f, 0.5f, 0.45f, 1.0f});

    engine::create("CoverHudHub");
    cover_content::buildCoverServices(*SceneObject::create("Services"));
    cover_content::createCoverRig({0.0f, 0.0f, 0.0f});
    if (auto* indicators = engine::findFirstOfType<engine::DamageIndicatorManager>(true))
        if (auto* camera = engine::findFirstOfType<engine::Camera>(true)) indicators->playerCamera = camera->transform();
    buildTargets();
}

namespace {

using engine::Input;
using engine::Key;

void coverWeaponTestSay(const std::string& text) { engine::logInfo("[CoverWeaponTest] " + text); }

std::string coverWeaponHealthOf(const char* name) {
    const SceneObject* o = engine::findObject(name);
    const CharacterHealth* c = o ? o->find<CharacterHealth>() : nullptr;
    return c ? std::to_string(c->Health) : "-";
}

// Presses keys of the desktop bindings on a timeline and turns the main camera to the current
// target, so the gun's aim at the screen centre finds it: a burst at the wall, a
// burst at the dummy with the finish armed (the killing shot goes to the director: its magazine
// close-up, then, with no kill camera in this scene, the kill at once), blind fire from cover, a weapon switch and two sniper
// shots at the drum. Once a second it prints the shots, the targets' health and the impacts.
class CoverWeaponPilot : public engine::Autopilot {
public:
    void frameStart() override {
        const int f = script.begin();
        WeaponControl* weapons = WeaponControl::instance.get();
        if (!weapons) return;
        auto hold = [&](Key key, int from, int to) { script.hold(key, from, to); };
        if (f < 400) aim = {"Wall", 1.5f};
        else if (f < 740) aim = {"Dummy", 0.9f};
        else aim = {"Wall", 2.5f};
        hold(Key::Z, 60, 720);            // aim
        hold(Key::LeftControl, 60, 400);  // a burst at the wall
        if (f == 420)
            if (GameEffectsController* director = GameEffectsController::instance.get())
                director->playLastMagAnimation = true;  // the dummy is the mission's last enemy
        hold(Key::LeftControl, 420, 700);  // a burst at the dummy
        if (f == 740) SetCover(*weapons, true);
        hold(Key::LeftControl, 760, 1000);  // blind fire over the cover
        if (f == 1010) SetCover(*weapons, false);
        hold(Key::Tab, 1020, 1022);  // the pistol
        if (f == 1080 || f == 1140) SniperShotAt(*weapons, "Drum", 0.5f);
        PointCamera();
    }

    void frameEnd() override {
        const WeaponControl* weapons = WeaponControl::instance.get();
        const auto f = engine::frameCount();
        if (!weapons || f % 60 != 0 || !weapons->weaponInfo) return;
        int impacts = 0;
        if (ImpactsPoolManager* pools = ImpactsPoolManager::instance.get())
            for (const auto& o : pools->objRegistry[static_cast<size_t>(ImpactObjects::Metal)].pooledObjs)
                impacts += o && o->activeSelf();
        const SceneObject* friendly = engine::findObject("Friendly");
        const Health* friendlyHealth = friendly ? friendly->find<Health>() : nullptr;
        coverWeaponTestSay("t=" + std::to_string(f / 60) + " ammo=" + std::to_string(weapons->weaponInfo->AmmoLeft) +
            " slot=" + std::to_string(weapons->CurrentSlot) + " dummy=" + coverWeaponHealthOf("Dummy") +
            " farDummy=" + coverWeaponHealthOf("FarDummy") + " drum=" + coverWeaponHealthOf("Drum") + " wallImpacts=" +
            std::to_string(impacts) + " friendly=" +
            (friendlyHealth ? engine::toText(friendlyHealth->health) : std::string("-")) +
            " handedOver=" + (weapons->alreadyLaunched ? "1" : "0"));
    }

private:
    struct Aim {
        const char* target = nullptr;
        float height = 0.0f;
    };

    // The gun aims at the point under the screen centre: the script turns the main camera.
    void PointCamera() const {
        const SceneObject* target = aim.target ? engine::findObject(aim.target) : nullptr;
        engine::Camera* camera = engine::Camera::main();
        if (!target || !camera) return;
        camera->transform().lookAt(target->transform().position() + Vector3{0.0f, aim.height, 0.0f});
    }

    // The view through the scope: the firing camera at the gun's muzzle, looking at the target.
    static void SniperShotAt(WeaponControl& weapons, const char* name, float height) {
        const SceneObject* target = engine::findObject(name);
        const WeaponInfo* gun = weapons.CurrentGun ? weapons.CurrentGun->find<WeaponInfo>() : nullptr;
        if (!target || !weapons.firingCamera || !gun || !gun->bulletspawn) return;
        engine::Transform& view = weapons.firingCamera->transform();
        view.setPosition(gun->bulletspawn->position());
        view.lookAt(target->transform().position() + Vector3{0.0f, height, 0.0f});
        weapons.SniperFire();
        coverWeaponTestSay("sniper shot at " + std::string(name));
    }

    // The scene has no cover probes: the script puts the player into cover by hand.
    static void SetCover(WeaponControl& weapons, bool on) {
        if (CoverSystemControl* cover = weapons.object().find<CoverSystemControl>()) cover->Cover = on;
        if (weapons.AS_Script) weapons.AS_Script->InCover = on;
        coverWeaponTestSay(on ? "into cover" : "out of cover");
    }

    Aim aim;
    cover_content::KeyScript script;
};

}  // namespace

ENGINE_AUTOPILOT(CoverWeaponScript, CoverWeaponPilot,
                 "CoverWeaponTest: aims and fires bursts, fires blind and switches guns")
