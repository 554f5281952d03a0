/*
 * Builds a level's solid geometry, ladders, pick-ups, sunlight and marker points from plain
 * measurements. Ground and wall work out a centre and size for block; block and ramp end in
 * solidBox, which gives a box its mesh, collider and navigation source, while column does the same
 * for a cylinder. A house is put together from walls, blocks, a ramp and a ladder, all parented to
 * one object. Positions are set in world space even on children, but sizes are set as local scale,
 * so parents need a scale of one for the sizes to be metres.
 */
#include "content/scenes/match/level_kit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/data/mesh.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_source.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "player/AmmoPickup.h"
#include "player/HealthPickup.h"
#include "player/Ladder.h"
#include "services/util/BatchMeshes.h"

namespace level_kit {

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

constexpr int ignoreRaycastLayer = 2;  // trigger volumes: off every default query and bullet mask

// Gives the object only its visible part; collision and navigation are added by the callers that
// want them.
void look(SceneObject& o, const char* mesh, const char* material) {
    auto& renderer = o.add<engine::MeshRenderer>();
    renderer.setMesh(mesh);
    renderer.setMaterial(engine::Material::load(material));
}

// The arguments are x then z because yaw 0 faces +z and yaw 90 faces +x: (0, 0, 1) gives 0, (1, 0,
// 0) gives 90 and (-1, 0, 0) gives -90. Height differences are ignored.
float yawOf(Vector3 d) { return std::atan2(d.x, d.z) * engine::mathf::rad2Deg; }

// A solid, visible box that navigation bakes as it stands.
Ref<SceneObject> solidBox(SceneObject& parent, const std::string& name, Vector3 centre, Vector3 size,
                          engine::Quaternion rotation, const char* material) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setPositionAndRotation(centre, rotation);
    // The mesh is a unit box, so the scale is the size in metres, and the collider added below at
    // its default size grows with it.
    o->transform().setLocalScale(size);
    look(*o, "Box", material);
    o->add<engine::BoxCollider>();
    o->add<engine::NavSource>();  // the unit box, scaled with the object
    return o;
}

}  // namespace

Ref<SceneObject> staticRoot(const std::string& name) {
    Ref<SceneObject> root = SceneObject::create(name);
    // The component is pointed at its own object, so what is parented under this root is what gets
    // combined. Things that move during play belong under another parent.
    root->add<BatchMeshes>().parentGameObject = root;
    return root;
}

Ref<SceneObject> block(SceneObject& parent, const std::string& name, Vector3 centre, Vector3 size, const char* material,
                       float yaw) {
    return solidBox(parent, name, centre, size, engine::Quaternion::fromEuler(0.0f, yaw, 0.0f), material);
}

Ref<SceneObject> ground(SceneObject& parent, const std::string& name, Vector3 centreTop, float width, float depth,
                        const char* material) {
    constexpr float thickness = 1.0f;
    // The centre sinks by half the thickness to keep the top at the given height: a top at 0 gives
    // a centre at -0.5 and a slab from -1 to 0.
    return block(parent, name, centreTop - Vector3{0.0f, thickness * 0.5f, 0.0f}, {width, thickness, depth}, material);
}

Ref<SceneObject> ramp(SceneObject& parent, const std::string& name, Vector3 low, Vector3 high, float width,
                      const char* material) {
    constexpr float thickness = 0.3f;
    const Vector3 along = high - low;
    // The slab's z axis is turned along the slope, which is why its length goes into the depth
    // below. The two points must differ, or there is no direction to look along. From (0, 0, 0) to
    // (0, 3, 4) the length is 5 and the centre lands at (0, 1.38, 2.09), just under the midpoint
    // (0, 1.5, 2).
    const engine::Quaternion rotation = engine::Quaternion::lookRotation(along.normalized());
    // The walking surface is the slab's top: its centre sits half a thickness below the line.
    const Vector3 centre = (low + high) * 0.5f - rotation * Vector3::up() * (thickness * 0.5f);
    return solidBox(parent, name, centre, {width, thickness, along.magnitude()}, rotation, material);
}

Ref<SceneObject> column(SceneObject& parent, const std::string& name, Vector3 base, float radius, float height,
                        const char* material) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setPosition(base + Vector3{0.0f, height * 0.5f, 0.0f});
    // The built-in cylinder is 1 m across and 2 m tall.
    o->transform().setLocalScale({radius * 2.0f, height * 0.5f, radius * 2.0f});
    look(*o, "Cylinder", material);
    auto& collider = o->add<engine::MeshCollider>();
    collider.setConvex(true);
    collider.setMesh(engine::MeshRef::load("Cylinder").get());
    // A navigation source left at its defaults is a box, as solidBox relies on, so the shape and
    // mesh are both set here to make the bake follow the round outline.
    auto& nav = o->add<engine::NavSource>();
    nav.shape = engine::NavSource::Shape::Mesh;
    nav.mesh = engine::MeshRef::load("Cylinder");
    return o;
}

