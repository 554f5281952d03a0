/*
 * Three kinds of mission stage share one pattern: enabling starts a timer, deaths lower a count,
 * and the death that brings it to exactly 0 schedules the cleared event. The main kind also
 * creates its enemies, listens for their deaths and, as the final stage, tells the effects
 * director which ending to play while one enemy is still left, then asks for the win panel. The
 * cover kind ends with its own slow motion, which writes the engine's global time scale and
 * physics step. Delayed calls by name link the steps.
 */
#include "missions/PatchActivationController.h"

#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/ik/aim_ik.h"
#include "frontend/selection/LevelSelectionController.h"
#include "hud/GamePlayUIController.h"
#include "missions/CharacterHealth.h"
#include "missions/LevelWeaponType.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/killcam/GameEffectsController.h"

ENGINE_FIELDS(PatchActivationController, patchReleaseWait, target, thisWayPointManger, isFinalPatch,
              onPatchEnableEvent, dieEventWait, onPatchDieEvent, hasExternalTarget, externalEnemiesCount,
              enemyCount, lastMissionPanel)
ENGINE_METHODS(PatchActivationController, ClassifyAllEnemies, OnEnemyDeath, LookforExternalSlomo, OnDisableEvent,
               Win, OnEnableEvent, LastMissionNotifier, ActivatelastWinPanel)

ENGINE_FIELDS(PatchController, patchEnemies, enemyCount, enableEventWait, onPatchEnableEvent, dieEventWait,
              onPatchDieEvent)
ENGINE_METHODS(PatchController, OnEnableEvent, OnEnemyDeath, OnDisableEvent)

ENGINE_FIELDS(PatchCover, onPatchRelease, patchReleaseWait, patchDieEventWait, onPatchDie, onGameEnd, isFinalPatch,
              enemies)
ENGINE_METHODS(PatchCover, OnReleasEvents, EnemyDied, OnPatchDieEvents, PlaySlowMo)

namespace {

constexpr float kFixedStep = 0.02f;  // the physics step at full speed

// The level's imposed gun through the hand-over; Rifle (with a warning) when it is missing.
Enums::WeaponTypeCast levelKind() {
    const LevelSelectionController* handOver = LevelSelectionController::instance.get();
    if (!handOver) {
        engine::logWarning("Mission stage: no LevelSelectionController; the rifle is used");
        return Enums::WeaponTypeCast::Rifle;
    }
    return LevelWeaponType(handOver->menuestats);
}

}  // namespace

// ---- PatchActivationController ----

void PatchActivationController::recount() {
    // Entries are counted, not created copies, because creation comes later: 2 external enemies
    // and 3 entries give 5.
    enemyCount = externalEnemiesCount + static_cast<int>(enemyClassificationObjects.size());
}

// Without a director the stage's flags and beat are skipped, said once by each stage.
GameEffectsController* PatchActivationController::findDirector() {
    GameEffectsController* director = GameEffectsController::instance.get();
    if (!director && !reportedNoDirector) {
        reportedNoDirector = true;
        engine::logError("Mission stage \"" + object().name() +
                         "\": no GameEffectsController; its finish flags and slow-motion beat are skipped");
    }
    return director;
}

void PatchActivationController::onEnable() {
    recount();
    // The count is set before this wait, so deaths of external enemies during it are already taken
    // off a full count.
    callLater("ClassifyAllEnemies", patchReleaseWait);
}

void PatchActivationController::onStart() {
    recount();
    // With a single enemy from the outset, the first death takes the count from 1 to 0 and
    // `OnEnemyDeath` never sees it at 1, so the director's flags are set here instead.
    if (hasExternalTarget && enemyCount == 1 && isFinalPatch) {
        if (GameEffectsController* director = findDirector()) {
            director->playSimpleSlowMo = true;
            director->playLastMagAnimation = true;
        }
    }
    engine::logInfo(std::to_string(enemyCount) + "enemyCount");
}

void PatchActivationController::ClassifyAllEnemies() {
    for (const EnemyClassification& entry : enemyClassificationObjects) SetUpEnemyClassification(entry);
}

