#include "player/PainFade.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"

void PainFade::FadeIn(engine::Color color, float seconds) {
    stopRoutine(fading);
    fading = startRoutine(Fade(color, seconds));
}

engine::Routine PainFade::Fade(engine::Color color, float seconds) {
    engine::Image* image = find<engine::Image>();
    if (!image) co_return;
    const float startAlpha = color.a;
    image->color = color;
    // A length of 0 or less shows the end state at once.
    for (float t = 0.0f; seconds > 0.0f && t < seconds; t += engine::frameTime()) {
        image->color.a = startAlpha * (1.0f - t / seconds);
        co_await engine::nextFrame();
        image = find<engine::Image>();
        if (!image) co_return;
    }
    image->color.a = 0.0f;
    object().setActive(false);
}
