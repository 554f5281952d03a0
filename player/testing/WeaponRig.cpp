#include "player/testing/WeaponRig.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "player/CamAndWeapAnims.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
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

WeaponRig::WeaponRig(Options options) {
    GameUtils::userDefinedZoomed = false;
    floor = world.spawnObject("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({60, 1, 60});
    if (options.withHud) {
        Ref<SceneObject> hudObject = engine::create("HudHub");
        hud = hudObject ? hudObject->findInChildren<GamePlayUIController>(true) : nullptr;
    }

    playerObj = world.spawnObject("Player");
    playerObj->setActive(false);
    playerObj->transform().setPosition({0, 1, 0});
    playerObj->setLayer(11);
    playerObj->setTag("Player");
    walker = playerObj->add<FPSRigidBodyWalker>();
    walker->setEnabled(false);
    walker->grounded = true;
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
    lookObj->setActive(false);
    lookObj->transform().setPosition({0, 1.89f, 0});
    look = lookObj->add<SmoothMouseLook>();
    lookObj->add<CamAndWeapAnims>();
    cam = SceneObject::create("Main Camera", *lookObj);
    cam->setTag("MainCamera");
    cam->add<engine::Camera>();
    cam->add<engine::Animator>().setController("PlayerCamera");
    camera = cam->add<PlayerCameraControl>();
    camera->playerObj = playerObj;
    camera->PlayerCharacterComponent = body;
    camera->mainCameraTransform = cam->transform();
    camera->clipMask = ~(engine::LayerMask::of(2) | engine::LayerMask::of(11) | engine::LayerMask::of(13));
    look->menueStats = MenueSelectionStats::Shared();

    holder = SceneObject::create("Weapons", *cam);
    camera->weaponObj = holder;
    for (int i = 0; i < 3; ++i) holder->add<engine::AudioSource>().playOnEnable = false;
    weapons = holder->add<PlayerWeapons>();
    weapons->menueStats = MenueSelectionStats::Shared();
    player->mainCamObj = cam;
    player->PlayerWeaponsComponent = weapons;
}

WeaponBehavior& WeaponRig::addWeapon(const char* name, int reserve, const char* asset) {
    Ref<SceneObject> o = SceneObject::create(name, *holder);
    o->add<engine::Animator>().setController("WeaponObject");
    Ref<SceneObject> model = SceneObject::create("Model", *o);
    model->add<engine::Animator>().setController("WeaponModel");
    auto& w = o->add<WeaponBehavior>();
    w.weaponMesh = model;
    w.haveWeapon = true;
    w.ammo = reserve;
    if (asset) w.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load(asset);
    o->setActive(false);
    weapons->weaponOrder.push_back(o);
    return w;
}

WeaponBehavior& WeaponRig::weapon(int index) const {
    return *weapons->weaponOrder[static_cast<size_t>(index)]->find<WeaponBehavior>();
}

engine::Animator& WeaponRig::objectAnimator(int index) const {
    return *weapons->weaponOrder[static_cast<size_t>(index)]->find<engine::Animator>();
}

engine::Animator& WeaponRig::modelAnimator(int index) const { return *weapon(index).weaponMesh->find<engine::Animator>(); }

engine::Animator& WeaponRig::cameraAnimator() const { return *cam->find<engine::Animator>(); }

void WeaponRig::begin(double seconds) {
    playerObj->setActive(true);
    lookObj->setActive(true);
    world.runUntil(seconds);
}

void WeaponRig::select(int index) {
    weapons->startRoutine(weapons->SelectWeapon(index, false, false, false));
    world.runUntil(engine::unscaledTime() + 0.55);  // the switch and its 0.5 s of `switching`
}

std::string WeaponRig::hudAmmo() const {
    if (!hud || !hud->currentAmmoTxt || !hud->totalAmmoTxt) return "";
    return hud->currentAmmoTxt->text + hud->totalAmmoTxt->text;
}

std::string WeaponRig::hudGrenades() const {
    return hud && hud->grenadesQuantityTxt ? hud->grenadesQuantityTxt->text : "";
}

}  // namespace player_test
