#pragma once
// Small value types shared by the physics world and the physics components.
#include <cstdint>

namespace engine::phys {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// Pose of a body or collider in world space.
struct Pose {
    Vec3 position;
    Quat rotation;
};

using ColliderId = std::uint32_t;
using BodyId = std::uint32_t;
using JointId = std::uint32_t;
inline constexpr std::uint32_t kNone = 0;

enum class ForceKind { Force, Acceleration, Impulse, VelocityChange };
enum class TriggerOption { Global, Ignore, Include };
enum class Combine { Average, Minimum, Multiply, Maximum };

}  // namespace engine::phys
