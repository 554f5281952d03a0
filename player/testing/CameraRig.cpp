#include "player/testing/CameraRig.h"

#include <string_view>

#include "engine/anim/animator.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "frontend/GameUtils.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "player/AutoAssistController.h"
#include "player/CamAndWeapAnims.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GunSway.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

namespace player_test {

using engine::Ref;
using engine::SceneObject;

namespace {

WeaponBehavior& addWeapon(PlayerWeapons& weapons, const char* name) {
    Ref<SceneObject> o = SceneObject::create(name, weapons.object());
    auto& w = o->add<WeaponBehavior>();
    w.haveWeapon = true;
    // Full magazines (and empty hands with nothing to load): the view tests draw weapons that
    // never reload by themselves, since a reload turns the view to third person.
    w.unarmed = std::string_view(name) == "EmptyHands";
    w.bulletsLeft = w.bulletsPerClip;
    o->setActive(false);
    weapons.weaponOrder.push_back(o);
    return w;
}

}  // namespace

CameraRig::CameraRig(Options options) {
    // The run-wide view flags start as a launch has them.
    GameUtils::userDefinedZoomed = false;
    GameUtils::userPressedFPS = true;
    floor = world.spawnObject("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({40, 1, 40});
    if (options.withAssist) assist = world.spawn<AutoAssistController>("AutoAssist");

    // The player's centre stands 1 m above the floor, as the movement keeps its 2 m capsule.
    playerObj = world.spawnObject("Player");
    playerObj->transform().setPosition({0, 1, 0});
    playerObj->setLayer(11);
    playerObj->setTag("Player");
    walker = playerObj->add<FPSRigidBodyWalker>();
    walker->setEnabled(false);
    auto& capsule = playerObj->add<engine::CapsuleCollider>();
    capsule.setRadius(0.4f);
    capsule.setHeight(2.0f);
    walker->capsule = capsule;
    input = playerObj->add<InputControlFPS>();
    input->setEnabled(false);
    sights = playerObj->add<Ironsights>();
    player = playerObj->add<FPSPlayer>();
    player->allowBulletTime = false;  // the tests own the time scale
    body = SceneObject::create("BodyModel", *playerObj)->add<PlayerCharacter>();
    walker->PlayerCharacterComponent = body;

    lookObj = world.spawnObject("CameraParent");
    lookObj->transform().setPosition({0, 1.89f, 0});
    look = lookObj->add<SmoothMouseLook>();
    anims = lookObj->add<CamAndWeapAnims>();
    cam = SceneObject::create("Main Camera", *lookObj);
    cam->setTag("MainCamera");
    cam->add<engine::Camera>();
    filter = cam->add<engine::LookupTableFilter>();
    cam->add<engine::Animator>().setController("PlayerCamera");
    camera = cam->add<PlayerCameraControl>();
    camera->playerObj = playerObj;
    camera->PlayerCharacterComponent = body;  // the body model's own start does this
    camera->mainCameraTransform = cam->transform();
    camera->offsetDefault = {0.4f, 1.5f};
    camera->offsetZoomed = {0.5f, 1.4f};
    camera->clipMask = ~(engine::LayerMask::of(2) | engine::LayerMask::of(11) | engine::LayerMask::of(13));
    look->menueStats = MenueSelectionStats::Shared();
    look->cameraFilter = filter;

    weaponObj = SceneObject::create("Weapons", *cam);
    camera->weaponObj = weaponObj;
    weapons = weaponObj->add<PlayerWeapons>();
    sway = weaponObj->add<GunSway>();
    addWeapon(*weapons, "EmptyHands");
    addWeapon(*weapons, "Rifle");
    addWeapon(*weapons, "Sniper").isSniper = true;
    addWeapon(*weapons, "NoFirstPerson").HasFpsMode = false;
    WeaponBehavior& scoped = addWeapon(*weapons, "Scoped");
    scoped.fpZoomForTp = true;
    scoped.readyTimeAmt = 0.6f;
    addWeapon(*weapons, "Knife").meleeSwingDelay = 0.3f;
    addWeapon(*weapons, "SlowRifle").readyTimeAmt = 0.6f;
    weapons->backupWeapon = Rifle;  // drawn at start
    player->mainCamObj = cam;
    player->PlayerWeaponsComponent = weapons;
    if (options.start) world.frame();
}

WeaponBehavior& CameraRig::weapon(RigWeapon slot) const {
    return *weapons->weaponOrder[static_cast<size_t>(slot)]->find<WeaponBehavior>();
}

void CameraRig::draw(RigWeapon slot) {
    weapons->startRoutine(weapons->SelectWeapon(slot, false, false, false));
    for (int i = 0; i < 60 && weapons->currentWeapon != slot; ++i) world.frame();
    world.frame();  // the camera picks it up
}

Ref<SceneObject> CameraRig::wallBehind(float distance, const char* tag) {
    Ref<SceneObject> wall = world.spawnObject("Wall");
    const engine::Vector3 back = -playerObj->transform().forward();
    wall->transform().setPosition(playerObj->transform().position() + back * (distance + 0.1f) +
                                  engine::Vector3{0, 1, 0});
    wall->transform().setRotation(playerObj->transform().rotation());
    wall->add<engine::BoxCollider>().setSize({8, 8, 0.2f});
    if (tag) wall->setTag(tag);
    return wall;
}

}  // namespace player_test
