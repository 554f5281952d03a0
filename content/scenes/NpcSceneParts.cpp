#include "content/scenes/NpcSceneParts.h"

#include "content/scenes/greybox.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_config.h"
#include "engine/nav/nav_source.h"
#include "engine/physics/physics.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"

namespace npc_scene {

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

Ref<SceneObject> solid(const char* name, Vector3 centre, Vector3 size, int area, int layer, const char* material,
                       engine::Color colour) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->setLayer(layer);
    o->transform().setPosition(centre);
    o->add<engine::BoxCollider>().setSize(size);
    auto& source = o->add<engine::NavSource>();
    source.setBox({}, size);
    source.area = area;
    greybox::look(*o, "Box", size, material, colour);
    return o;
}

}  // namespace

Ref<SceneObject> buildArena(bool runway) {
    solid("Floor", {0, -0.5f, 0}, {60, 1, 60}, 0, 0, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    if (runway) solid("Runway", {70, -0.5f, -20}, {80, 1, 12}, 0, 0, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    Ref<SceneObject> wall = solid("Wall", {0, 1.5f, 0}, {12, 3, 0.4f}, engine::NavAreaTable::notWalkable, wallLayer,
                                  "GreyboxWall", {0.5f, 0.3f, 0.28f, 1});
    solid("LowWall", {16, 0.5f, -10}, {6, 1, 0.4f}, engine::NavAreaTable::notWalkable, wallLayer, "GreyboxWall",
          {0.5f, 0.3f, 0.28f, 1});
    return wall;
}

PlayerParts buildPlayer(const gameplay_content::ServicesOptions& options) {
    player_content::buildPlayerSceneParts(false);
    engine::create("PlayerCoreHud");
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false, false);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig", {0, 0, -20}, engine::Quaternion::identity());
    if (!rig) return {};
    gameplay_content::addWeaponCamera(*rig);
    rig->setActive(true);
    return {rig, gameplay_content::placeGameplayServices(rig.get(), options)};
}

Ref<MWaypointGroup> path(const char* name, std::initializer_list<std::pair<const char*, Vector3>> points) {
    Ref<SceneObject> o = SceneObject::create(name);
    auto& group = o->add<MWaypointGroup>();
    for (const auto& [pointName, at] : points) {
        Ref<SceneObject> p = SceneObject::create(pointName, *o);
        p->transform().setPosition(at);
        greybox::look(*p, "Sphere", {0.4f, 0.4f, 0.4f}, "PatrolPoint", {0.2f, 0.8f, 0.3f, 1}, {0, 0.2f, 0});
    }
    return group;
}

AIMotorController* copyOf(const char* templateName, const char* name, Vector3 at, float yaw) {
    Ref<SceneObject> o = engine::create(templateName, at, engine::Quaternion::fromEuler(0, yaw, 0));
    if (!o) return nullptr;
    o->setName(name);
    return o->find<AIMotorController>();
}

Ref<AIMotorController> activate(AIMotorController& motor) {
    motor.object().setActive(true);
    return motor;
}

}  // namespace npc_scene
