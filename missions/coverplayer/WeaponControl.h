#pragma once
// The cover player's weapon hub: which gun is in the hands and the weapon switch.
#include "engine/core/component.h"
#include "engine/core/instance.h"

namespace engine {
class Animator;
}
class AnimStates;

class WeaponControl : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponControl, engine::Behaviour)

public:
    // The hub of the running scene (the last one woken).
    static inline engine::Instance<WeaponControl> instance;

    // Ignored while aiming; otherwise the slot moves by `changeValue` (−1 from the pistol slot 0
    // gives the rifle slot 1) and the animator's "SwitchWeapon" trigger fires.
    void SwitchWeapon(int changeValue);

    // Links, taken from the own object when the hub wakes
    engine::Ref<AnimStates> AS_Script;
    engine::Ref<engine::Animator> anim;

    // Guns
    int CurrentSlot = 0;                          // 0 pistol, 1 rifle; any value above 1 becomes 0
    engine::Ref<engine::SceneObject> CurrentGun;  // the gun in the hands
    bool reloadCancelsZoom = false;               // aiming shows only while the hand IK is active

protected:
    void onWake() override;
};
