/*
 * Checks the view and speed on enabling, then starts a routine that moves the view a little each
 * frame, out and back. Each step is scaled by frame time, so the pace doesn't depend on frame
 * rate.
 */
#include "frontend/menu/AutoScroll.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/widgets.h"

ENGINE_FIELDS(AutoScroll, scrollRect, scrollSpeed, waitTime)

void AutoScroll::onEnable() {
    if (!scrollRect) return;
    if (scrollSpeed <= 0.0f) {
        // The hint would never arrive at the end.
        engine::logError(object().path() + ": AutoScroll.scrollSpeed is " + engine::toText(scrollSpeed) +
                         "; no scroll hint");
        return;
    }
    startRoutine(ScrollHint());
}

// Changes only the horizontal part and does nothing once the view is gone.
void AutoScroll::SetPosition(float x) {
    if (engine::ScrollView* view = scrollRect.get()) {
        const engine::Vector2 now = view->normalizedPosition();
        view->setNormalizedPosition({x, now.y});
    }
}

engine::Routine AutoScroll::ScrollHint() {
    SetPosition(0.0f);
    co_await engine::waitSeconds(0.5f);
    float x = 0.0f;
    while (x < 1.0f) {
        // Clamping lands exactly on 1 and ends the loop. At speed 0.5, a 0.1 s frame moves 0.05
        // here and 0.1 on the way back.
        x = std::min(1.0f, x + engine::frameTime() * scrollSpeed);
        SetPosition(x);
        co_await engine::nextFrame();
    }
    co_await engine::waitSeconds(waitTime);
    while (x > 0.0f) {
        x = std::max(0.0f, x - engine::frameTime() * scrollSpeed * 2.0f);
        SetPosition(x);
        co_await engine::nextFrame();
    }
}