Ref<SceneObject> wall(SceneObject& parent, const std::string& name, Vector3 from, Vector3 to, float height,
                      float thickness, const char* material) {
    const Vector3 along = to - from;
    const Vector3 centre = (from + to) * 0.5f + Vector3{0.0f, height * 0.5f, 0.0f};
    // The length lies along the box's z axis and the yaw turns that axis from one end to the
    // other. From (0, 0, 0) to (4, 0, 0) at height 3, the centre is (2, 1.5, 0), the length 4 and
    // the yaw 90. Both ends need the same height, because the box is turned but not tilted.
    return block(parent, name, centre, {thickness, height, along.magnitude()}, material, yawOf(along));
}

Ref<SceneObject> house(SceneObject& parent, const House& h) {
    constexpr float wallThickness = 0.3f;
    constexpr float roofThickness = 0.25f;
    constexpr float doorWidth = 2.0f;
    constexpr float doorHeight = 2.4f;
    Ref<SceneObject> o = SceneObject::create(h.name, parent);
    o->transform().setPosition(h.centre);

    // The centre lines are drawn in by half a wall so that the outer faces match the stated width
    // and depth: at width 10, hx is 4.85 and the outer face lies at 5.
    const float hx = h.width * 0.5f - wallThickness * 0.5f;
    const float hz = h.depth * 0.5f - wallThickness * 0.5f;
    const Vector3 c = h.centre;
    // Corners of the wall centre lines, walked round: south-west, south-east, north-east, north-west.
    const Vector3 corners[4] = {c + Vector3{-hx, 0, -hz}, c + Vector3{hx, 0, -hz}, c + Vector3{hx, 0, hz},
                                c + Vector3{-hx, 0, hz}};
    // Entry i names the wall that runs from corner i to the next one, so this order must stay in
    // step with the corners or the door opens on the wrong side.
    const Side sides[4] = {Side::South, Side::East, Side::North, Side::West};
    // The walls stop where the roof begins, which puts the roof's top at the stated height: at
    // height 4 they are 3.75 tall.
    const float wallHeight = h.height - roofThickness;
    for (int i = 0; i < 4; ++i) {
        // Each wall runs a half thickness past its corner so the corners close.
        const Vector3 dir = (corners[(i + 1) % 4] - corners[i]).normalized();
        const Vector3 a = corners[i] - dir * (wallThickness * 0.5f);
        const Vector3 b = corners[(i + 1) % 4] + dir * (wallThickness * 0.5f);
        const std::string wallName = h.name + " Wall " + std::to_string(i + 1);
        if (sides[i] != h.door) {
            wall(*o, wallName, a, b, wallHeight, wallThickness, "Wall");
            continue;
        }
        // The door wall becomes two pieces with a gap between them: a 10 m wall leaves 4 m on each
        // side of the 2 m opening. The wall has to be longer than the opening for the pieces to
        // exist.
        const Vector3 mid = (a + b) * 0.5f;
        const Vector3 half = dir * (doorWidth * 0.5f);
        wall(*o, wallName + "a", a, mid - half, wallHeight, wallThickness, "Wall");
        wall(*o, wallName + "b", mid + half, b, wallHeight, wallThickness, "Wall");
        // The lintel fills the space from the door's top to the wall's top. At height 4 that is
        // 2.4 to 3.75, so it is 1.35 tall and centred at 3.075. A house must be higher than 2.65
        // for this to stay positive.
        const Vector3 lintelCentre = mid + Vector3{0.0f, (doorHeight + wallHeight) * 0.5f, 0.0f};
        block(*o, h.name + " Door", lintelCentre, {wallThickness, wallHeight - doorHeight, doorWidth}, "Wood",
              yawOf(dir));
    }
    block(*o, h.name + " Roof", c + Vector3{0.0f, h.height - roofThickness * 0.5f, 0.0f},
          {h.width, roofThickness, h.depth}, "Roof");

    // The stairs, landing and ladder measure height from 0, not from the house's centre, so a
    // house with roof access has to stand on ground at 0.
    if (h.roofStairs) {
        // Up along the outside of the east wall, northwards, to a landing beside the roof.
        constexpr float stairWidth = 2.0f;
        constexpr float landing = 2.0f;
        const float x = c.x + h.width * 0.5f + stairWidth * 0.5f;
        const float topZ = c.z + h.depth * 0.5f - landing;
        // For a default house at the origin, x is 6, topZ is 3 and the run is 8: the ramp climbs
        // from z -5 to z 3 and the landing covers z 3 to 5. Below a height of 3 the run stays at
        // 6, which makes the slope gentler.
        const float run = std::max(h.height * 2.0f, 6.0f);  // slopes of about 27 degrees
        ramp(*o, h.name + " Stairs", {x, 0.0f, topZ - run}, {x, h.height, topZ}, stairWidth, "Stone");
        block(*o, h.name + " Landing", {x, h.height - roofThickness * 0.5f, topZ + landing * 0.5f},
              {stairWidth, roofThickness, landing}, "Stone");
    }
    // A quarter of the way along the wall, clear of a door in its middle.
    if (h.ladder)
        ladder(*o, h.name + " Ladder", {c.x - h.width * 0.5f - 0.25f, 0.0f, c.z + h.depth * 0.25f}, h.height, 90.0f);
    return o;
}

