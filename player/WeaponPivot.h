#pragma once
// The point the first-person weapon tips about, with the pivot's jump and land animations.
#include "engine/core/component.h"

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

    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;  // found through the player when unset
    engine::Ref<engine::Animator> animator;             // on the pivot's own object when unset

    // Dead-zone aiming while aimed: the weapon aims freely inside the box while the sights are up.
    bool deadzoneZooming = false;

protected:
    void onStart() override;

private:
    void play(const char* trigger);
};
