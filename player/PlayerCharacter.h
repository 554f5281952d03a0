#pragma once
// The player's third-person body model: its place, the root-motion switch the player core uses at
// death, the view-switch time and reload mirror the camera writes and reads, and the third-person
// weapon model that registered last.
#include "engine/core/component.h"

class TPWeaponResponder;

class PlayerCharacter : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerCharacter, engine::Behaviour)

public:
    bool applyRootMotion = false;  // the animation moves the body (a dying body falls on its own)
    float tpswitchTime = 0.0f;     // the camera's last switch from third to first person
    bool weaponReloading = false;  // the current weapon's third-person reload runs
    engine::Ref<TPWeaponResponder> currentTPWeaponResponder;  // the weapon model enabled last

    // The inventory drew a weapon: the body model shows it (its models come with the body work).
    void SelectCurrentWeapon() {}
};
