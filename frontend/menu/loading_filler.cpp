/*
 * Runs the loading bar as a routine that adds up frame time, writes it to the fill and the text,
 * and raises the done events once full. Enabling may start the routine, or an outside caller can
 * start `DoLoad` and wait for it.
 */
#include "frontend/menu/loading_filler.h"

#include <algorithm>
#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"

ENGINE_METHODS(loading_filler, StartLoad, DoLoad, Onloadingend)
ENGINE_FIELDS(loading_filler, ISPreRecLoading, Loadingbg, filler, percentage_val, ProgressSpeed, Percentage,
              onloadinfDoneWait, onLoadingdoneEvents)

void loading_filler::onEnable() {
    // The pick is an optional, so the background stays as it is when no index comes back.
    if (Loadingbg && !sprites.empty())
        if (const auto index = engine::Random::pickIndex(sprites.size())) Loadingbg->sprite = sprites[*index];
    if (!ISPreRecLoading) StartLoad();
}

void loading_filler::StartLoad() { startRoutine(DoLoad()); }

engine::Routine loading_filler::DoLoad() {
    co_await engine::nextFrame();
    if (ProgressSpeed <= 0.0f) {
        // Such a bar would never fill and the screen behind it would never open.
        engine::logError(object().path() + ": loading_filler.ProgressSpeed is " + engine::toText(ProgressSpeed) +
                         "; the bar fills at once");
        Show(1.0f);
        Onloadingend();
        co_return;
    }
    float value = 0.0f;
    while (true) {
        value += engine::frameTime() * ProgressSpeed;
        engine::logInfo([value] { return "currentValue==" + engine::toText(value); });
        Show(value);
        // With steps of 0.4 the value runs 0.4, 0.8, 1.2: one raise at 1.2, and the routine ends a
        // frame later.
        if (value >= 1.0f) Onloadingend();
        co_await engine::nextFrame();
        if (value > 1.0f) co_return;
    }
}

void loading_filler::Show(float value) {
    if (filler) filler->setFillAmount(value);
    // Only the text is clamped: at 1.2, `Percentage` holds 120 while the text reads 100.
    Percentage = value * 100.0f;
    if (percentage_val) percentage_val->text = engine::toText(std::clamp(Percentage, 0.0f, 100.0f), "F0");
}

void loading_filler::Onloadingend() { onLoadingdoneEvents.raise(); }
