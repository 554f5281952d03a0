#pragma once
// The motor of a cover enemy ("player" in these classes names the enemy itself, see AIBrain.h):
// it walks or sprints the enemy over the navigation mesh to firing points, lets it stand, crouch
// or stay in low cover for a random time, and tells the brain when it may fire and reload. While
// the cover player aims it shows the enemy's focus highlight instead of its HUD marker.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"
#include "missions/coverenemies/AIStates.h"

namespace engine {
class Line;
class NavAgent;
class Transform;
}  // namespace engine
class AIBrain;
class AIBrainAnimationsController;
class AIWaypointsManager;
class CharacterHealth;
class TargetSpot;

enum class playerMoveState : std::uint8_t { Move = 0, Idle = 1, Crouched = 2, StayIdle = 3, LowCover = 4 };
ENUM_NAMES(playerMoveState, Move, Idle, Crouched, StayIdle, LowCover)

class PlayerMovementController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerMovementController, engine::Behaviour)

public:
    // A reload has begun: unless still walking, the next state is drawn from `toShiftStates`
    // (a Move after a Move waits 1 s, anything else applies after one frame).
    void SetUpNewMoveState();
    // Shifts to `preferredMoveState` after one frame, walking or not; the cover values clear.
    void SetUpNewMoveState(playerMoveState preferredMoveState);
    // This enemy's death: the motor stops for good and leaves the player's HUD lists.
    void OnPlayerDeath();
    // While alive: the HUD marker while the player does not aim, the focus highlight while he does.
    void OnZoomedInOut(bool status);
    // The final bullet flies: marker and highlight off.
    void DisableHud();
    // The locomotion state from where `point` lies around the enemy: the axis whose local
    // coordinate is strictly largest decides (sideways: strafe; ahead: forward or backward);
    // height or a tie leaves it unchanged.
    void WherePointLies(engine::Vector3 point);
    void ChangeStateToAttackPlayer();
    void ResetCoverValues();
    // Turns towards `target`'s rotation by 3 × frame time.
    void SmoothRotate(engine::Ref<engine::Transform> target);
    // From `from`'s rotation towards looking from `from` to `to`, by frame time × RotationSpeed.
    void RotateTowards(const engine::Transform& from, const engine::Transform& to);
    void DestroyObject();

    bool attackPlayerOnFire = false;
    engine::Ref<engine::Transform> playerTransform;  // the stage's target
    int minStayTime = 1, maximumStayTime = 2;  // the low-cover stay, maximum excluded
    float RotationSpeed = 1.0f;
    float sprintSpeed = 1.0f, walkSpeed = 1.0f;
    float coverStayTime = 3.0f;
    engine::Ref<TargetSpot> initialPoint;
    engine::Ref<engine::NavAgent> navmeshAgent;
    playerMoveState currentMoveState = playerMoveState::Move;
    playerMoveState onReachState = playerMoveState::Move;
    std::vector<playerMoveState> toShiftStates;  // drawn when a reload begins
    std::vector<playerMoveState> possibleStatesOnExitCover;  // drawn when a low-cover stay ends
    engine::Ref<TargetSpot> currentSpot;
    bool canLookSteeringTarget = true;  // turn towards the path while moving
    engine::Ref<engine::Line> linerenderPath;  // optional drawing of the path
    engine::Ref<AIBrain> AIBrainsController;
    engine::Ref<AIBrainAnimationsController> AIBrainsAnimationsController;
    engine::Ref<AIWaypointsManager> waypointManager;
    playerMoveState previousState = playerMoveState::Move;
    engine::Vector3 toMovePoint;
    AnimationStates currentLocomotionState = AnimationStates::Idle;
    bool isSprinting = true;
    bool isPlayerActive = true;  // this enemy is alive
    engine::Ref<engine::SceneObject> hudNavigationPivot, playerFocusEffect;
    bool isMoving = false;
    bool isInCover = false;  // in a low-cover stay (read by the brain and the gun)
    bool hasCalculatingCoverConstrains = false;
    bool isCoverStayTimEnded = false;
    float currentCoverStayTime = 0.0f;
    bool canReload = false;  // the brain may start a reload

protected:
    void onStart() override;
    void onFrame() override;

private:
    engine::Routine ShiftState(playerMoveState newState, float wait);
    void Hold(TargetSpot* spot);
    void ClearCoverValues();
    void StandReady(AnimationStates locomotion, bool standing, bool engage);
    void StayInLowCover();
    bool Arrived(engine::NavAgent& agent, engine::Vector3 destination);
    void FaceSteeringTarget(const engine::NavAgent& agent);
    void WarnEmptyList(const char* list);
    void ReportOffMesh();

    engine::Ref<CharacterHealth> health;
    std::vector<engine::Vector3> pathPoints;  // the enemy's position, then the path's corners
    bool warnedEmptyList = false;
    bool reportedOffMesh = false;
};
