/*
 * Drives a cover enemy as a state machine: onFrame acts on currentMoveState, and requested shifts
 * run as routines that apply at least one frame later. A Move sends the navigation agent towards
 * toMovePoint until Arrived lets onReachState take over. Idle and Crouched permit the brain to
 * fire and reload, while low cover withdraws both until its drawn time has passed. onStart has to
 * run first, since it finds the sibling components, takes the first point and subscribes to the
 * events. Once the death lowers isPlayerActive, frames and pending shifts do nothing more.
 */
#include "missions/coverenemies/PlayerMovementController.h"

#include <cmath>
#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/line.h"
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIBrainAnimationsController.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/killcam/GameEffectsController.h"

ENGINE_METHODS(PlayerMovementController, OnPlayerDeath, OnZoomedInOut, DisableHud, WherePointLies,
               ChangeStateToAttackPlayer, ResetCoverValues, SmoothRotate, DestroyObject)
ENGINE_FIELDS(PlayerMovementController, attackPlayerOnFire, playerTransform, minStayTime, maximumStayTime,
              RotationSpeed, sprintSpeed, walkSpeed, coverStayTime, initialPoint, navmeshAgent, currentMoveState,
              onReachState, toShiftStates, possibleStatesOnExitCover, currentSpot, canLookSteeringTarget,
              linerenderPath, AIBrainsController, AIBrainsAnimationsController, waypointManager, previousState,
              toMovePoint, currentLocomotionState, isSprinting, isPlayerActive, hudNavigationPivot,
              playerFocusEffect, isMoving, isInCover, hasCalculatingCoverConstrains, isCoverStayTimEnded,
              currentCoverStayTime, canReload)

namespace {
constexpr float lineWidth = 0.1f;
// Seconds that a Move waits when the state requested before it was a Move as well.
constexpr float moveAfterMoveWait = 1.0f;
// Share of the remaining turn per second: with a frame of 1/60 s, 3 × 1/60 = 0.05 of it is covered
// in that frame.
constexpr float smoothRotateRate = 3.0f;
constexpr float shortestTurn = 1e-5f;  // a shorter level direction has no facing
}  // namespace

// ------------------------------------------------------------------------------------ start

void PlayerMovementController::onStart() {
    AIBrainsController = find<AIBrain>();
    AIBrainsAnimationsController = find<AIBrainAnimationsController>();
    health = find<CharacterHealth>();
    linerenderPath = find<engine::Line>();
    if (linerenderPath) {
        linerenderPath->startWidth = lineWidth;
        linerenderPath->endWidth = lineWidth;
        // The line starts without points; Arrived fills it once the agent has a route.
        linerenderPath->setPositionCount(0);
    }
    // Sets toMovePoint before the first frame, because the default state is Move and walks there
    // at once, sprinting as isSprinting starts out true.
    if (initialPoint) Hold(initialPoint.get());
    canLookSteeringTarget = true;
    navmeshAgent = find<engine::NavAgent>();

    const std::string& name = object().name();
    if (AIBrainsController) {
        // This event passes no argument, so it binds the overload that draws from toShiftStates.
        AIBrainsController->OnReloadEndEvents.add(*this, &PlayerMovementController::SetUpNewMoveState);
        AIBrainsController->OnPlayerDied.add(*this, &PlayerMovementController::OnPlayerDeath);
    } else {
        engine::logError("PlayerMovementController: no AIBrain on " + name + "; it hears no reload and no death");
    }
    if (InputControl* input = InputControl::instance.get())
        input->onZoomedInOutDelegateEvents.add(*this, &PlayerMovementController::OnZoomedInOut);
    else
        engine::logError("PlayerMovementController: no InputControl for " + name + "; its HUD marker ignores aiming");
    if (GameEffectsController* director = GameEffectsController::instance.get())
        director->onPlayingFinalBullet.add(*this, &PlayerMovementController::DisableHud);
    else
        engine::logError("PlayerMovementController: no GameEffectsController for " + name +
                         "; its HUD stays during the final bullet");
    // Whole seconds with the upper bound excluded: bounds 2 and 5 give 2, 3 or 4, and the default
    // 1 and 2 give 1.
    coverStayTime = static_cast<float>(engine::Random::range(minStayTime, maximumStayTime));
}

