#pragma once
// The scene's list of computer-controlled characters, on the object "NPC Manager", and the
// player's order to the following companions.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/math/vector3.h"

class AIMotorController;

class NPCRegistry : public engine::Behaviour {
    ENGINE_COMPONENT(NPCRegistry, engine::Behaviour)

public:
    static inline engine::Instance<NPCRegistry> instance;  // the latest registry that woke

    // Sends every following companion of the player's side to `position`, running; only the first
    // of them with a move-to line says it.
    void MoveFolowingNpcs(engine::Vector3 position);

    // Every character that has been active a moment; destroyed entries count as absent.
    std::vector<engine::Ref<AIMotorController>> Npcs;
};
