#include "missions/coverplayer/CharacterHieght.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/physics/physics.h"

ENGINE_FIELDS(CharacterHieght, anim, ControllerC, capsuleCollider, ColliderCentre, ColliderHieght)

namespace {
// While a parkour clip plays the capsule sits this far ahead of the body's centre line.
constexpr float characterHieghtParkourZ = 0.06f;

// A new shape rebuilds the capsule in the physics world: only what changes is written.
template <class Capsule>
void characterHieghtShape(Capsule& capsule, engine::Vector3 centre, float height, bool on) {
    if (!(capsule.center() == centre)) capsule.setCenter(centre);
    if (capsule.height() != height) capsule.setHeight(height);
    if (capsule.enabled() != on) capsule.setEnabled(on);
}
}  // namespace

void CharacterHieght::onStart() {
    if (!anim) anim = find<engine::Animator>();
    if (!ControllerC) ControllerC = find<engine::CharacterMover>();
    if (!ControllerC && !capsuleCollider) capsuleCollider = find<engine::CapsuleCollider>();
}

void CharacterHieght::onFrame() {
    if (!anim || !anim->bound() || (!ControllerC && !capsuleCollider)) return;
    const bool parkour = anim->getFloat("ParkourState") > 0.0f;
    const engine::Vector3 centre =
        parkour ? engine::Vector3{0.0f, anim->getFloat("ColY"), characterHieghtParkourZ} : ColliderCentre;
    const float height = parkour ? anim->getFloat("ColH") : ColliderHieght;
    const bool on = !(anim->getFloat("ColOff") > 0.0f);
    if (ControllerC)
        characterHieghtShape(*ControllerC, centre, height, on);
    else
        characterHieghtShape(*capsuleCollider, centre, height, on);
}
