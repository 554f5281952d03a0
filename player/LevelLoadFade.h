#pragma once
// The full-screen overlay of a level's start and restart: fades in from a colour once the level
// has been up for 0.8 s, or covers the screen with it and then reloads the active scene.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"

class LevelLoadFade : public engine::Behaviour {
    ENGINE_COMPONENT(LevelLoadFade, engine::Behaviour)

public:
    // Puts the overlay (this object) on layer 14 in `color` and starts the fade in or out.
    void FadeAndLoadLevel(engine::Color color, float fadeLength, bool fadeIn);

private:
    engine::Routine FadeIn(float fadeLength);
    engine::Routine FadeOut(float fadeLength);
};
