#pragma once
// JSON forms of the math value types, as objects of their components: {"x":1,"y":2,"z":3},
// colours {"r":..,"g":..,"b":..,"a":..}. Include it in records that hold such fields.
#include "engine/data/json.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

JSON_RECORD(Vector2, x, y);
JSON_RECORD(Vector3, x, y, z);
JSON_RECORD(Vector4, x, y, z, w);
JSON_RECORD(Quaternion, x, y, z, w);
JSON_RECORD(Color, r, g, b, a);

}  // namespace engine
