#pragma once
// The mission stages' level: a walkable floor with a block and eight firing points in one waypoint
// manager, the invincible "PlayerTarget" the enemies fight, the cover HUD with its win panel, the
// level hand-over, the finish director and the enemies' bullet, rocket and sound pools. Shared by
// the stage scenes, their tests and the missions benchmark.
#include <initializer_list>
#include <vector>

#include "engine/core/ref.h"
#include "missions/PatchActivationController.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class AIWaypointsManager;
class TargetSpot;

namespace mission_stages_content {

struct StageLevel {
    engine::Ref<AIWaypointsManager> manager;
    std::vector<engine::Ref<TargetSpot>> spots;  // S1..S4, Behind1, Behind2, S5, S6
    engine::Ref<engine::SceneObject> player;     // "PlayerTarget"
    engine::Ref<engine::SceneObject> hud;        // "CoverHudHub" (empty when the template is missing)
};

// Builds the level in the active scene. The selection keeps the level a test chose; without one
// the rifle level plays.
StageLevel buildStageLevel();

// One entry of a stage: a template drawn from `templates`, created at `at`, walking to `first`.
EnemyClassification entry(std::initializer_list<const char*> templates, engine::Transform* at, TargetSpot* first,
                          playerMoveState onReach, std::vector<playerMoveState> shiftStates, int bursts);

// A released stage "name": an inactive object with a PatchActivationController aimed at the
// level's player, on the level's points.
PatchActivationController& stage(const StageLevel& level, const char* name);

// A place where a stage creates an enemy: an empty object facing the player.
engine::Transform& spawnPoint(const char* name, engine::Vector3 at);

}  // namespace mission_stages_content