// The point becomes the destination and the one this enemy holds.
void PlayerMovementController::Hold(TargetSpot* spot) {
    toMovePoint = spot->transform().position();
    // The old point is released before the new one is reserved, so taking the same point again
    // still ends with it reserved.
    if (waypointManager) waypointManager->UnReserveSpot(currentSpot.get());
    currentSpot = spot;
    if (waypointManager) waypointManager->ReserveSpot(spot);
}

// Prepares the next low-cover stay. The walking and firing states call this each frame, so the
// length in force is the one drawn last before the stay begins.
void PlayerMovementController::ClearCoverValues() {
    isInCover = false;
    hasCalculatingCoverConstrains = false;
    isCoverStayTimEnded = false;
    coverStayTime = static_cast<float>(engine::Random::range(minStayTime, maximumStayTime));
}

void PlayerMovementController::ResetCoverValues() { ClearCoverValues(); }

// ------------------------------------------------------------------------------------ shifts

void PlayerMovementController::ReportOffMesh() {
    // A Move checks the mesh each frame, so without this flag an enemy standing off it would log
    // an error per frame.
    if (reportedOffMesh) return;
    reportedOffMesh = true;
    engine::logError("PlayerMovementController: " + object().name() + " stands off the navigation mesh");
}

void PlayerMovementController::WarnEmptyList(const char* list) {
    // One flag serves both state lists: after a warning about one of them, an empty other list
    // stays silent on this component.
    if (warnedEmptyList) return;
    warnedEmptyList = true;
    engine::logWarning(std::string("PlayerMovementController: ") + list + " is empty on " + object().name());
}

void PlayerMovementController::SetUpNewMoveState() {
    if (isMoving) return;
    if (toShiftStates.empty()) {
        WarnEmptyList("toShiftStates");
        return;
    }
    const playerMoveState newState = *engine::Random::pick(toShiftStates);
    // previousState is the state requested last, and it starts as Move. So a Move drawn right
    // after the first approach counts as a repeat and waits 1 s, while a Move after an Idle draw
    // waits 0 s.
    const bool moveAgain = newState == playerMoveState::Move && previousState == playerMoveState::Move;
    startRoutine(ShiftState(newState, moveAgain ? moveAfterMoveWait : 0.0f));
    // Stored after the comparison above; stored earlier, each drawn Move would look like a repeat.
    previousState = newState;
}

void PlayerMovementController::SetUpNewMoveState(playerMoveState preferredMoveState) {
    startRoutine(ShiftState(preferredMoveState, 0.0f));
    previousState = preferredMoveState;
    // Lowers the marks of a stay that is being left and draws a new length, so the next low cover
    // starts unmarked.
    ClearCoverValues();
}

// After the wait (at least one frame) the state applies; a Move takes a free point and walks
// there. A shift whose wait ends after the death changes nothing.
engine::Routine PlayerMovementController::ShiftState(playerMoveState newState, float wait) {
    co_await engine::waitSeconds(wait);
    // Checked after the wait, because the enemy may have died while this routine slept.
    if (!isPlayerActive) co_return;
    currentMoveState = newState;
    if (newState != playerMoveState::Move) co_return;
    // The draw happens before Hold releases the present point. If nothing is free, toMovePoint
    // stays as it was, so the Move heads for the old point and normally ends there soon.
    if (TargetSpot* spot = waypointManager ? waypointManager->GetAvailableSpot() : nullptr)
        Hold(spot);
    else
        engine::logWarning("PlayerMovementController: no free spot for " + object().name());
    // The sprint belongs to the first approach; nothing in this class raises the flag again.
    isSprinting = false;
}

// ------------------------------------------------------------------------------------ frame

