/*
 * Runs a cooldown as a frame-driven routine: the start method only launches it, and the routine
 * waits, locks the button, advances the image and finally undoes both.
 */
#include "missions/coverplayer/GrenadeFiller.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/graphics.h"

ENGINE_METHODS(GrenadeFiller, StartFillerSequence)
ENGINE_FIELDS(GrenadeFiller, ThisButton, fillerImage, fillerTime)

void GrenadeFiller::StartFillerSequence() {
    engine::logError("Starting Sequence.......");
    startRoutine(Filling());
}

engine::Routine GrenadeFiller::Filling() {
    co_await engine::waitSeconds(startDelay);
    if (ThisButton) ThisButton->setEnabled(false);
    float fill = 0.0f;
    if (fillerImage) {
        fillerImage->object().setActive(true);
        fillerImage->setFillAmount(fill);
    }
    // The loop ends only once the sum passes 1: with fillerTime 3 and 0.4 s frames, seven steps
    // give 0.93 and the eighth 1.07.
    while (fill <= 1.0f) {
        co_await engine::nextFrame();
        fill += engine::frameTime() / fillerTime;
        if (fillerImage) fillerImage->setFillAmount(fill);
    }
    if (ThisButton) ThisButton->setEnabled(true);
    if (fillerImage) fillerImage->object().setActive(false);
}
