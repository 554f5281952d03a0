#pragma once
// The full-screen overlay of a level's start and restart: fades in from a colour, or fades to a
// colour and then reloads the active scene.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"

class LevelLoadFade : public engine::Behaviour {
    ENGINE_COMPONENT(LevelLoadFade, engine::Behaviour)

public:
    // From `color` (opaque) to clear over `seconds`.
    void FadeIn(engine::Color color, float seconds);
    // From clear to `color` over `seconds` (real time: the game may be paused), then reloads.
    void FadeAndLoadLevel(engine::Color color, float seconds);

private:
    engine::Routine Fade(engine::Color from, engine::Color to, float seconds, bool reload);
};
