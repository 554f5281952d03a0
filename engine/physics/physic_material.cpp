/*
 * Blends the surface values of two touching colliders into one friction and one restitution, each
 * under a single rule chosen from both sides' modes.
 */
#include "engine/physics/physic_material.h"

#include <algorithm>

namespace engine::phys {

float combineValues(float a, Combine modeA, float b, Combine modeB) {
    // The larger enumerator wins whichever surface comes first: 0.2 with Average and 0.6 with
    // Multiply give 0.12.
    switch (std::max(modeA, modeB)) {
        case Combine::Average: return (a + b) * 0.5f;
        case Combine::Minimum: return std::min(a, b);
        case Combine::Multiply: return a * b;
        case Combine::Maximum: return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

CombinedSurface combineSurfaces(const MaterialValues& a, const MaterialValues& b, bool sliding) {
    CombinedSurface s;
    s.friction = sliding ? combineValues(a.dynamicFriction, a.frictionCombine, b.dynamicFriction, b.frictionCombine)
                         : combineValues(a.staticFriction, a.frictionCombine, b.staticFriction, b.frictionCombine);
    s.restitution = combineValues(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
    return s;
}

}  // namespace engine::phys
