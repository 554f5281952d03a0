// The first-person player on a floor: the player rig (player object with its body, movement and
// footsteps, look with the lean body, main camera with its grayscale, colour look-up filter and
// animator, weapon pivot and holder with empty hands, a sidearm, a blocking melee weapon and a
// rifle, aim assist, death body and death camera, pain and level-fade overlays, reticle), the
// first-person HUD, the scene's NPC registry, the player's one-shot sound pool and the scene's
// services (sound ring, identifier pool, gameplay ad timer), for the player's own runs and tests.
// Two attacker templates stand in for enemies: a soldier with a humanoid skeleton and a turret
// without.
#include <memory>

#include "content/scenes/greybox.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/data/assets.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/math/quaternion.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/graphics.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "player/AutoAssistController.h"
#include "player/CamAndWeapAnims.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/Footsteps.h"
#include "player/GunSway.h"
#include "player/HealthText.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/LeanColliderDamage.h"
#include "player/LevelLoadFade.h"
#include "player/PainFade.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"

namespace {

using engine::Ref;
using engine::SceneObject;

Ref<SceneObject> coreChild(const char* name, SceneObject& parent) { return SceneObject::create(name, parent); }

Ref<WeaponBehavior> weapon(SceneObject& holder, const char* name) {
    Ref<SceneObject> o = coreChild(name, holder);
    auto& b = o->add<WeaponBehavior>();
    b.haveWeapon = true;
    o->setActive(false);
    return b;
}

}  // namespace