engine::Ref<engine::SceneObject> PatchActivationController::SetUpEnemyClassification(const EnemyClassification& entry) {
    const std::string stage = object().name();
    const int count = static_cast<int>(entry.enemyPrefab.size());
    if (count == 0) {
        int index = 0;
        for (const EnemyClassification& e : enemyClassificationObjects) {
            // The index is found by address, so it fits only an entry that lives in the stage's
            // own list; a copy passed in would be reported with the list's size.
            if (&e == &entry) break;
            ++index;
        }
        engine::logError("Mission stage \"" + stage + "\": entry " + std::to_string(index) +
                         " has no enemy template; nothing is created");
        return {};
    }
    // One template is drawn for each entry, so an entry with several can give a different enemy
    // each time.
    const engine::Ref<engine::SceneObject> prototype = entry.enemyPrefab[engine::Random::range(0, count)];
    if (!prototype) {
        engine::logError("Mission stage \"" + stage + "\": an enemy template is missing; nothing is created");
        return {};
    }
    engine::Vector3 position = transform().position();
    engine::Quaternion rotation = transform().rotation();
    if (entry.instantiatePosition) {
        position = entry.instantiatePosition->position();
        rotation = entry.instantiatePosition->rotation();
    } else {
        engine::logError("Mission stage \"" + stage + "\": an entry has no instantiatePosition; the enemy stands at the stage");
    }
    // Dormant while it is wired: its starts run after these writes.
    const bool wasActive = prototype->activeSelf();
    // Switching the prototype off makes the copy start inactive too; an active copy could wake
    // before its target and waypoints are set.
    if (wasActive) prototype->setActive(false);
    engine::Ref<engine::SceneObject> copy = engine::create(*prototype, position, rotation, &transform());
    // Restored before the copy is checked, so a failed creation also leaves the template as it
    // was.
    if (wasActive) prototype->setActive(true);
    if (!copy) return {};

    const std::string name = prototype->name();
    // A missing part is logged and passed over; the other parts are still wired and the enemy
    // still appears.
    auto missing = [&](const char* part) {
        engine::logError("Mission stage \"" + stage + "\": enemy template \"" + name + "\" has no " + part +
                         "; that part is not wired");
    };
    // This subscription carries a created enemy's death into the stage's count.
    if (CharacterHealth* health = copy->find<CharacterHealth>())
        health->onDieEvent.add(*this, &PatchActivationController::OnEnemyDeath);
    else
        missing("CharacterHealth");
    if (PlayerMovementController* motor = copy->find<PlayerMovementController>()) {
        motor->waypointManager = thisWayPointManger;
        motor->initialPoint = entry.initialPoint;
        motor->onReachState = entry.onReachState;
        motor->toShiftStates = entry.toShiftStates;
        motor->playerTransform = target;
    } else {
        missing("PlayerMovementController");
    }
    // The gun and the aim driver are looked for among the children as well, while health, movement
    // and brain are looked for on the copy itself.
    if (AIFireBrain* gun = copy->findInChildren<AIFireBrain>(true)) {
        gun->minBurstSequences = entry.minBurstSequences;
        gun->maxBursetSequences = entry.minBurstSequences;
    } else {
        missing("AIFireBrain");
    }
    if (AIBrain* brain = copy->find<AIBrain>())
        brain->potentialTarget = target;
    else
        missing("AIBrain");
    if (engine::AimDriver* aim = copy->findInChildren<engine::AimDriver>(true))
        aim->target = target;
    else
        missing("AimDriver");
    // Activation comes last, and also for a template that was itself inactive.
    copy->setActive(true);
    return copy;
}

void PatchActivationController::OnEnemyDeath() {
    // Lowered first, so the tests below see the enemies still left. With 3 enemies the deaths give
    // 2, 1 and 0: the second sets the director's flags on a final stage, the third schedules the
    // clearing.
    --enemyCount;
    engine::logInfo("Died Enemy " + std::to_string(enemyCount) + " " + engine::toText(isFinalPatch) + " " +
                    engine::toText(hasExternalTarget));
    if (enemyCount == 1 && isFinalPatch) {
        // A rocket launcher level gets the simple slow motion, any other gun the last-magazine
        // animation. The flags are opposites, so one ending is chosen, and the rifle fallback
        // leads to the animation.
        const bool launcher = levelKind() == Enums::WeaponTypeCast::RocketLauncher;
        if (GameEffectsController* director = findDirector()) {
            director->playSimpleSlowMo = launcher;
            director->playLastMagAnimation = !launcher;
        }
    }
    // The two delays run independently: with a `dieEventWait` under 0.2 s the cleared event is
    // raised before the director is asked for an effect.
    if (enemyCount == 0) {
        callLater("LookforExternalSlomo", 0.2f);
        callLater("OnDisableEvent", dieEventWait);
    }
}

