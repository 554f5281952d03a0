#include "modes/botmatch/MultiplayerMap.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "modes/botmatch/MultiplayerPool.h"

ENGINE_METHODS(MultiplayerMap, ActivatePool)
ENGINE_FIELDS(MultiplayerMap, mapName, NpcPool, companionPool, npcIdentifiers, companionIdentifiers)

void MultiplayerMap::ActivatePool() {
    if (NpcPool) NpcPool->object().setActive(true);
    if (companionPool) companionPool->object().setActive(true);
}
