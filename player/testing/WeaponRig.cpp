/*
 * Extends the first-person scene with an inventory, an optional HUD and weapons, then plays it
 * forward in time. The constructor leaves the player and look objects inactive, addWeapon fills
 * the inventory's weaponOrder, and begin activates both objects and runs the world. After that,
 * select switches weapons and the HUD readers return what the labels show.
 */
#include "player/testing/WeaponRig.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace player_test {

using engine::Ref;
using engine::SceneObject;

WeaponRig::WeaponRig(Options options) {
    // This flag is global and outlives a rig, so a value left by an earlier test would carry over
    // without the reset.
    GameUtils::userDefinedZoomed = false;
    addFloor(60);
    if (options.withHud) {
        Ref<SceneObject> hudObject = engine::create("HudHub");
        // A hub that cannot be created leaves hud null; the HUD readers below then return an empty
        // string.
        hud = hudObject ? hudObject->findInChildren<GamePlayUIController>(true) : nullptr;
    }

    holder = addPlayer({.active = false, .colourFilter = false});
    walker->grounded = true;
    for (int i = 0; i < 3; ++i) holder->add<engine::AudioSource>().playOnEnable = false;
    weapons = holder->add<PlayerWeapons>();
    weapons->menueStats = MenueSelectionStats::Shared();
    linkInventory(*weapons);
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
    // Weapons start switched off, and their index is their place in weaponOrder: the first one
    // added is 0, the second 1.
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
    // The world runs to an absolute time, hence the sum: a switch begun at 1.0 s runs until 1.55
    // s.
    world.runUntil(engine::unscaledTime() + 0.55);  // the switch and its 0.5 s of `switching`
}

std::string WeaponRig::hudAmmo() const {
    // The two labels are joined as they stand. No separator is added here, so a slash in the
    // result comes from the labels' own text.
    if (!hud || !hud->currentAmmoTxt || !hud->totalAmmoTxt) return "";
    return hud->currentAmmoTxt->text + hud->totalAmmoTxt->text;
}

std::string WeaponRig::hudGrenades() const {
    return hud && hud->grenadesQuantityTxt ? hud->grenadesQuantityTxt->text : "";
}

}  // namespace player_test
