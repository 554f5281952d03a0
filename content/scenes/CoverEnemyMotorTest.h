#pragma once
// The cover enemy motor's level: a walkable floor with a block in its middle, a waypoint manager
// with four points near the corners and two behind the block, and the enemies a stage would
// create there. Shared by the motor test scene, its tests and the missions benchmark.
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "missions/coverenemies/PlayerMovementController.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class AIWaypointsManager;
class TargetSpot;

namespace cover_enemy_content {

struct MotorLevel {
    engine::Ref<AIWaypointsManager> manager;
    std::vector<engine::Ref<TargetSpot>> spots;  // S1..S4 near the corners, then Behind1, Behind2
};

// A firing point `name` at `at` under the manager, with its look, handed out by the manager.
TargetSpot& addSpot(AIWaypointsManager& manager, const char* name, engine::Vector3 at);

// A floor of 2 × `halfSize` each way with the 4 × 4 m block; the corner points 2 m in from the
// edges.
MotorLevel buildMotorLevel(float halfSize);

engine::Ref<engine::SceneObject> stageEnemy(const char* name, engine::Vector3 position, AIWaypointsManager& manager,
                                            TargetSpot* first, playerMoveState onReach,
                                            std::vector<playerMoveState> shiftStates, engine::Transform* target);

}  // namespace cover_enemy_content
