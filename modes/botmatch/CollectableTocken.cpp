/*
 * Lets a dropped token be picked up once and credits the pick-up to a team and to a score row.
 * Enabling the token starts its StayTime countdown to removal; until then a touch is tested first
 * as a bot's body part, then as the player. A successful touch switches the token off, tells the
 * director which side scored, reports the collector's name to its pool and spawns the effect.
 */
#include "modes/botmatch/CollectableTocken.h"

#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/MultiplayerPoolManager.h"

ENGINE_METHODS(CollectableTocken, PlayPickEffect)
ENGINE_FIELDS(CollectableTocken, ReleasedFaction, IgnorePlayer, StayTime, PickEffect)

void CollectableTocken::onEnable() { engine::destroy(object(), StayTime); }

void CollectableTocken::onTriggerEnter(engine::Collider& other) {
    // Switching the token off at the first pick-up makes this check drop the touches of the
    // collector's other body parts, so one token counts once.
    if (!object().activeInHierarchy()) return;
    MultiplayerPoolManager* director = MultiplayerPoolManager::instance.get();
    const LocationDamage* part = other.object().find<LocationDamage>();
    AIMotorController* collector = part ? part->AIComponent.get() : nullptr;
    if (collector && collector->factionNum != ReleasedFaction) {
        engine::logError("Tocken collected by : " + other.transform().root().object().name());
        object().setActive(false);
        if (director) {
            // The scoring team is derived from the token, not from the collector: a token of side
            // 1 counts for the enemies, one of side 2 for the companions.
            if (ReleasedFaction == 1)
                director->EnemyCollectedToken(false);
            else
                director->CompanionsCollectedToken(false);
        }
        if (const MultiplayerPoolIdentifier* identifier = collector->object().find<MultiplayerPoolIdentifier>())
            if (MultiplayerPool* pool = identifier->referencePool.get()) pool->CollectedToken(identifier->playerName);
        PlayPickEffect();
    }
    if (other.object().compareTag("Player") && !IgnorePlayer && ReleasedFaction != 1) {
        engine::logError("Tocken collected by : player");
        object().setActive(false);
        if (director) director->CompanionsCollectedToken(false);
        if (const MultiplayerMap* map = MultiplayerMap::instance.get())
            if (MultiplayerPool* pool = map->companionPool.get()) pool->CollectedToken("you");
        PlayPickEffect();
    }
}

void CollectableTocken::PlayPickEffect() {
    if (!PickEffect) return;
    if (engine::Ref<engine::SceneObject> effect =
            engine::create(*PickEffect, transform().position(), engine::Quaternion::identity()))
        effect->setActive(true);
}
