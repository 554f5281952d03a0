#pragma once
// Small value types shared by the physics world and the physics components.
#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine::phys {

using Vec3 = engine::Vector3;
using Quat = engine::Quaternion;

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
