/*
 * Steps the alpha of one image by frame time, upwards from 0 or downwards from 1, until the value
 * has passed the end. Both routines ignore the alpha the image starts with and keep the colour
 * read at the start, so a colour set elsewhere during a fade is overwritten at the next step.
 */
#include "services/util/GeneralActions.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"

ENGINE_METHODS(GeneralActions, FadeIn, FadeOut)
ENGINE_FIELDS(GeneralActions, fadeImage)

namespace {
void setAlpha(engine::Image& image, engine::Color colour, float alpha) {
    colour.a = alpha;
    image.color = colour;
}
}  // namespace

// A speed of 0 or less would never arrive: the fade jumps to its end instead.
engine::Routine GeneralActions::FadeIn(float time) {
    if (!fadeImage) {
        engine::logError("GeneralActions.FadeIn: fadeImage is not set");
        co_return;
    }
    const engine::Color colour = fadeImage->color;
    // The negated test sends NaN here too; `time <= 0.0f` would let it through into the alpha.
    if (!(time > 0.0f)) {
        setAlpha(*fadeImage, colour, 1.0f);
        co_return;
    }
    float alpha = 0.0f;
    // The test comes before the step, so the last write passes 1: with steps of 0.4 the image gets
    // 0.4, 0.8 and 1.2.
    while (alpha <= 1.0f) {
        alpha += engine::frameTime() * time;
        if (engine::Image* image = fadeImage.get()) setAlpha(*image, colour, alpha);
        co_await engine::nextFrame();
    }
}

engine::Routine GeneralActions::FadeOut(float time) {
    engine::logError("Fade Out Call");
    if (!fadeImage) {
        engine::logError("GeneralActions.FadeOut: fadeImage is not set");
        co_return;
    }
    const engine::Color colour = fadeImage->color;
    if (!(time > 0.0f)) {
        setAlpha(*fadeImage, colour, 0.0f);
        co_return;
    }
    float alpha = 1.0f;
    while (alpha >= 0.0f) {
        alpha -= engine::frameTime() * time;
        // Looked up again after each wait, since the image can be destroyed meanwhile; the fade
        // then counts on without writing.
        if (engine::Image* image = fadeImage.get()) setAlpha(*image, colour, alpha);
        co_await engine::nextFrame();
    }
}
