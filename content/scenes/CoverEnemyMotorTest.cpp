// Two cover enemies walking their stage's firing points on a 20 × 20 m floor around a 4 × 4 m
// block: four points near the floor's corners and two behind the block, handed out by one
// waypoint manager; the cover player stands at the south edge (its aim shows the enemies' focus
// highlights). The guns fire their bursts at him, and moves come from the reload starts that the
// bursts' ends and the autopilot bring. Its autopilot
// "CoverEnemyMotorScript" raises reload starts and zoom changes and kills one enemy on a
// timetable, and prints each enemy's state, point and position once a second.
#include "content/scenes/CoverEnemyMotorTest.h"

#include <string>

#include "content/scenes/greybox.h"
#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
#include "engine/core/autopilot.h"
#include "engine/core/enum_names.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_config.h"
#include "engine/physics/physics.h"
#include "missions/BodyPartHealth.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/coverplayer/InputControl.h"

namespace cover_enemy_content {

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

}  // namespace

// Points join the manager's list in call order, so the order of calls fixes each point's index
// there. The returned reference is to the component on the new object, which is a child of the
// manager's object.
TargetSpot& addSpot(AIWaypointsManager& manager, const char* name, Vector3 at) {
    Ref<SceneObject> o = SceneObject::create(name, manager.object());
    o->transform().setPosition(at);
    greybox::look(*o, "Cylinder", {0.5f, 0.02f, 0.5f}, "CoverSpot", {0.9f, 0.8f, 0.2f, 1.0f});
    auto& s = o->add<TargetSpot>();
    manager.targetPoints.emplace_back(s);
    return s;
}

// Creates an inactive copy of "CoverEnemy" named `name` at `position`, configured as a stage
// configures the enemies it creates; the caller activates it.
Ref<SceneObject> stageEnemy(const char* name, Vector3 position, AIWaypointsManager& manager, TargetSpot* first,
                            playerMoveState onReach, std::vector<playerMoveState> shiftStates,
                            engine::Transform* target) {
    // Creation can come back empty; the empty reference is passed on, so callers test it before
    // activating.
    Ref<SceneObject> enemy = engine::create("CoverEnemy", position, engine::Quaternion::identity());
    if (!enemy) return enemy;
    enemy->setName(name);
    // The motor is dereferenced unchecked, so the template must carry a PlayerMovementController;
    // the brain further down is optional. All fields are filled while the copy is inactive, so
    // whatever runs on activation already finds its manager, first point and target.
    auto& motor = *enemy->find<PlayerMovementController>();
    motor.waypointManager = manager;
    motor.initialPoint = first;
    motor.onReachState = onReach;
    motor.toShiftStates = std::move(shiftStates);
    // Motor and brain get the same target, which is null when the scene has no player.
    motor.playerTransform = target;
    if (AIBrain* brain = enemy->find<AIBrain>()) brain->potentialTarget = target;
    return enemy;
}

// With `halfSize` 10 the floor is 20 m wide and its top lies at y = 0 (centre -0.5, thickness 1).
// `halfSize` must exceed 4, or the corner points would fall inside the block, which reaches 2 m
// from the centre.
MotorLevel buildMotorLevel(float halfSize) {
    MotorLevel level;
    greybox::solid("Floor", {0.0f, -0.5f, 0.0f}, {2 * halfSize, 1.0f, 2 * halfSize}, 0, "CoverEnemyFloor",
          {0.5f, 0.52f, 0.48f, 1.0f});
    // Centre height 1 and size 2 stand the block on the floor. Its area is not walkable, so paths
    // between points on opposite sides have to go round it.
    greybox::solid("Block", {0.0f, 1.0f, 0.0f}, {4.0f, 2.0f, 4.0f}, engine::NavAreaTable::notWalkable, "CoverEnemyBlock",
          {0.45f, 0.35f, 0.3f, 1.0f});
    AIWaypointsManager& manager = SceneObject::create("Waypoints")->add<AIWaypointsManager>();
    level.manager = manager;
    const float c = halfSize - 2.0f;
    // The scene picks points by index, so this order must hold: 0 is S1, 4 is Behind1. Seen from
    // the player at (0, -9), the line to a Behind point at (±1, 3) enters the block at x = ±0.58,
    // well inside its ±2 m, so the block stands between them.
    level.spots = {addSpot(manager, "S1", {-c, 0.0f, c}),     addSpot(manager, "S2", {c, 0.0f, c}),
                   addSpot(manager, "S3", {c, 0.0f, -c}),     addSpot(manager, "S4", {-c, 0.0f, -c}),
                   addSpot(manager, "Behind1", {-1.0f, 0.0f, 3.0f}), addSpot(manager, "Behind2", {1.0f, 0.0f, 3.0f})};
    return level;
}

}  // namespace cover_enemy_content

