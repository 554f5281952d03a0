/*
 * Finds the player once at start, then tells each asking character whom to fight. A query measures
 * the player, scans the shared list for the nearest suitable enemy and decides between the two,
 * writing the result straight into the asking character. Switching off and move orders walk the
 * same lists. A destroyed entry reads as null, so the loops test each entry before using it.
 */
#include "enemies/NPCRegistry.h"

#include <algorithm>
#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerCameraControl.h"

ENGINE_METHODS(NPCRegistry, DisabelAll)
ENGINE_FIELDS(NPCRegistry, Npcs, enemyNPCs, companionNPCs, playerObj, playerTransform, FPSWalker)

void NPCRegistry::onStart() {
    engine::Camera* camera = engine::Camera::main();
    const PlayerCameraControl* control = camera ? camera->object().find<PlayerCameraControl>() : nullptr;
    if (!control || !control->playerObj) return;
    playerObj = control->playerObj;
    FPSWalker = playerObj->find<FPSRigidBodyWalker>();
    if (FPSWalker) playerTransform = FPSWalker->transform();
}

// ---------------------------------------------------------------- target query

void NPCRegistry::FindClosestTarget(engine::SceneObject*, AIMotorController& npc, engine::Vector3 position,
                                    float range, int side) {
    // Starts at the search range and shrinks to the nearest candidate so far, so it bounds both
    // the scan and the player's distance below.
    nearestNpcDist = range;
    // Without a player (none under the camera at start, or destroyed since) he is never chosen.
    const engine::Transform* player = playerTransform.get();
    playerDist = player ? engine::Vector3::distance(position, player->position()) : std::numeric_limits<float>::infinity();
    const FPSRigidBodyWalker* walker = FPSWalker.get();
    // Being heard outranks posture. With a range of 30 and a sneakRangeMod of 0.4 he is noticed
    // within 12 m crouched and within 9 m prone.
    if (npc.heardPlayer)
        playerDistMod = range;
    else if (walker && walker->crouched)
        playerDistMod = npc.sneakRangeMod * range;
    else if (walker && walker->prone)
        playerDistMod = npc.sneakRangeMod * 0.75f * range;
    else
        playerDistMod = range;

    // The nearest live enemy character within both ranges; the earlier of equals.
    AIMotorController* best = nullptr;
    for (const engine::Ref<AIMotorController>& entry : Npcs) {
        AIMotorController* other = entry.get();
        if (!other || other == &npc || !other->myTransform) continue;
        NpcDist = engine::Vector3::distance(position, other->myTransform->position());
        if (!other->object().activeInHierarchy() || NpcDist >= range || NpcDist >= nearestNpcDist ||
            NpcDist > npc.attackRange || other->factionNum == side)
            continue;
        // A dying character (1 hit point) is no longer worth a shot.
        const AIDamageComponent* health = other->CharacterDamageComponent.get();
        if (!health || health->hitPoints < 2) continue;
        best = other;
        nearestNpcDist = NpcDist;
    }

    // A companion is never given the player.
    if (side != 1 && playerDist < playerDistMod && playerDist < nearestNpcDist) {
        // He must be nearer than the best candidate too; with no candidate nearestNpcDist is still
        // the full range.
        TargetPlayer(npc);
    } else if (npc.huntPlayer && player && FPSPlayer::instance && !FPSPlayer::instance->IsDead()) {
        // Reached when the test above fails. No range applies here, and a hunter takes the player
        // even when a candidate was found.
        TargetPlayer(npc);
    } else if (best && nearestNpcDist <= best->attackRange) {
        // The candidate's own attack range must reach as well. If it does not, no farther one is
        // tried and the old target stays.
        npc.TargetAIComponent = *best;
        npc.targetEyeHeight = best->eyeHeight;
        npc.target = best->myTransform;
        const engine::Transform& t = *best->myTransform;
        npc.lastVisibleTargetPosition = t.position() + t.up() * best->eyeHeight;
    }
}

// Clears TargetAIComponent so that no earlier character stays linked, and leaves
// lastVisibleTargetPosition as it was. A capsule of height 2 gives an eye height of 0.5; without a
// capsule the old height stays.
void NPCRegistry::TargetPlayer(AIMotorController& npc) const {
    npc.target = playerTransform;
    if (const FPSRigidBodyWalker* walker = FPSWalker.get())
        if (const engine::CapsuleCollider* capsule = walker->capsule.get()) npc.targetEyeHeight = capsule->height() * 0.25f;
    npc.TargetAIComponent = nullptr;
}

// ---------------------------------------------------------------- lists

void NPCRegistry::UnregisterNPC(AIMotorController& npc) {
    const engine::Ref<AIMotorController> gone(npc);
    std::erase(Npcs, gone);
    std::erase(enemyNPCs, gone);
}

// By index: switching a character off may run code that changes the lists.
void NPCRegistry::DisabelAll() {
    for (size_t i = 0; i < Npcs.size(); ++i)
        if (AIMotorController* npc = Npcs[i].get()) npc->object().setActive(false);
    // A character can be in the side list before it reaches Npcs, so both lists are walked.
    for (size_t i = 0; i < enemyNPCs.size(); ++i)
        if (AIMotorController* npc = enemyNPCs[i].get()) npc->object().setActive(false);
}

void NPCRegistry::MoveFolowingNpcs(engine::Vector3 position) {
    bool spoken = false;
    for (const auto& entry : Npcs) {
        AIMotorController* npc = entry.get();
        if (!npc || npc->leadPlayer || npc->factionNum != 1 || !(npc->followPlayer || npc->orderedMove)) continue;
        npc->GoToPosition(position, true);
        // Ends the following; orderedMove in the test above lets a companion that was already sent
        // be sent again.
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
