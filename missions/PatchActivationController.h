#pragma once
// Mission stages. A stage is released by the scene (its object activated), creates or counts its
// enemies and raises its cleared event when the last one dies; the final stage ends the mission.
// Which stage follows which is scene data: event bindings between the stages' objects.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "missions/coverenemies/PlayerMovementController.h"

class AIWaypointsManager;
class GameEffectsController;
class TargetSpot;

// One enemy to create: a template drawn from `enemyPrefab`, where it stands and how it moves.
struct EnemyClassification {
    std::vector<engine::Ref<engine::SceneObject>> enemyPrefab;  // template prototypes
    engine::Ref<engine::Transform> instantiatePosition;
    engine::Ref<TargetSpot> initialPoint;
    playerMoveState onReachState = playerMoveState::Move;
    std::vector<playerMoveState> toShiftStates;
    int minBurstSequences = 1;  // written into both burst bounds of the enemy's gun
};

// The main stage: creates its enemies from templates and wires them to the cover-enemy AI.
class PatchActivationController : public engine::Behaviour {
    ENGINE_COMPONENT(PatchActivationController, engine::Behaviour)

public:
    float patchReleaseWait = 0.0f;  // seconds of game time from activation to creation
    engine::Ref<engine::Transform> target;
    engine::Ref<AIWaypointsManager> thisWayPointManger;
    std::vector<EnemyClassification> enemyClassificationObjects;
    bool isFinalPatch = false;
    engine::EventList<> onPatchEnableEvent;
    float dieEventWait = 0.0f;
    engine::EventList<> onPatchDieEvent;
    bool hasExternalTarget = false;
    int externalEnemiesCount = 0;
    int enemyCount = 0;  // enemies still alive
    engine::Ref<engine::SceneObject> lastMissionPanel;

    void ClassifyAllEnemies();
    // Creates and wires one enemy; the copy is returned (empty when nothing could be created).
    engine::Ref<engine::SceneObject> SetUpEnemyClassification(const EnemyClassification& entry);
    void OnEnemyDeath();
    void LookforExternalSlomo();
    void OnDisableEvent();
    void Win();
    void OnEnableEvent();
    void LastMissionNotifier();
    void ActivatelastWinPanel();

protected:
    void onEnable() override;
    void onStart() override;

private:
    void recount();
    GameEffectsController* findDirector();

    bool reportedNoDirector = false;
};

// A stage whose enemies are placed in the scene: it counts their deaths and raises two events.
class PatchController : public engine::Behaviour {
    ENGINE_COMPONENT(PatchController, engine::Behaviour)

public:
    std::vector<engine::Ref<engine::SceneObject>> patchEnemies;  // counted only
    int enemyCount = 0;
    float enableEventWait = 0.0f;
    engine::EventList<> onPatchEnableEvent;
    float dieEventWait = 0.0f;
    engine::EventList<> onPatchDieEvent;

    void OnEnableEvent();
    void OnEnemyDeath(engine::Ref<engine::Transform> lookTransform);
    void OnDisableEvent();

protected:
    void onEnable() override;
    void onStart() override;
};

// A cover-level stage: raises its release event, counts the deaths given to it and ends the level
// with its own slow motion.
class PatchCover : public engine::Behaviour {
    ENGINE_COMPONENT(PatchCover, engine::Behaviour)

public:
    engine::EventList<> onPatchRelease;
    float patchReleaseWait = 0.0f;
    float patchDieEventWait = 0.0f;
    engine::EventList<> onPatchDie;
    engine::EventList<> onGameEnd;
    bool isFinalPatch = false;
    int enemies = 0;  // designer-set starting count, counted down

    void OnReleasEvents();
    void EnemyDied();
    void OnPatchDieEvents();
    engine::Routine PlaySlowMo();

protected:
    void onEnable() override;
};
