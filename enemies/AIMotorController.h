#pragma once
// The motor of a first-person enemy: the link its body parts follow to the enemy's health, its
// side, and the companion's follow command and move orders.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector3.h"

class AIDamageComponent;
namespace engine {
class AudioSource;
}

class AIMotorController : public engine::Behaviour {
    ENGINE_COMPONENT(AIMotorController, engine::Behaviour)

public:
    // The player's use action on a companion: follow, or stay where it stands.
    void CommandNPC();
    // An order to walk (or run) to `point`; the behaviour routines pick it up on their next pass.
    void GoToPosition(engine::Vector3 point, bool run);

    engine::Ref<AIDamageComponent> CharacterDamageComponent;
    int factionNum = 1;          // 1: the player's side
    bool followOnUse = false;    // a companion that answers the use action
    bool followPlayer = false;
    bool leadPlayer = false;     // walks ahead of the player: never sent elsewhere
    bool orderedMove = false;
    bool cancelRotate = false;
    bool playerIsBehind = false; // the player stands behind it (a backstab is possible)
    float commandedTime = -10.0f;
    engine::Vector3 startPosition;
    // Voice
    engine::AudioClip moveToFx1, moveToFx2;  // "moving there" lines of a companion
    engine::Ref<engine::AudioSource> vocalFx;
};