// The yaw is the way a climber looks, towards the wall. The house passes 90 for its west wall, so
// climbers look along +x and the climbing volume lies on the -x side.
Ref<SceneObject> ladder(SceneObject& parent, const std::string& name, Vector3 foot, float height, float facingYaw) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    const engine::Quaternion rotation = engine::Quaternion::fromEuler(0.0f, facingYaw, 0.0f);
    o->transform().setPositionAndRotation(foot, rotation);
    const Vector3 right = rotation * Vector3::right();
    constexpr float railGap = 0.5f;
    // The step of 2 visits just -1 and 1, which puts a rail 0.25 m to either side of the foot.
    for (int side = -1; side <= 1; side += 2) {
        Ref<SceneObject> rail = SceneObject::create(name + (side < 0 ? " Rail L" : " Rail R"), *o);
        rail->transform().setPositionAndRotation(foot + right * (railGap * 0.5f * static_cast<float>(side)) +
                                                     Vector3{0.0f, height * 0.5f, 0.0f},
                                                 rotation);
        rail->transform().setLocalScale({0.06f, height, 0.06f});
        look(*rail, "Box", "Ladder");
        rail->add<engine::BoxCollider>();
    }
    // Rounding down keeps the last rung at or below the top: a height of 4 gives 11 rungs, the
    // highest at 3.85. A ladder lower than 0.35 gets none.
    const int rungs = static_cast<int>(height / 0.35f);
    for (int i = 1; i <= rungs; ++i) {
        Ref<SceneObject> rung = SceneObject::create(name + " Rung " + std::to_string(i), *o);
        rung->transform().setPositionAndRotation(foot + Vector3{0.0f, 0.35f * static_cast<float>(i), 0.0f}, rotation);
        rung->transform().setLocalScale({railGap, 0.04f, 0.04f});
        look(*rung, "Box", "Ladder");
    }
    // The climbing volume: in front of the ladder, from the ground to a little above the top.
    Ref<SceneObject> volume = SceneObject::create(name + " Volume", *o);
    // On the default layer this invisible box would stop shots and use rays in front of the
    // ladder.
    volume->setLayer(ignoreRaycastLayer);
    volume->transform().setPositionAndRotation(
        foot - rotation * Vector3::forward() * 0.4f + Vector3{0.0f, (height + 1.0f) * 0.5f, 0.0f}, rotation);
    auto& trigger = volume->add<engine::BoxCollider>();
    // The object keeps a scale of one, so these are metres. A ladder of height 4 gets a volume
    // from 0 to 5, reaching from the foot's plane to 0.8 m out, and a climber is still inside it
    // when he passes the top.
    trigger.setSize({1.0f, height + 1.0f, 0.8f});
    trigger.setTrigger(true);
    volume->add<Ladder>();
    return o;
}

Ref<SceneObject> pickup(SceneObject& parent, const std::string& name, Vector3 position, Pickup kind) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->setTag("Usable");
    // The lift is half the crate's height of 0.5, so it rests on the given ground position.
    o->transform().setPosition(position + Vector3{0.0f, 0.25f, 0.0f});
    o->transform().setLocalScale({0.6f, 0.5f, 0.4f});
    look(*o, "Box", kind == Pickup::Health ? "HealthCrate" : "AmmoCrate");
    o->add<engine::BoxCollider>();
    if (kind == Pickup::Health) {
        o->add<HealthPickup>().healthToAdd = 25.0f;
    } else {
        auto& ammo = o->add<AmmoPickup>();
        ammo.weaponNumber = 1;
        ammo.ammoToAdd = 16;
    }
    return o;
}

Ref<SceneObject> sun(float pitch, float yaw) {
    Ref<SceneObject> o = SceneObject::create("Sun");
    // A directional light shines the same way everywhere, so only the rotation is set and the
    // position does not matter.
    o->transform().setRotation(engine::Quaternion::fromEuler(pitch, yaw, 0.0f));
    auto& light = o->add<engine::Light>();
    light.kind = engine::LightType::Directional;
    light.color = {1.0f, 0.95f, 0.85f, 1.0f};
    light.intensity = 1.1f;
    light.shadows = true;
    return o;
}

Ref<SceneObject> point(SceneObject& parent, const std::string& name, Vector3 position, float yaw) {
    // The object carries nothing but its place and facing. Spawn points are looked up by name in
    // match::startPoint, so names under one parent should differ.
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setPositionAndRotation(position, engine::Quaternion::fromEuler(0.0f, yaw, 0.0f));
    return o;
}

}  // namespace level_kit
