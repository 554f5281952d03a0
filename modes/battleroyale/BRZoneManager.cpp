/*
 * Runs the safe zone as a state machine. StartZoneSystem sets the first circle and calls
 * AdvanceToNextPhase, which draws the next circle and starts the wait; onFrame counts that down,
 * calls StartShrinking, moves the circle and then advances again until the phase index passes the
 * end of the list. The wait and the shrink share `timer`, which is reloaded on entering either.
 * Damage and HUD status are handled before the state step, so they judge the circle as the
 * previous frame left it.
 */
#include "modes/battleroyale/BRZoneManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "modes/battleroyale/BRZoneHUDUI.h"
#include "modes/battleroyale/BRZoneMinimapUI.h"
#include "modes/battleroyale/BRZoneVisual.h"
#include "player/FPSPlayer.h"

ENGINE_METHODS(BRZoneManager, StartZoneSystem, AdvanceToNextPhase, StartShrinking, EnterSuddenDeath)
ENGINE_FIELDS(BRZoneManager, playerTransform, zoneVisual, zoneHUD, zoneMinimapUI, skipToPhase, autoStart, startDelay,
              currentPhaseIndex, currentCenter, currentRadius, nextCenter, nextRadius, timer, audioSource)

namespace {

// Height is ignored: (3, 50, 4) is 5 from the origin, so a player on a roof counts like one on the
// ground below.
float horizontalDistance(engine::Vector3 a, engine::Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The number the HUD shows for sudden death.
constexpr int suddenDeathPhaseNumber = 99;
// The shown timer turns to the warning colour from this many seconds on.
constexpr float warningSeconds = 10.0f;
// The next centre takes the height of the ground under it, found by a ray from this height down.
constexpr float groundProbeHeight = 1000.0f, groundProbeLength = 2000.0f;

}  // namespace

void BRZoneManager::onWake() { audioSource = object().add<engine::AudioSource>(); }

void BRZoneManager::onStart() {
    if (audioSource) audioSource->playOnEnable = false;
    // The method is named by a string, so renaming StartZoneSystem means changing it here too.
    if (autoStart) callLater("StartZoneSystem", startDelay);
}

// ---------------------------------------------------------------- circles

bool BRZoneManager::IsInsideZone(engine::Vector3 position) const {
    return horizontalDistance(position, currentCenter) <= currentRadius;
}

bool BRZoneManager::IsInsideWhiteZone(engine::Vector3 position) const {
    return horizontalDistance(position, nextCenter) <= nextRadius;
}

float BRZoneManager::GetDistanceFromZoneEdge(engine::Vector3 position) const {
    return horizontalDistance(position, currentCenter) - currentRadius;
}

float BRZoneManager::GetDistanceFromWhiteZoneEdge(engine::Vector3 position) const {
    return horizontalDistance(position, nextCenter) - nextRadius;
}

// ---------------------------------------------------------------- phases

void BRZoneManager::StartZoneSystem() {
    // Both checks come before the first write, so a refused start leaves the state and circles as
    // they were.
    const BRZonePhaseData* data = zonePhaseData.get();
    if (!data || data->phases.empty()) {
        engine::logError("BRZoneManager: Phase Data is missing!");
        return;
    }
    if (skipToPhase < 0 || skipToPhase >= static_cast<int>(data->phases.size())) {
        // A start past the list would tick with a phase that was never set.
        engine::logError(object().path() + ": skipToPhase " + std::to_string(skipToPhase) + " is not one of the " +
                         std::to_string(data->phases.size()) + " phases (the zone does not start)");
        return;
    }
    currentPhaseIndex = skipToPhase;
    currentCenter = data->initialZoneCenter;
    // A skipped start still begins with the initial circle: with radius 500 and skipToPhase 2, the
    // third phase's multiplier is applied to 500.
    currentRadius = data->initialZoneRadius;
    if (zoneVisual) {
        zoneVisual->UpdateBlueZone(currentCenter, currentRadius);
        zoneVisual->ShowWhiteZone(false);
    }
    if (zoneHUD && zoneHUD->timerPanel) zoneHUD->timerPanel->setActive(true);
    // Lasts only until the call below, which sets ShowingNextZone.
    currentState = ZoneState::WaitingToShow;
    AdvanceToNextPhase();
}

void BRZoneManager::AdvanceToNextPhase() {
    const BRZonePhaseData* data = zonePhaseData.get();
    if (!data) return;
    // Reached when the index equals the number of phases. currentPhaseConfig keeps the last phase,
    // whose damage sudden death goes on using.
    if (currentPhaseIndex >= static_cast<int>(data->phases.size())) {
        if (data->enableSuddenDeath) EnterSuddenDeath();
        else currentState = ZoneState::Finished;
        return;
    }
    currentPhaseConfig = data->phases[static_cast<size_t>(currentPhaseIndex)];
    // Must come before the centre is drawn, because GenerateNextZoneCenter reads nextRadius.
    nextRadius = currentRadius * currentPhaseConfig.radiusMultiplier;
    nextCenter = GenerateNextZoneCenter(currentPhaseConfig.maxCenterShift);
    if (zoneVisual) {
        zoneVisual->UpdateWhiteZone(nextCenter, nextRadius);
        zoneVisual->ShowWhiteZone(true);
    }
    RedrawMinimap();
    if (zoneHUD) {
        zoneHUD->UpdatePhaseInfo(currentPhaseIndex + 1);
        PlayOnce(currentPhaseConfig.announcerClip);
    }
    timer = currentPhaseConfig.waitDuration;
    currentState = ZoneState::ShowingNextZone;
}

engine::Vector3 BRZoneManager::GenerateNextZoneCenter(float maxShift) const {
    // The room between the two circles limits the shift. From radius 100 to 40 there are 60 m;
    // maxShift 0.7 allows 42 m, and up to 1 the new circle still fits inside the old one.
    const float shift = (currentRadius - nextRadius) * maxShift;
    const engine::Vector2 u = engine::Random::insideUnitCircle();
    engine::Vector3 centre{currentCenter.x + u.x * shift, currentCenter.y, currentCenter.z + u.y * shift};
    engine::Hit ground;
    engine::QueryOptions everything;
    everything.mask = engine::LayerMask::all();
    // The ray covers heights from 1000 down to -1000. Without a hit the centre keeps the current
    // centre's height.
    if (engine::Physics::castRay({centre.x, groundProbeHeight, centre.z}, {0, -1, 0}, ground, groundProbeLength,
                                 everything))
        centre.y = ground.point.y;
    return centre;
}

// Stores the starting circle, because onFrame overwrites currentCenter and currentRadius while it
// interpolates; a fixed start keeps the motion linear.
void BRZoneManager::StartShrinking() {
    currentState = ZoneState::Shrinking;
    startShrinkCenter = currentCenter;
    startShrinkRadius = currentRadius;
    timer = currentPhaseConfig.shrinkDuration;
    PlayOnce(zoneWarningClip);
    if (zoneHUD) zoneHUD->ShowWarning(currentPhaseConfig.warningMessage);
}

// The current circle stays as it is, while the next one becomes a point at its centre. The HUD
// distance is then the distance to that centre.
void BRZoneManager::EnterSuddenDeath() {
    currentState = ZoneState::SuddenDeath;
    nextCenter = currentCenter;
    nextRadius = 0.0f;
    if (zoneVisual) zoneVisual->ShowWhiteZone(false);
    if (zoneHUD) {
        zoneHUD->UpdatePhaseInfo(suddenDeathPhaseNumber);
        zoneHUD->ShowWarning("SUDDEN DEATH!");
    }
}

// ---------------------------------------------------------------- every frame

void BRZoneManager::onFrame() {
    if (currentState == ZoneState::Idle || currentState == ZoneState::Finished) return;
    HandleDamageTick();
    const float dt = engine::frameTime();
    switch (currentState) {
        case ZoneState::ShowingNextZone:
            timer -= dt;
            if (zoneHUD) zoneHUD->UpdateTimer(timer, timer <= warningSeconds);
            if (timer <= 0.0f) StartShrinking();
            break;
        case ZoneState::Shrinking: {
            timer -= dt;
            const float duration = currentPhaseConfig.shrinkDuration;
            // With a duration of 60 and 45 s left, t is 0.25. The clamp absorbs a last frame that
            // takes the timer below 0, and a zero duration jumps to the end instead of dividing by
            // zero.
            const float t = duration > 0.0f ? std::clamp(1.0f - timer / duration, 0.0f, 1.0f) : 1.0f;
            currentCenter = engine::Vector3::lerp(startShrinkCenter, nextCenter, t);
            currentRadius = startShrinkRadius + (nextRadius - startShrinkRadius) * t;
            if (zoneVisual) zoneVisual->UpdateBlueZone(currentCenter, currentRadius);
            RedrawMinimap();
            if (zoneHUD) zoneHUD->UpdateTimer(timer, true);
            if (timer <= 0.0f) {
                // Takes the exact target, so that rounding in the interpolation does not carry
                // into the next phase's radius.
                currentCenter = nextCenter;
                currentRadius = nextRadius;
                if (zoneVisual) zoneVisual->ShowWhiteZone(false);
                // AdvanceToNextPhase picks the phase by this index, so it must be raised first.
                ++currentPhaseIndex;
                AdvanceToNextPhase();
            }
            break;
        }
        default:
            break;
    }
}

// The first tick falls on the first running frame, as nextDamageTickTime starts at 0. Later ticks
// are counted from the frame that ticked, so a long frame causes one tick and no catching up. The
// clock also runs while the player is inside.
void BRZoneManager::HandleDamageTick() {
    const float now = engine::time();
    if (now >= nextDamageTickTime) {
        float interval = 1.0f;
        const BRZonePhaseData* data = zonePhaseData.get();
        if (currentState == ZoneState::SuddenDeath && data) interval = data->suddenDeathTickInterval;
        else if (data && currentPhaseIndex < static_cast<int>(data->phases.size()))
            interval = data->phases[static_cast<size_t>(currentPhaseIndex)].tickInterval;
        nextDamageTickTime = now + interval;
        FPSPlayer* player = FPSPlayer::instance.get();
        if (playerTransform && !IsInsideZone(playerTransform->position()) && player && player->hitPoints > 0.0f)
            player->ApplyDamage(currentPhaseConfig.damagePerTick, {}, false);
    }
    UpdateHudStatus();
}

// The vignette follows the blue circle and the distance the white one. At 70 m from a shared
// centre, with radii 100 and 50, the player sees "20m" but no vignette.
void BRZoneManager::UpdateHudStatus() {
    if (!playerTransform || !zoneHUD) return;
    const engine::Vector3 p = playerTransform->position();
    zoneHUD->SetVignetteActive(!IsInsideZone(p));
    zoneHUD->UpdateDistanceInfo(GetDistanceFromWhiteZoneEdge(p), !IsInsideWhiteZone(p));
}

void BRZoneManager::RedrawMinimap() const {
    if (zoneMinimapUI) zoneMinimapUI->UpdateZoneCircles(currentCenter, currentRadius, nextCenter, nextRadius);
}

void BRZoneManager::PlayOnce(const engine::AudioClip& clip) const {
    if (clip && audioSource) audioSource->playOnce(clip);
}
