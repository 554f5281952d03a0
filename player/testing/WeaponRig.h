#pragma once
// A first-person player rig for the inventory and weapon tests, on a fresh headless world: the
// player object (player core, movement and input switched off so tests write their fields,
// sights, capsule, body model), the look object with the main camera (camera control and its
// animator) and the weapon holder with its three sound sources. Weapons are added before `begin`;
// each has a model with the weapon animator and an object animator of its own. The HUD hub is
// optional.
#include <string>

#include "engine/core/scene_object.h"
#include "player/testing/FirstPersonRig.h"

class PlayerWeapons;
class WeaponBehavior;
class GamePlayUIController;
namespace engine {
class Animator;
}

namespace player_test {

struct WeaponRig : FirstPersonRig {
    struct Options {
        bool withHud = true;
    };

    engine::Ref<engine::SceneObject> holder;
    engine::Ref<PlayerWeapons> weapons;
    engine::Ref<GamePlayUIController> hud;

    WeaponRig() : WeaponRig(Options{}) {}
    explicit WeaponRig(Options options);

    // A weapon at the next index of the inventory, owned with `reserve` rounds; `asset` names its
    // gun asset (none: unset).
    WeaponBehavior& addWeapon(const char* name, int reserve = 0, const char* asset = nullptr);
    WeaponBehavior& weapon(int index) const;
    engine::Animator& objectAnimator(int index) const;   // on the weapon object
    engine::Animator& modelAnimator(int index) const;    // on the weapon's model
    engine::Animator& cameraAnimator() const;
    // Starts the rig (the inventory draws) and runs until `seconds` since the scene loaded.
    void begin(double seconds = 1.0);
    void runUntil(double seconds) { world.runUntil(seconds); }
    void frames(int count) { world.runFrames(count); }
    // Starts a switch and runs until it has ended and no longer counts as running (0.55 s).
    void select(int index);
    std::string hudAmmo() const;      // "<magazine>/<reserve>" as the HUD shows it
    std::string hudGrenades() const;
};

}  // namespace player_test
