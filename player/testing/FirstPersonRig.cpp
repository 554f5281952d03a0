/*
 * Builds the common first-person scene for test rigs in separate steps, each called by a derived
 * rig. A rig calls addFloor and addPlayer, puts its inventory on the weapon holder that addPlayer
 * returns, and hands that inventory to linkInventory. The order matters, because linkInventory
 * writes through the player and camera references that addPlayer fills.
 */
#include "player/testing/FirstPersonRig.h"

#include "engine/anim/animator.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "player/CamAndWeapAnims.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"

namespace player_test {

using engine::Ref;
using engine::SceneObject;

void FirstPersonRig::addFloor(float size) {
    floor = world.spawnObject("Floor");
    // The box is 1 m thick, so a centre at -0.5 puts its top at -0.5 + 0.5 = 0.
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({size, 1, size});
}

Ref<SceneObject> FirstPersonRig::addPlayer(BodyOptions options) {
    // The player's centre stands 1 m above the floor, as the movement keeps its 2 m capsule.
    playerObj = world.spawnObject("Player");
    // Switched off before the components go on, so they join an inactive object and wait for the
    // rig to activate it.
    if (!options.active) playerObj->setActive(false);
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
    if (!options.active) lookObj->setActive(false);
    // A root object of its own, not a child of the player: 1.89 m above the floor's top and 0.89 m
    // above the player's centre.
    lookObj->transform().setPosition({0, 1.89f, 0});
    look = lookObj->add<SmoothMouseLook>();
    anims = lookObj->add<CamAndWeapAnims>();
    cam = SceneObject::create("Main Camera", *lookObj);
    cam->setTag("MainCamera");
    cam->add<engine::Camera>();
    if (options.colourFilter) filter = cam->add<engine::LookupTableFilter>();
    cam->add<engine::Animator>().setController("PlayerCamera");
    camera = cam->add<PlayerCameraControl>();
    camera->playerObj = playerObj;
    camera->PlayerCharacterComponent = body;  // the body model's own start does this
    camera->mainCameraTransform = cam->transform();
    // All layers except 2, 11 and 13. Layer 11 is the one set on the player object above, so the
    // mask leaves the player's own capsule out.
    camera->clipMask = ~(engine::LayerMask::of(2) | engine::LayerMask::of(11) | engine::LayerMask::of(13));
    look->menueStats = MenueSelectionStats::Shared();
    if (filter) look->cameraFilter = filter;

    Ref<SceneObject> holder = SceneObject::create("Weapons", *cam);
    camera->weaponObj = holder;
    return holder;
}

void FirstPersonRig::linkInventory(PlayerWeapons& weapons) {
    player->mainCamObj = cam;
    player->PlayerWeaponsComponent = weapons;
}

}  // namespace player_test