void PatchActivationController::LookforExternalSlomo() {
    GameEffectsController* director = findDirector();
    // A magazine animation already playing is left to finish without a second effect on top.
    if (director && !director->isMagAnimationPlaying) director->LookForEffectIndependent();
}

void PatchActivationController::OnDisableEvent() {
    onPatchDieEvent.raise();
    // Counted from the cleared event, not from the last death: with a `dieEventWait` of 1 s the
    // win comes 1.75 s after that death.
    if (isFinalPatch) callLater("Win", 0.75f);
}

void PatchActivationController::Win() {
    engine::logInfo("win.................!");
    if (GamePlayUIController* hub = GamePlayUIController::instance.find("win panel not shown")) hub->ShowWinGamePanel();
}

void PatchActivationController::OnEnableEvent() { onPatchEnableEvent.raise(); }

// A path apart from `Win`: it shows the stage's own panel, if one is set, rather than going
// through the interface hub.
void PatchActivationController::LastMissionNotifier() { callLater("ActivatelastWinPanel", 1.5f); }

void PatchActivationController::ActivatelastWinPanel() {
    if (lastMissionPanel) lastMissionPanel->setActive(true);
}

// ---- PatchController ----

void PatchController::onEnable() { callLater("OnEnableEvent", enableEventWait); }

// The list's length is the count, empty references included. It is taken in the start step, not on
// enabling as in the main stage.
void PatchController::onStart() { enemyCount = static_cast<int>(patchEnemies.size()); }

void PatchController::OnEnableEvent() { onPatchEnableEvent.raise(); }

void PatchController::OnEnemyDeath(engine::Ref<engine::Transform> /*lookTransform*/) {
    // Only the number of calls matters, not whose transform is passed. Equality with 0 schedules
    // the event once; a further call takes the count to -1 and does nothing.
    if (--enemyCount == 0) callLater("OnDisableEvent", dieEventWait);
}

void PatchController::OnDisableEvent() { onPatchDieEvent.raise(); }

// ---- PatchCover ----

void PatchCover::onEnable() { callLater("OnReleasEvents", patchReleaseWait); }

void PatchCover::OnReleasEvents() { onPatchRelease.raise(); }

void PatchCover::EnemyDied() {
    // The count comes from the scene and is not refilled on enabling, so it must match the number
    // of deaths that will be reported.
    if (--enemies != 0) return;
    callLater("OnPatchDieEvents", patchDieEventWait);
    // The slow motion begins at once, while the cleared event waits `patchDieEventWait` in game
    // time and is therefore stretched by it.
    if (isFinalPatch) startRoutine("PlaySlowMo");
}

void PatchCover::OnPatchDieEvents() {
    engine::logError("Patch Died");
    onPatchDie.raise();
}

// A pause (time scale 0) opened during the ending stays a pause: every write waits for it to end.
engine::Routine PatchCover::PlaySlowMo() {
    engine::logError("activating Slow mo");
    while (engine::timeScale() == 0.0f) co_await engine::nextFrame();
    engine::setTimeScale(0.1f);
    // The physics step shrinks with the time scale, here to 0.1 * 0.02 = 0.002 s, so physics keeps
    // about 50 steps per real second and motion stays smooth.
    engine::setFixedStep(engine::timeScale() * kFixedStep);
    // Real time is needed here: at a scale of 0.1, three game seconds would last thirty.
    co_await engine::waitRealSeconds(3.0f);
    while (engine::timeScale() <= 1.0f) {
        while (engine::timeScale() == 0.0f) co_await engine::nextFrame();
        // The unscaled frame time makes the climb from 0.1 to past 1 last about 0.9 real seconds;
        // scaled time would slow its own recovery. After a pause it goes on from whatever scale
        // the resume has set.
        engine::setTimeScale(engine::timeScale() + engine::unscaledFrameTime());
        engine::setFixedStep(engine::timeScale() * kFixedStep);
        co_await engine::nextFrame();
    }
    while (engine::timeScale() == 0.0f) co_await engine::nextFrame();
    onGameEnd.raise();
    // The climb stops just above 1, for example at 1.01, so normal speed and step are written
    // exactly at the end.
    engine::setTimeScale(1.0f);
    engine::setFixedStep(kFixedStep);
}