ENGINE_TEMPLATE(PlayerCoreRig) {
    root.setActive(false);
    // The player stands on the rig's origin: a 2 m capsule on a rigid body, its centre 1 m up.
    Ref<SceneObject> playerObj = coreChild("Player", root);
    playerObj->transform().setLocalPosition({0, 1.0f, 0});
    playerObj->setLayer(11);
    playerObj->setTag("Player");
    for (int i = 0; i < 2; ++i) playerObj->add<engine::AudioSource>().playOnEnable = false;
    auto& rigidBody = playerObj->add<engine::RigidBody>();
    rigidBody.setMass(1.0f);
    rigidBody.setDrag(0.0f);
    auto& capsule = playerObj->add<engine::CapsuleCollider>();
    capsule.setRadius(0.4f);
    capsule.setHeight(2.0f);
    auto& sphere = playerObj->add<engine::SphereCollider>();
    sphere.setRadius(0.3f);
    sphere.setCenter({0, 0.5f, 0});
    auto& walker = playerObj->add<FPSRigidBodyWalker>();
    walker.clipMask = ~(engine::LayerMask::of(2) | engine::LayerMask::of(11) | engine::LayerMask::of(13));
    walker.sphereCol = sphere;
    playerObj->add<InputControlFPS>();
    // The view's roll: it eases back at 4 per second (2 under water) and leans into strafes.
    auto& sights = playerObj->add<Ironsights>();
    sights.rollReturnSpeed = 4.0f;
    sights.rollReturnSpeedSwim = 2.0f;
    sights.walkStrafeRoll = 1.0f;
    sights.sprintStrafeRoll = 2.0f;
    auto& player = playerObj->add<FPSPlayer>();
    Ref<SceneObject> bodyModel = coreChild("BodyModel", *playerObj);
    walker.PlayerCharacterComponent = bodyModel->add<PlayerCharacter>();
    auto& steps = playerObj->add<Footsteps>();
    steps.dirtLand = engine::AudioClip::find("PlayerLandDirt");
    walker.FootstepsComponent = steps;

    // The view sits at the standing eye height, 0.89 above the player's centre.
    Ref<SceneObject> look = coreChild("CameraParent", root);
    look->transform().setLocalPosition({0, 1.89f, 0});
    auto& mouseLook = look->add<SmoothMouseLook>();
    look->add<CamAndWeapAnims>();
    walker.CameraObj = look;
    Ref<SceneObject> cam = coreChild("Main Camera", *look);
    cam->setTag("MainCamera");
    cam->add<engine::Camera>();
    cam->add<engine::GrayscaleFilter>().setFade(0.0f);
    cam->add<engine::Animator>().setController("PlayerCamera");
    mouseLook.menueStats = MenueSelectionStats::Shared();
    mouseLook.cameraFilter = cam->add<engine::LookupTableFilter>();
    auto& camControl = cam->add<PlayerCameraControl>();
    camControl.playerObj = playerObj;
    camControl.mainCameraTransform = cam->transform();
    // Third person: over the right shoulder, drawn in closer while aiming; the view is blocked by
    // everything but triggers (2), the player (11) and enemy body parts (13).
    camControl.offsetDefault = {-0.45f, 0.65f};
    camControl.offsetZoomed = {-0.55f, 0.55f};
    camControl.clipMask = ~(engine::LayerMask::of(2) | engine::LayerMask::of(11) | engine::LayerMask::of(13));

    // The leaning body: a capsule of its own that enemies treat as the player while he leans.
    Ref<SceneObject> lean = coreChild("LeanBody", *look);
    lean->setLayer(11);
    lean->transform().setLocalPosition({0, -0.6f, 0});
    lean->add<engine::RigidBody>().setKinematic(true);
    lean->add<engine::CapsuleCollider>().setHeight(1.5f);  // on until the walker's first step
    lean->add<LeanColliderDamage>();
    walker.leanObj = lean;

    // The weapon holder turns with the view through the sway; below it the weapon pivot turns in
    // yaw and its first child in pitch, and the guns' parent below them tips with the sights.
    Ref<SceneObject> holder = coreChild("Weapons", *cam);
    camControl.weaponObj = holder;
    auto& weapons = holder->add<PlayerWeapons>();
    holder->add<GunSway>();
    Ref<SceneObject> pivot = coreChild("WeaponPivot", *holder);
    pivot->add<engine::Animator>().setController("WeaponPivot");
    pivot->add<WeaponPivot>();
    Ref<SceneObject> guns = coreChild("Guns", *coreChild("WeaponTilt", *pivot));
    coreChild("AimAssist", root)->add<AutoAssistController>();

    weapons.weaponOrder.push_back(weapon(*guns, "EmptyHands")->object());
    Ref<WeaponBehavior> pistol = weapon(*guns, "Sidearm");
    pistol->weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("M1911");
    pistol->ammo = 48;
    weapons.weaponOrder.push_back(pistol->object());
    Ref<WeaponBehavior> knife = weapon(*guns, "BlockingMelee");
    knife->zoomIsBlock = true;
    knife->blockDefenseAmt = 0.75f;
    knife->blockCoverage = 0.5f;
    knife->canZoom = true;
    knife->meleeSwingDelay = 0.3f;
    weapons.weaponOrder.push_back(knife->object());
    // A gun whose menu data has no icon: the HUD shows the inventory's default one.
    Ref<WeaponBehavior> rifle = weapon(*guns, "Rifle");
    rifle->weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("TestRifle");
    rifle->ammo = 90;
    weapons.weaponOrder.push_back(rifle->object());
    weapons.DefaultSprite = "DefaultGunIcon";

    Ref<SceneObject> body = coreChild("DeathBody", root);
    Ref<SceneObject> spine = coreChild("Spine", *body);
    coreChild("UpperChest", *spine);
    coreChild("Head", *spine);
    auto& mesh = body->add<engine::Renderer>();
    // Two body materials whose emission the invulnerability glow drives.
    auto glowing = [] {
        auto m = std::make_shared<engine::Material>("PlayerBody");
        m->defaults().setFloat("_EmissionIntensity", 0.0f);
        return m;
    };
    mesh.setMaterials({glowing(), glowing()});
    body->setActive(false);

    Ref<SceneObject> deathCamObj = coreChild("DeathCamera", root);
    auto& deathCam = deathCamObj->add<engine::VirtualCamera>();
    deathCamObj->add<engine::GrayscaleFilter>();
    deathCamObj->setActive(false);

    Ref<SceneObject> canvas = coreChild("Overlay", root);
    canvas->add<engine::Canvas>();
    Ref<SceneObject> pain = coreChild("PainFade", *canvas);
    pain->add<engine::Image>().color = {0.8f, 0, 0, 0.4f};
    pain->add<PainFade>();
    pain->setActive(false);
    Ref<SceneObject> fade = coreChild("LevelLoadFade", *canvas);
    fade->add<engine::Image>().color = {0, 0, 0, 1};
    fade->add<LevelLoadFade>();
    Ref<SceneObject> reticle = coreChild("Reticle", *canvas);
    auto& reticleImage = reticle->add<engine::Image>();
    auto& hitmarkerImage = coreChild("HitMarker", *canvas)->add<engine::Image>();
    Ref<SceneObject> healthLabel = coreChild("HealthText", *canvas);
    healthLabel->add<engine::Text>();
    Ref<SceneObject> healthShadow = coreChild("HealthTextShadow", *canvas);
    healthShadow->add<engine::Text>();

    player.mainCamObj = cam;
    player.PlayerWeaponsComponent = weapons;
    player.TPSDeathModel = body;
    player.FinalDealthCam = deathCam;
    player.PlayerTPSBodyMeshes.push_back(Ref<engine::Renderer>(&mesh));
    player.painFadeObj = pain;
    player.levelLoadFadeObj = fade;
    player.crosshairUiImage = reticleImage;
    player.hitmarkerUiImage = hitmarkerImage;
    player.aimingReticle = "Reticle";
    player.pickupReticle = "Hand";
    player.healthTexts = {healthLabel->add<HealthText>(), healthShadow->add<HealthText>()};
    player.grayScaleStartPercentage = 25.0f;
    player.painLittle = engine::AudioClip::find("PlayerPainLittle");
    player.painBig = engine::AudioClip::find("PlayerPainBig");
    player.painDrown = engine::AudioClip::find("PlayerPainDrown");
    player.die = engine::AudioClip::find("PlayerDie");
    player.dieDrown = engine::AudioClip::find("PlayerDieDrown");
    player.enterBulletTimeFx = engine::AudioClip::find("BulletTimeEnter");
    player.exitBulletTimeFx = engine::AudioClip::find("BulletTimeExit");
    player.hitMarker = engine::AudioClip::find("HitMarker");
    player.jumpfx = engine::AudioClip::find("PlayerJump");
    player.catchBreath = engine::AudioClip::find("PlayerCatchBreath");
    player.gasp = engine::AudioClip::find("PlayerGasp");
}

