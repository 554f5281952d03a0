#pragma once
// Checks a clone: no Ref field (listed with ENGINE_FIELDS) of any component in `copy` points at
// an object or component of the `source` tree. Returns the offending "object/Type.field" names.
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine::test {

std::vector<std::string> refsIntoSource(const SceneObject& source, const SceneObject& copy);

}  // namespace engine::test
