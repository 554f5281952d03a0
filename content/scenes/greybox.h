#pragma once
// Grey-box looks for content without art: a visible body made of a built-in mesh ("Box",
// "Sphere", "Capsule", "Cylinder", "Plane", "Quad") and a flat-coloured material, as a child of
// the object it shows, so the object's own transform, colliders and physics stay as they are.
#include <memory>

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {
class Material;
class SceneObject;
}  // namespace engine

namespace greybox {

// The shared material of that name, made with `color` the first time it is asked for.
std::shared_ptr<engine::Material> material(const char* name, engine::Color color);

// A child "Look" of `parent` drawing `mesh` scaled to `size`, at `offset` in the parent's space.
engine::Ref<engine::SceneObject> look(engine::SceneObject& parent, const char* mesh, engine::Vector3 size,
                                      const char* materialName, engine::Color color, engine::Vector3 offset = {});

// A scene object of its own (no colliders, no behaviour) drawing `mesh` at `position`.
engine::Ref<engine::SceneObject> prop(const char* name, const char* mesh, engine::Vector3 position,
                                      engine::Vector3 size, const char* materialName, engine::Color color);

// A walkable (`area` 0) or blocking box of the level: a scene object on `layer` at `centre` with a
// box collider and navigation source of `size`, and its look (on the same layer).
engine::Ref<engine::SceneObject> solid(const char* name, engine::Vector3 centre, engine::Vector3 size, int area,
                                       const char* materialName, engine::Color color, int layer = 0);

// The camera a scene without one is watched through: tagged "MainCamera", at `position`,
// looking at `target`. Scenes call it last, so the objects built before keep their order.
engine::Ref<engine::SceneObject> viewCamera(engine::Vector3 position, engine::Vector3 target);

}  // namespace greybox
