/*
 * Builds the arena, the player, the patrol paths and the characters that NPC scenes are put
 * together from, and drives step-by-step autopilots. A character is made in two stages: `copyOf`
 * places the copy and hands out its motor, and `activate` switches the object on once the caller
 * has set the motor up.
 */
#include "content/scenes/NpcSceneParts.h"

#include "content/scenes/greybox.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_config.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"

namespace npc_scene {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

Ref<SceneObject> buildArena(bool runway) {
    using greybox::solid;
    constexpr engine::Color ground{0.42f, 0.45f, 0.38f, 1}, brick{0.5f, 0.3f, 0.28f, 1};
    constexpr int blocked = engine::NavAreaTable::notWalkable;
    solid("Floor", {0, -0.5f, 0}, {60, 1, 60}, 0, "GreyboxGround", ground);
    // Spans x from 30 to 110, so it meets the floor's east edge at x = 30 with its top level at y
    // = 0.
    if (runway) solid("Runway", {70, -0.5f, -20}, {80, 1, 12}, 0, "GreyboxGround", ground);
    Ref<SceneObject> wall = solid("Wall", {0, 1.5f, 0}, {12, 3, 0.4f}, blocked, "GreyboxWall", brick, wallLayer);
    solid("LowWall", {16, 0.5f, -10}, {6, 1, 0.4f}, blocked, "GreyboxWall", brick, wallLayer);
    return wall;
}

PlayerParts buildPlayer(const gameplay_content::ServicesOptions& options) {
    player_content::buildPlayerSceneParts(false);
    engine::create("PlayerCoreHud");
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false, false);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig", {0, 0, -20}, engine::Quaternion::identity());
    // Both references stay empty here, but the HUD and the core services made above remain in the
    // scene.
    if (!rig) return {};
    gameplay_content::addWeaponCamera(*rig);
    rig->setActive(true);
    return {rig, gameplay_content::placeGameplayServices(rig.get(), options)};
}

Ref<MWaypointGroup> path(const char* name, std::initializer_list<std::pair<const char*, Vector3>> points) {
    Ref<SceneObject> o = SceneObject::create(name);
    auto& group = o->add<MWaypointGroup>();
    for (const auto& [pointName, at] : points) {
        // Points become children of the path object in the order of the list.
        Ref<SceneObject> p = SceneObject::create(pointName, *o);
        p->transform().setPosition(at);
        greybox::look(*p, "Sphere", {0.4f, 0.4f, 0.4f}, "PatrolPoint", {0.2f, 0.8f, 0.3f, 1}, {0, 0.2f, 0});
    }
    return group;
}

AIMotorController* copyOf(const char* templateName, const char* name, Vector3 at, float yaw) {
    Ref<SceneObject> o = engine::create(templateName, at, engine::Quaternion::fromEuler(0, yaw, 0));
    // `npc` turns this null into an empty reference and skips its `setUp`.
    if (!o) return nullptr;
    o->setName(name);
    return o->find<AIMotorController>();
}

Ref<AIMotorController> activate(AIMotorController& motor) {
    motor.object().setActive(true);
    return motor;
}

void PlayerStepPilot::frameStart() {
    FPSPlayer* player = FPSPlayer::instance.get();
    FPSRigidBodyWalker* walker = player ? player->FPSWalkerComponent.get() : nullptr;
    if (!walker) return;
    // At most one step ends per frame. Nothing caps the count: after the last step `runStep` is
    // still called with the next number, so an implementation has to cope with numbers past its
    // own steps.
    if (runStep(currentStep, *player, walker->transform(), engine::time())) ++currentStep;
}

}  // namespace npc_scene
