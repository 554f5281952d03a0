#pragma once
// The point the first-person weapon tips about, with the pivot's jump and land animations.
#include "engine/core/component.h"

#include "engine/math/vector3.h"

class FPSRigidBodyWalker;
namespace engine {
class Animator;
}

class WeaponPivot : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponPivot, engine::Behaviour)

public:
    // The pivot animator's "WeaponJump" / "WeaponLand", while the walker uses jumping animations.
    void PlayJumpAnim();
    void PlayLandAnim();

    // Dead-zone aiming: off for good, looking (the weapon turns in its box before the view does),
    // zooming (looking exactly while aimed), zooming before looking began; sway leading.
    bool noDeadzoneAiming = false, deadzoneLooking = false, deadzoneZooming = false, wasDeadzoneZooming = false;
    bool swayLeadingMode = false;

    engine::Vector3 animOffsetTarg;  // driven only by the pivot's jump and land clips
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;  // found through the player when unset
    engine::Ref<engine::Animator> animator;             // on the pivot's own object when unset

protected:
    void onStart() override;

private:
    void play(const char* trigger);
};
