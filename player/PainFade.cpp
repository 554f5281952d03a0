/*
 * Sets the Image on this object to a colour and lowers its alpha each frame in a routine. FadeIn
 * stops the previous routine through its handle first, so two flashes never write the same image.
 */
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
    const float strength = std::clamp(color.a, 0.0f, 1.0f);
    if (engine::Image* image = find<engine::Image>()) image->color = {color.r, color.g, color.b, 0.0f};
    // Full strength in the first frame, gone after seconds / 1.15; a length of 0 shows nothing.
    for (float t = 0.0f; t < 3.0f * seconds;) {
        // With seconds 0.75 the alpha is 0 once t reaches 0.75, while the loop runs on until 2.25.
        t += engine::frameTime() * 1.15f;
        if (engine::Image* image = find<engine::Image>())
            image->color.a = seconds > 0.0f ? std::clamp(1.0f - t / seconds, 0.0f, 1.0f) * strength : 0.0f;
        co_await engine::nextFrame();
    }
}