void PlayerMovementController::onFrame() {
    if (!isPlayerActive) return;
    engine::NavAgent* agent = navmeshAgent.get();
    switch (currentMoveState) {
        case playerMoveState::Move:
            if (AIBrainsAnimationsController) AIBrainsAnimationsController->PlayerMove(isSprinting);
            if (agent) {
                // An agent off the mesh can plan nothing: it stands where it is.
                if (agent->onMesh())
                    agent->goTo(toMovePoint);
                else
                    ReportOffMesh();
                // The new state is acted on from the next frame, as the switch has already chosen
                // its case.
                if (Arrived(*agent, agent->destination())) currentMoveState = onReachState;
                // Undoes the stop that Arrived sets on arrival; no other line here releases the
                // agent, so it would stay halted for its next walk.
                agent->stopped = false;
            }
            ClearCoverValues();
            canReload = true;
            break;
        case playerMoveState::Idle: StandReady(AnimationStates::Idle, true, true); break;
        case playerMoveState::Crouched: StandReady(AnimationStates::Crouching, false, true); break;
        // Same pose as Idle, but without engaging: getEngaged, canReload and the cover values keep
        // what the state before left in them.
        case playerMoveState::StayIdle: StandReady(AnimationStates::Idle, true, false); break;
        case playerMoveState::LowCover: StayInLowCover(); break;
    }
    if (agent) agent->speed = isSprinting ? sprintSpeed : walkSpeed;
    // While walking, the direction of the held point replaces the locomotion state; it has to be
    // known before the animation call below.
    if (isMoving && currentSpot) WherePointLies(currentSpot->transform().position());
    // During a sprint PlayerMove alone drives the animation, so no walking or strafing state is
    // opened over it.
    if (!isSprinting && AIBrainsAnimationsController)
        AIBrainsAnimationsController->OpenLocomotionState(currentLocomotionState);
}

// At a firing position, standing or crouched; `engage` lets the brain fire and reload there.
void PlayerMovementController::StandReady(AnimationStates locomotion, bool standing, bool engage) {
    // While isMoving is raised, the pose, the permission to fire and the cover values stay
    // untouched.
    if (isMoving) return;
    currentLocomotionState = locomotion;
    if (AIBrainsAnimationsController) AIBrainsAnimationsController->PlayIsIdle(standing);
    if (!engage) return;
    if (AIBrainsController) AIBrainsController->getEngaged = true;
    canReload = true;
    ClearCoverValues();
}

void PlayerMovementController::StayInLowCover() {
    canReload = false;
    if (AIBrainsController) AIBrainsController->getEngaged = false;
    currentLocomotionState = AnimationStates::Cover;
    if (AIBrainsAnimationsController) AIBrainsAnimationsController->TakeCover();
    // The first frame of a stay only marks it and adds no time. With a 1 s stay at 60 frames per
    // second, about 60 counting frames follow.
    if (!hasCalculatingCoverConstrains && !isInCover) {
        hasCalculatingCoverConstrains = true;
        isInCover = true;
        return;
    }
    // After the end nothing is counted or drawn again until ClearCoverValues lowers the mark.
    if (isCoverStayTimEnded) return;
    currentCoverStayTime += engine::frameTime();
    if (currentCoverStayTime < coverStayTime) return;
    isCoverStayTimEnded = true;
    // Zeroed here so that the next stay counts from the start.
    currentCoverStayTime = 0.0f;
    // Without an exit state the stay stays ended: the enemy keeps its cover.
    if (possibleStatesOnExitCover.empty()) {
        WarnEmptyList("possibleStatesOnExitCover");
        return;
    }
    // This overload also clears the cover values, and the drawn state applies a frame later.
    SetUpNewMoveState(*engine::Random::pick(possibleStatesOnExitCover));
}

// Arrived once inside the stopping distance and at rest; until then it turns along its path.
bool PlayerMovementController::Arrived(engine::NavAgent& agent, engine::Vector3 destination) {
    const bool route = agent.hasRoute();
    if (route && linerenderPath) {
        const std::vector<engine::Vector3>& corners = agent.corners();
        // The vector is kept between frames so that its capacity is reused and walking does not
        // allocate each time.
        pathPoints.clear();
        pathPoints.push_back(transform().position());
        pathPoints.insert(pathPoints.end(), corners.begin(), corners.end());
        linerenderPath->setPositions(pathPoints);
    }
    // The agent must not turn the enemy itself, or it would compete with FaceSteeringTarget and
    // with aiming.
    agent.updateRotation = false;
    const float distance = (destination - transform().position()).magnitude();
    // Being at rest means a speed of at most 1: inside the stopping distance, 0.5 (squared 0.25)
    // arrives, while 2 (squared 4) keeps walking. Without a route the distance alone decides.
    if (distance > agent.stoppingDistance || (route && agent.velocity().sqrMagnitude() > 1.0f)) {
        isMoving = true;
        FaceSteeringTarget(agent);
        return false;
    }
    agent.stopped = true;
    isMoving = false;
    return true;
}

