#pragma once
// The battle royale's ground weapons: MweaponPickUp offers its weapon while the player stands in
// its trigger, and BRWeaponPickManager's one pick button hands the weapon in reach to the player
// and keeps its loot point empty for the rest of the app run.
#include "engine/core/component.h"
#include "engine/core/instance.h"

namespace engine {
class SceneObject;
}
class CrateWeaponComponent;
class PlayerWeapons;

class MweaponPickUp : public engine::Behaviour {
    ENGINE_COMPONENT(MweaponPickUp, engine::Behaviour)

public:
    // Entry (true): this weapon becomes the one in reach and the pick button shows; exit hides it.
    void DoWeaponCloseUp(bool status);
    // Marks the loot point this weapon was laid out on used (when it carries one).
    void WeaponPicked();
    void MarkPointForBR() { WeaponPicked(); }

    engine::Ref<CrateWeaponComponent> CrateComponent;

protected:
    void onWake() override;

private:
    void OnTriggerEntered() { DoWeaponCloseUp(true); }
    void OnTriggerLeft() { DoWeaponCloseUp(false); }
};

class BRWeaponPickManager : public engine::Behaviour {
    ENGINE_COMPONENT(BRWeaponPickManager, engine::Behaviour)

public:
    static inline engine::Instance<BRWeaponPickManager> Instance{"Instance", "the ground weapon cannot be offered"};

    // The pick button: the weapon in reach goes to the player's inventory.
    void PickWeapon();
    void OnWeaponTriggered(bool Status);

    engine::Ref<CrateWeaponComponent> CurrentWeapon;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<engine::SceneObject> WeaponPickButton;
    engine::Ref<MweaponPickUp> _mWeapon;  // the ground weapon in reach
};
