#pragma once
// Building blocks of the match levels: static boxes, ramps, columns, houses with doors and flat
// roofs, fences, ladders, pick-ups and marked points. Every visible piece carries a renderer with a
// built-in mesh and a material, a collider on the default layer (so use and order rays stop at
// walls) and the walkable navigation source it bakes as. Positions are world positions in metres;
// yaw is in degrees about the up axis.
#include <string>

#include "engine/core/ref.h"
#include "engine/math/vector3.h"

namespace engine {
class SceneObject;
}

namespace level_kit {

// The static root of a level's geometry: its meshes are combined for static batching at start.
engine::Ref<engine::SceneObject> staticRoot(const std::string& name);

// A box of `size` centred at `centre`, turned by `yaw`.
engine::Ref<engine::SceneObject> block(engine::SceneObject& parent, const std::string& name, engine::Vector3 centre,
                                       engine::Vector3 size, const char* material, float yaw = 0.0f);
// A slab of ground whose top lies at `top`.
engine::Ref<engine::SceneObject> ground(engine::SceneObject& parent, const std::string& name, engine::Vector3 centreTop,
                                        float width, float depth, const char* material);
// A slab from `low` to `high` (the centre line of its walking surface), `width` across.
engine::Ref<engine::SceneObject> ramp(engine::SceneObject& parent, const std::string& name, engine::Vector3 low,
                                      engine::Vector3 high, float width, const char* material);
// An upright column standing on `base`: a cylinder (drums, pillars, a fountain, a tower).
engine::Ref<engine::SceneObject> column(engine::SceneObject& parent, const std::string& name, engine::Vector3 base,
                                        float radius, float height, const char* material);
// A thin wall standing on the ground from `from` to `to`.
engine::Ref<engine::SceneObject> wall(engine::SceneObject& parent, const std::string& name, engine::Vector3 from,
                                      engine::Vector3 to, float height, float thickness, const char* material);

enum class Side { North, East, South, West };  // +z, +x, -z, -x

struct House {
    std::string name;
    engine::Vector3 centre;   // on the ground
    float width = 10.0f;      // along x
    float depth = 10.0f;      // along z
    float height = 4.0f;      // to the roof's top
    Side door = Side::South;  // a 2 m wide, 2.4 m high opening in the middle of that wall
    bool roofStairs = false;  // an outside ramp up to the roof, along the east wall
    bool ladder = false;      // a ladder up the west wall, a quarter of its length north of the middle
};

// Four walls with a door, a flat walkable roof, and the roof access asked for. Returns the house.
engine::Ref<engine::SceneObject> house(engine::SceneObject& parent, const House& house);

// A ladder against a wall from `foot` up `height`, its climbers facing `facing` (towards the wall):
// two rails and rungs (visible, solid), and a climbing volume (a trigger off the bullet layers).
engine::Ref<engine::SceneObject> ladder(engine::SceneObject& parent, const std::string& name, engine::Vector3 foot,
                                        float height, float facingYaw);

enum class Pickup { Health, Ammo };
// A small usable crate ("Usable") on the ground at `position`.
engine::Ref<engine::SceneObject> pickup(engine::SceneObject& parent, const std::string& name, engine::Vector3 position,
                                        Pickup kind);

// The level's sunlight: a directional light pitched down by `pitch` degrees, turned by `yaw`.
engine::Ref<engine::SceneObject> sun(float pitch, float yaw);

// A named empty transform at `position` facing `yaw` (spawn, patrol and launch points).
engine::Ref<engine::SceneObject> point(engine::SceneObject& parent, const std::string& name, engine::Vector3 position,
                                       float yaw = 0.0f);

}  // namespace level_kit