// An enemy soldier: the killer camera frames its upper chest and follows its head.
ENGINE_TEMPLATE(HumanoidAttacker) {
    root.setLayer(13);
    root.add<engine::CapsuleCollider>();
    greybox::look(root, "Capsule", {0.6f, 0.9f, 0.6f}, "GreyboxSoldier", {0.55f, 0.2f, 0.18f, 1}, {0, 0.9f, 0});
    Ref<SceneObject> hips = coreChild("Hips", root);
    hips->transform().setLocalPosition({0, 1.0f, 0});
    Ref<SceneObject> spine = coreChild("Spine", *hips);
    Ref<SceneObject> chest = coreChild("UpperChest", *spine);
    chest->transform().setLocalPosition({0, 0.4f, 0});
    coreChild("Head", *chest)->transform().setLocalPosition({0, 0.3f, 0});
}

// A gun turret: no skeleton, so the killer camera frames the turret itself.
ENGINE_TEMPLATE(TurretAttacker) {
    root.setLayer(13);
    root.add<engine::BoxCollider>();
    greybox::look(root, "Box", {1, 1, 1}, "GreyboxTurret", {0.35f, 0.37f, 0.4f, 1});
    coreChild("Barrel", root)->transform().setLocalPosition({0, 0.5f, 0.6f});
}

namespace {

void buildPlayerCoreScene(bool withAdsHandler) {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({40, 1, 40});
    greybox::look(*floor, "Box", {40, 1, 40}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    // Markers around the floor's edge, so turning and walking read on screen (no colliders).
    for (int i = 0; i < 8; ++i) {
        const float x = (i % 4) * 12.0f - 18.0f, z = i < 4 ? 18.0f : -18.0f;
        greybox::look(*floor, i % 2 ? "Cylinder" : "Box", {1.2f, 3.0f, 1.2f}, i % 2 ? "GreyboxPillar" : "GreyboxCrate",
                      i % 2 ? engine::Color{0.62f, 0.6f, 0.55f, 1} : engine::Color{0.55f, 0.38f, 0.22f, 1},
                      {x, 2.0f, z});
    }
    player_content::buildPlayerSceneParts();
    engine::create("PlayerCoreHud");
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, withAdsHandler);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig");
    if (rig) rig->setActive(true);
}

}  // namespace

ENGINE_SCENE(PlayerCoreTest, Fixture,
             "the first-person player rig and HUD on a floor with two attacker templates") {
    buildPlayerCoreScene(false);
}

// The same scene with the app's ads and analytics facade, as a match started from the menu has it.
ENGINE_SCENE(PlayerCoreTestWithAds, Fixture, "PlayerCoreTest with the ads and analytics facade") {
    buildPlayerCoreScene(true);
}

namespace {

void playerCoreTestSay(const std::string& text) { engine::logInfo("[PlayerCoreTest] " + text); }

std::string health() { return engine::toText(FPSPlayer::instance ? FPSPlayer::instance->hitPoints : 0.0f); }

// The player looks round, a soldier walks up and shoots, the player heals, the soldier kills him,
// the killer camera turns to the soldier and the player is reset with full health.
class PlayerCorePilot : public engine::Autopilot {
public:
    void frameStart() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!player) return;
        const auto f = static_cast<int>(engine::frameCount()) + 1;  // the frame about to run
        if (f == 150) {
            soldier = engine::create("HumanoidAttacker", player->transform().position() + engine::Vector3{0, 0, 6},
                                     engine::Quaternion::identity());
            if (soldier) player->ApplyDamage(30.0f, soldier->transform(), false);
            playerCoreTestSay("hit for 30, health " + health());
        }
        if (f == 240) {
            player->HealPlayer(20.0f, false);
            playerCoreTestSay("healed 20, health " + health());
        }
        if (f == 300 && soldier) {
            player->ApplyDamage(500.0f, soldier->transform(), false);
            playerCoreTestSay("killed, health " + health());
        }
        if (f == 490 && player->FinalDealthCam && player->FinalDealthCam->lookAt) {
            playerCoreTestSay("killer camera looks at " + player->FinalDealthCam->lookAt->name() + " of " +
                player->FinalDealthCam->lookAt->root().name());
            player->DelayedReset();
        }
        if (f == 540) playerCoreTestSay("reset, health " + health() + (player->invulnerable ? ", invulnerable" : ""));
        // Early on, the player looks round to the right.
        if (f > 70 && f <= 110) {
            mouseX += 8.0f;
            engine::Input::source().mouseMove({mouseX, 0.0f});
        }
    }

private:
    engine::Ref<engine::SceneObject> soldier;
    float mouseX = 0.0f;
};

}  // namespace

ENGINE_AUTOPILOT(PlayerCoreTest, PlayerCorePilot,
                 "PlayerCoreTest: the player hit, healed, killed by a soldier and reset")
