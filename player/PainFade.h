#pragma once
// The red flash over the view when the player is hurt: shows a colour and fades it out.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"

class PainFade : public engine::Behaviour {
    ENGINE_COMPONENT(PainFade, engine::Behaviour)

public:
    // Shows `color` at once and fades its alpha to 0 over `seconds`; a new flash replaces the last.
    void FadeIn(engine::Color color, float seconds);

private:
    engine::Routine Fade(engine::Color color, float seconds);
    engine::RoutineHandle fading;
};
