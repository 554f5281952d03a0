#include "player/LevelLoadFade.h"

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"

void LevelLoadFade::FadeIn(engine::Color color, float seconds) {
    stopAllRoutines();
    engine::Color clear = color;
    clear.a = 0.0f;
    startRoutine(Fade(color, clear, seconds, false));
}

void LevelLoadFade::FadeAndLoadLevel(engine::Color color, float seconds) {
    stopAllRoutines();
    engine::Color clear = color;
    clear.a = 0.0f;
    startRoutine(Fade(clear, color, seconds, true));
}

engine::Routine LevelLoadFade::Fade(engine::Color from, engine::Color to, float seconds, bool reload) {
    // A length of 0 or less reaches the end state at once.
    for (float t = 0.0f; seconds > 0.0f && t < seconds; t += engine::unscaledFrameTime()) {
        if (engine::Image* image = find<engine::Image>()) {
            const float k = t / seconds;
            image->color = {from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k, from.b + (to.b - from.b) * k,
                            from.a + (to.a - from.a) * k};
        }
        co_await engine::nextFrame();
    }
    if (engine::Image* image = find<engine::Image>()) image->color = to;
    if (reload) {
        if (engine::Scene* scene = engine::Scenes::active()) engine::Scenes::load(scene->name());
    }
}
