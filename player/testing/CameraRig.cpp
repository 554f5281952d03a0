#include "player/testing/CameraRig.h"

#include "engine/kits/filters/colour_filter_components.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "frontend/selection/MenueSelectionStats.h"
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

namespace player_test {

using engine::Ref;
using engine::SceneObject;

CameraRig::CameraRig(bool start) {
    floor = world.spawnObject("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({40, 1, 40});

    playerObj = world.spawnObject("Player");
    playerObj->setLayer(11);
    playerObj->setTag("Player");
    walker = playerObj->add<FPSRigidBodyWalker>();
    input = playerObj->add<InputControlFPS>();
    input->setEnabled(false);
    sights = playerObj->add<Ironsights>();
    player = playerObj->add<FPSPlayer>();
    player->allowBulletTime = false;  // the tests own the time scale
    body = SceneObject::create("BodyModel", *playerObj)->add<PlayerCharacter>();
    walker->PlayerCharacterComponent = body;

    lookObj = world.spawnObject("CameraParent");
    lookObj->transform().setPosition({0, 1.6f, 0});
    look = lookObj->add<SmoothMouseLook>();
    anims = lookObj->add<CamAndWeapAnims>();
    cam = SceneObject::create("Main Camera", *lookObj);
    cam->setTag("MainCamera");
    cam->add<engine::Camera>();
    filter = cam->add<engine::LookupTableFilter>();
    camera = cam->add<PlayerCameraControl>();
    camera->playerObj = playerObj;
    camera->mainCameraTransform = cam->transform();
    look->menueStats = MenueSelectionStats::Shared();
    look->cameraFilter = filter;

    weaponObj = SceneObject::create("Weapons", *cam);
    camera->weaponObj = weaponObj;
    weapons = weaponObj->add<PlayerWeapons>();
    sway = weaponObj->add<GunSway>();
    player->mainCamObj = cam;
    player->PlayerWeaponsComponent = weapons;
    if (start) world.frame();
}

}  // namespace player_test
