#pragma once
// The scene's list of computer-controlled characters, on the object "NPC Manager": every live
// character and the two side lists, the query by which a character picks whom to fight, and the
// player's order to the following companions. The lists own nothing; destroyed entries count as
// absent.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/math/vector3.h"

class AIMotorController;
class FPSRigidBodyWalker;
namespace engine {
class SceneObject;
}

class NPCRegistry : public engine::Behaviour {
    ENGINE_COMPONENT(NPCRegistry, engine::Behaviour)

public:
    static inline engine::Instance<NPCRegistry> instance;  // the latest registry that woke

    // Chooses the target of `npc` standing at `position`, searching within `range` for enemies
    // of `side`, and writes it into `npc`; with nothing in range its target stays. `npcObject` is
    // not used.
    void FindClosestTarget(engine::SceneObject* npcObject, AIMotorController& npc, engine::Vector3 position,
                           float range, int side);
    // Every entry of `npc` leaves `Npcs`, and it leaves `enemyNPCs`; `companionNPCs` stays.
    void UnregisterNPC(AIMotorController& npc);
    // Switches off every listed character (the lists stay as they are), at the end of a match.
    void DisabelAll();
    // Sends every following companion of the player's side to `position`, running; only the first
    // of them with a move-to line says it.
    void MoveFolowingNpcs(engine::Vector3 position);

    std::vector<engine::Ref<AIMotorController>> Npcs;           // active for a moment at least
    std::vector<engine::Ref<AIMotorController>> enemyNPCs;      // not on the player's side when they registered
    std::vector<engine::Ref<AIMotorController>> companionNPCs;  // on the player's side when they registered

    // The player, found at start through the main camera.
    engine::Ref<engine::SceneObject> playerObj;
    engine::Ref<engine::Transform> playerTransform;
    engine::Ref<FPSRigidBodyWalker> FPSWalker;

    // Scratch values of the last query (m).
    float nearestNpcDist = 0.0f;
    float NpcDist = 0.0f;
    float playerDist = 0.0f;
    float playerDistMod = 0.0f;

protected:
    void onStart() override;

private:
    void TargetPlayer(AIMotorController& npc) const;
};
