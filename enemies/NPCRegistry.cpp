#include "enemies/NPCRegistry.h"

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "enemies/AIMotorController.h"

ENGINE_FIELDS(NPCRegistry, Npcs)

void NPCRegistry::MoveFolowingNpcs(engine::Vector3 position) {
    bool spoken = false;
    for (const auto& entry : Npcs) {
        AIMotorController* npc = entry.get();
        if (!npc || npc->leadPlayer || npc->factionNum != 1 || !(npc->followPlayer || npc->orderedMove)) continue;
        npc->GoToPosition(position, true);
        npc->followPlayer = false;
        if (spoken || !(npc->moveToFx1 || npc->moveToFx2)) continue;
        const engine::AudioClip& line = engine::Random::value() > 0.5f ? npc->moveToFx1 : npc->moveToFx2;
        if (npc->vocalFx && line) {
            npc->vocalFx->clip = line;
            npc->vocalFx->setPitch(engine::Random::range(0.94f, 1.0f));
            npc->vocalFx->spatialBlend = 0.0f;
            npc->vocalFx->play();
        }
        spoken = true;
    }
}
