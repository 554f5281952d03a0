/*
 * Gives the bots listed in a map their side's pool when the map wakes, and switches the two pools
 * on later, on request.
 */
#include "modes/botmatch/MultiplayerMap.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"

ENGINE_METHODS(MultiplayerMap, ActivatePool)
ENGINE_FIELDS(MultiplayerMap, mapName, NpcPool, companionPool, npcIdentifiers, companionIdentifiers)

void MultiplayerMap::ActivatePool() {
    if (NpcPool) NpcPool->object().setActive(true);
    if (companionPool) companionPool->object().setActive(true);
}

void MultiplayerMap::onWake() {
    engine::logError("Awake called for : " + object().name());
    // A missing pool skips its whole list, so those bots keep the pool they already had instead of
    // having it overwritten with null; empty entries are passed over.
    if (NpcPool)
        for (const engine::Ref<MultiplayerPoolIdentifier>& bot : npcIdentifiers)
            if (bot) bot->referencePool = NpcPool;
    if (companionPool)
        for (const engine::Ref<MultiplayerPoolIdentifier>& bot : companionIdentifiers)
            if (bot) bot->referencePool = companionPool;
}

void MultiplayerMap::onStart() { engine::logError("start called for : " + object().name()); }
