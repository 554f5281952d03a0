/*
 * Drives the alpha of the Image on the same object from a routine that steps once per frame.
 * FadeAndLoadLevel sets the colour, switches the object on and replaces a running fade; both fades
 * end by switching the object off.
 */
#include "player/LevelLoadFade.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"

namespace {
void setAlpha(engine::Behaviour& c, float a) {
    if (engine::Image* image = c.find<engine::Image>()) image->color.a = std::clamp(a, 0.0f, 1.0f);
}
}  // namespace

void LevelLoadFade::FadeAndLoadLevel(engine::Color color, float fadeLength, bool fadeIn) {
    object().setLayer(14);
    if (engine::Image* image = find<engine::Image>()) image->color = color;
    object().setActive(true);
    // Ends an earlier fade first, so two routines never write the same alpha.
    stopAllRoutines();
    startRoutine(fadeIn ? FadeIn(fadeLength) : FadeOut(fadeLength));
}

engine::Routine LevelLoadFade::FadeIn(float fadeLength) {
    // A length of 0 or less clears at once.
    for (float t = 0.0f; t < fadeLength;) {
        if (engine::timeSinceSceneLoad() > 0.8f) {
            t += engine::frameTime();
            setAlpha(*this, 1.0f - t / fadeLength);
        }
        co_await engine::nextFrame();
    }
    setAlpha(*this, 0.0f);
    object().setActive(false);
}

engine::Routine LevelLoadFade::FadeOut(float fadeLength) {
    // Starts from clear, since FadeAndLoadLevel has just set the colour's own alpha.
    setAlpha(*this, 0.0f);
    for (float t = 0.0f; t < fadeLength;) {
        t += engine::frameTime();
        // With fadeLength 2, t = 0.5 gives 0.25; a last step past 1 is clamped by setAlpha.
        setAlpha(*this, t / fadeLength);
        co_await engine::nextFrame();
    }
    setAlpha(*this, 1.0f);
    if (engine::Scene* scene = engine::Scenes::active()) engine::Scenes::load(scene->name());
    co_await engine::waitSeconds(1.0f);
    object().setActive(false);
}
