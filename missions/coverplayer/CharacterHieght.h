#pragma once
// Reshapes the cover player's character capsule while a parkour clip plays: the clip's curves give
// its centre height and its height, and switch it off; otherwise it keeps the standing shape. A rig
// without a character mover has its capsule collider reshaped the same way.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {
class Animator;
class CapsuleCollider;
class CharacterMover;
}  // namespace engine

class CharacterHieght : public engine::Behaviour {
    ENGINE_COMPONENT(CharacterHieght, engine::Behaviour)

public:
    engine::Ref<engine::Animator> anim;              // taken at start when unset
    engine::Ref<engine::CharacterMover> ControllerC;  // taken at start when unset
    engine::Ref<engine::CapsuleCollider> capsuleCollider;  // taken at start when there is no mover
    // The standing capsule
    engine::Vector3 ColliderCentre{0.0f, 0.88f, 0.0f};
    float ColliderHieght = 1.76f;

protected:
    void onStart() override;
    void onFrame() override;
};