void PlayerMovementController::FaceSteeringTarget(const engine::NavAgent& agent) {
    if (!canLookSteeringTarget) return;
    engine::Vector3 direction = agent.nextCorner() - transform().position();
    // Dropping the height keeps the enemy upright on slopes and steps.
    direction.y = 0.0f;
    if (direction.magnitude() < shortestTurn) return;
    transform().setRotation(engine::Quaternion::lookRotation(direction));
}

void PlayerMovementController::WherePointLies(engine::Vector3 point) {
    // Local coordinates make the result follow the enemy's facing: a point 3 to the right and 1
    // ahead gives StrafeRight, whatever the yaw.
    const engine::Vector3 local = transform().inverseTransformPoint(point);
    const float x = std::abs(local.x), y = std::abs(local.y), z = std::abs(local.z);
    if (x > y && x > z)
        currentLocomotionState = local.x > 0.0f ? AnimationStates::StrafeRight : AnimationStates::StrafeLeft;
    else if (z > x && z > y)
        currentLocomotionState = local.z > 0.0f ? AnimationStates::MoveForward : AnimationStates::MoveBackward;
}

// ------------------------------------------------------------------------------------ events

void PlayerMovementController::OnPlayerDeath() {
    // Lowered first. A reload event may still start a shift afterwards, but ShiftState drops it
    // after its wait. The held point is not released.
    isPlayerActive = false;
    isMoving = false;
    if (navmeshAgent && navmeshAgent->onMesh()) navmeshAgent->stopped = true;
    if (AIBrainsAnimationsController) AIBrainsAnimationsController->PlayerDied();
    if (InputControl* input = InputControl::instance.get())
        input->onZoomedInOutDelegateEvents.remove(*this, &PlayerMovementController::OnZoomedInOut);
    if (GameEffectsController* director = GameEffectsController::instance.get())
        director->onPlayingFinalBullet.remove(*this, &PlayerMovementController::DisableHud);
}

void PlayerMovementController::OnZoomedInOut(bool status) {
    // Without a CharacterHealth, or at zero health, aiming leaves marker and highlight as they
    // are.
    if (!health || health->Health <= 0) return;
    if (hudNavigationPivot) hudNavigationPivot->setActive(!status);
    if (playerFocusEffect) playerFocusEffect->setActive(status);
}

void PlayerMovementController::DisableHud() {
    // Unlike the aiming handler this ignores health, so a dead enemy's marker goes out too while
    // it is still subscribed.
    if (hudNavigationPivot) hudNavigationPivot->setActive(false);
    if (playerFocusEffect) playerFocusEffect->setActive(false);
}

// ------------------------------------------------------------------------------------ no caller

void PlayerMovementController::ChangeStateToAttackPlayer() {
    if (attackPlayerOnFire) currentMoveState = playerMoveState::Idle;
}

void PlayerMovementController::SmoothRotate(engine::Ref<engine::Transform> target) {
    if (!target) return;
    transform().setRotation(
        engine::Quaternion::slerp(transform().rotation(), target->rotation(), smoothRotateRate * engine::frameTime()));
}

void PlayerMovementController::RotateTowards(const engine::Transform& from, const engine::Transform& to) {
    // The height is kept here, so the turn may tilt the enemy. It starts from the rotation of
    // `from`, not from this enemy's own.
    const engine::Vector3 direction = to.position() - from.position();
    if (direction.magnitude() < shortestTurn) return;
    transform().setRotation(engine::Quaternion::slerp(from.rotation(), engine::Quaternion::lookRotation(direction),
                                                      engine::frameTime() * RotationSpeed));
}

// Takes the whole scene object with all its components, not just this motor.
void PlayerMovementController::DestroyObject() { engine::destroy(object()); }
