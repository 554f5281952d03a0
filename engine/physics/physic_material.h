#pragma once
// Surface values of a collider and how two of them combine at a contact.
#include "engine/physics/physics_types.h"

namespace engine::phys {

struct MaterialValues {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    Combine frictionCombine = Combine::Average;
    Combine bounceCombine = Combine::Average;
};

// Combines one value of two surfaces; for two different modes the stronger one in the order
// Average < Minimum < Multiply < Maximum applies.
float combineValues(float a, Combine modeA, float b, Combine modeB);

// Friction and restitution of a contact between two surfaces. `sliding` picks the dynamic
// friction, else the static one.
struct CombinedSurface {
    float friction = 0.6f;
    float restitution = 0.0f;
};
CombinedSurface combineSurfaces(const MaterialValues& a, const MaterialValues& b, bool sliding);

// Tangential speed below which a contact counts as resting and uses the static friction.
inline constexpr float kStaticFrictionSpeed = 0.01f;

}  // namespace engine::phys
