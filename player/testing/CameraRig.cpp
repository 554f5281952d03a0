/*
 * Builds the first-person scene of the camera and look tests: run-wide flags, floor, optional aim
 * assist, player, then the weapon holder with its inventory. The inventory is linked after the
 * weapons are listed, and the first frame runs last so that components start with their set-up
 * complete. The helpers then fetch or draw a weapon by slot and put a wall behind the player.
 */
#include "player/testing/CameraRig.h"

#include <string_view>

#include "engine/physics/physics.h"
#include "frontend/GameUtils.h"
#include "player/AutoAssistController.h"
#include "player/GunSway.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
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
    // Both flags are static and outlive a world, so without this a test would inherit what an
    // earlier one left.
    GameUtils::userPressedFPS = true;
    addFloor(40);
    if (options.withAssist) assist = world.spawn<AutoAssistController>("AutoAssist");

    weaponObj = addPlayer({.active = true, .colourFilter = true});
    camera->offsetDefault = {0.4f, 1.5f};
    camera->offsetZoomed = {0.5f, 1.4f};
    weapons = weaponObj->add<PlayerWeapons>();
    sway = weaponObj->add<GunSway>();
    // The order of these calls must match RigWeapon, since weapon() and draw() use its values as
    // indices into weaponOrder: EmptyHands is 0, Rifle 1, SlowRifle 6.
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
    linkInventory(*weapons);
    if (options.start) world.frame();
}

WeaponBehavior& CameraRig::weapon(RigWeapon slot) const {
    return *weapons->weaponOrder[static_cast<size_t>(slot)]->find<WeaponBehavior>();
}

void CameraRig::draw(RigWeapon slot) {
    weapons->startRoutine(weapons->SelectWeapon(slot, false, false, false));
    // The selection runs as a routine over several frames. The limit of 60 keeps a draw that does
    // not finish from hanging the test; the loop then ends without reporting it.
    for (int i = 0; i < 60 && weapons->currentWeapon != slot; ++i) world.frame();
    world.frame();  // the camera picks it up
}

Ref<SceneObject> CameraRig::wallBehind(float distance, const char* tag) {
    Ref<SceneObject> wall = world.spawnObject("Wall");
    const engine::Vector3 back = -playerObj->transform().forward();
    // The extra 0.1 is half the wall's thickness of 0.2, so the near face stands at the distance
    // asked: for 2 m the centre is at 2.1 m.
    wall->transform().setPosition(playerObj->transform().position() + back * (distance + 0.1f) +
                                  engine::Vector3{0, 1, 0});
    wall->transform().setRotation(playerObj->transform().rotation());
    wall->add<engine::BoxCollider>().setSize({8, 8, 0.2f});
    if (tag) wall->setTag(tag);
    return wall;
}

}  // namespace player_test
