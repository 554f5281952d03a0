/*
 * Kills a bot that has spent too long outside the current zone, with a timer that advances only on
 * the bot's own check frames. onStart finds the health component and draws the frame offset;
 * onFrame then tests, counts and finally deals the blow. An idle or finished zone leaves the timer
 * as it stands, neither counting nor resetting.
 */
#include "modes/battleroyale/BRZoneNPCDamage.h"

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "enemies/AIDamageComponent.h"
#include "modes/battleroyale/BRZoneManager.h"

ENGINE_FIELDS(BRZoneNPCDamage, damageComponent, timeOutsideZone, frameOffset)

void BRZoneNPCDamage::onEnable() { timeOutsideZone = 0.0f; }

void BRZoneNPCDamage::onStart() {
    if (!damageComponent) damageComponent = find<AIDamageComponent>();
    frameOffset = engine::Random::range(0, CHECK_FRAME_INTERVAL);
    // The manager is looked for only here, so one that appears later does not switch the component
    // back on.
    if (!BRZoneManager::Instance) setEnabled(false);
}

void BRZoneNPCDamage::onFrame() {
    if ((engine::frameCount() + static_cast<std::uint64_t>(frameOffset)) % CHECK_FRAME_INTERVAL != 0) return;
    const BRZoneManager* zone = BRZoneManager::Instance.get();
    AIDamageComponent* health = damageComponent.get();
    if (!zone || !health || health->hitPoints <= 0) return;
    if (zone->currentState == ZoneState::Idle || zone->currentState == ZoneState::Finished) return;
    const engine::Vector3 at = transform().position();
    if (zone->IsInsideZone(at)) {
        timeOutsideZone = 0.0f;
        return;
    }
    // One test every third frame stands for three frames.
    timeOutsideZone += engine::frameTime() * static_cast<float>(CHECK_FRAME_INTERVAL);
    if (timeOutsideZone < MAX_TIME_OUTSIDE) return;
    // The damage equals the remaining hit points.
    health->ApplyDamage(static_cast<float>(health->hitPoints), {}, at, {}, false, false, {}, 0.0f, HitBodyType::Body,
                        false, 0);
    setEnabled(false);
}
