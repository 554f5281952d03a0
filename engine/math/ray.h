#pragma once

#include "engine/math/vector3.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward();  // always unit length (or zero)

    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}

    Vector3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