ENGINE_SCENE(CoverEnemyMotorTest, Fixture, "two cover enemies walking their firing points around a block") {
    using namespace cover_enemy_content;
    // Half size 10 puts the corner points at ±8. EnemyA starts about 5.4 m from S1 at (-8, 8),
    // EnemyB 5 m from Behind1 at (-1, 3), so both have a walk to make before their first reach
    // state.
    const MotorLevel level = buildMotorLevel(10.0f);
    cover_content::buildCoverServices(*engine::SceneObject::create("Services"));
    engine::Ref<engine::SceneObject> player = cover_content::createCoverRig({0.0f, 0.0f, -9.0f});
    // Without a player the enemies are still created, only with no target.
    engine::Transform* target = player ? &player->transform() : nullptr;
    if (engine::Ref<engine::SceneObject> a = stageEnemy("EnemyA", {-3.0f, 0.0f, 6.0f}, *level.manager,
                                                        level.spots[0].get(), playerMoveState::Idle,
                                                        {playerMoveState::Move, playerMoveState::LowCover}, target))
        a->setActive(true);
    if (engine::Ref<engine::SceneObject> b = stageEnemy("EnemyB", {3.0f, 0.0f, 6.0f}, *level.manager,
                                                        level.spots[4].get(), playerMoveState::Crouched,
                                                        {playerMoveState::Move, playerMoveState::Idle}, target))
        b->setActive(true);
}

namespace {

void coverEnemyMotorTestSay(const std::string& text) { engine::logInfo("[CoverEnemyMotorTest] " + text); }

// Looks the enemy up afresh on each call, so no pointer is kept between frames; null when the
// object or its motor is absent.
PlayerMovementController* motorOf(const char* name) {
    engine::SceneObject* o = engine::findObject(name);
    return o ? o->find<PlayerMovementController>() : nullptr;
}

// Steps are raised at the start of a frame and states read at its end, so a printed line already
// includes that frame's step.
class CoverEnemyMotorPilot : public engine::Autopilot {
public:
    void frameStart() override {
        // Each test is an equality, so a step runs on one frame only. At 60 frames a second, 240
        // is 4 s in, and the aim lasts from 480 to 540, one second.
        const int f = script.begin();
        if (f == 240 || f == 600 || f == 900) ReloadStarts("EnemyA");
        if (f == 360 || f == 720) ReloadStarts("EnemyB");
        if (f == 480) Aim(true);
        if (f == 540) Aim(false);
        if (f == 960) Kill("EnemyB");
        // Comes 60 frames after the kill, so the log shows how a dead enemy answers a reload
        // start.
        if (f == 1020) ReloadStarts("EnemyB");
    }

    void frameEnd() override {
        const auto f = engine::frameCount();
        // Frame 120 prints "t=2"; an enemy that is not found is left out of the line.
        if (f % 60 != 0) return;
        std::string line = "t=" + std::to_string(f / 60);
        for (const char* name : {"EnemyA", "EnemyB"}) {
            const PlayerMovementController* m = motorOf(name);
            if (!m) continue;
            const engine::Vector3 at = m->transform().position();
            // "-" stands for no current point. "focus" needs the effect both assigned and switched
            // on.
            line += std::string(" ") + name + "=" + engine::enumName(m->currentMoveState) + "@" +
                    (m->currentSpot ? m->currentSpot->object().name() : std::string("-")) + " (" +
                    engine::toText(at.x, "F1") + ", " + engine::toText(at.z, "F1") + ")" +
                    (m->isMoving ? " moving" : "") + (m->isInCover ? " cover" : "") +
                    (m->playerFocusEffect && m->playerFocusEffect->activeSelf() ? " focus" : "") +
                    (m->isPlayerActive ? "" : " dead");
        }
        coverEnemyMotorTestSay(line);
    }

private:
    // Raises OnReloadEndEvents directly, without running a reload; despite its name, this is the
    // event the timetable uses as a reload start. The text is logged first, so anything the
    // listeners log follows it.
    static void ReloadStarts(const char* name) {
        PlayerMovementController* m = motorOf(name);
        AIBrain* brain = m ? m->find<AIBrain>() : nullptr;
        if (!brain) return;
        coverEnemyMotorTestSay(std::string(name) + " reload begins");
        brain->OnReloadEndEvents.raise();
    }

    // Acts on the input hub itself rather than holding a key, and gives the call and the `aim`
    // field the same value so the two agree.
    static void Aim(bool on) {
        InputControl* input = InputControl::instance.get();
        if (!input) return;
        coverEnemyMotorTestSay(on ? "player aims" : "player stops aiming");
        input->AimState(on);
        input->aim = on;
    }

    // Damages the enemy through the hit box on its "Body" child instead of writing its health. If
    // the enemy, the child or the box is missing, nothing happens and nothing is logged.
    static void Kill(const char* name) {
        engine::SceneObject* o = engine::findObject(name);
        engine::Transform* body = o ? o->transform().find("Body") : nullptr;
        if (BodyPartHealth* box = body ? body->object().find<BodyPartHealth>() : nullptr) {
            coverEnemyMotorTestSay(std::string(name) + " body hit 150");
            box->TakeDamage(150.0f, nullptr, engine::Hit{});
        }
    }

    cover_content::KeyScript script;  // the rifle level for the cover player
};

}  // namespace

// In a scene without EnemyA and EnemyB the reload and kill steps pass silently and the printed
// lines carry only the time.
ENGINE_AUTOPILOT(CoverEnemyMotorScript, CoverEnemyMotorPilot, "CoverEnemyMotorTest: the cover enemies move between their firing points")
