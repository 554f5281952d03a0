#pragma once
// The player's footstep and landing sounds: the landing clip and whether the player stands on
// the terrain.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

class Footsteps : public engine::Behaviour {
    ENGINE_COMPONENT(Footsteps, engine::Behaviour)

public:
    engine::AudioClip dirtLand;  // the landing clip the movement plays
    bool onTerrain = false;      // written by the movement: the ground is the active terrain
};
