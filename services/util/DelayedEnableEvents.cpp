#include "services/util/DelayedEnableEvents.h"

#include "engine/core/methods.h"
#include "engine/core/routine.h"

ENGINE_METHODS(DelayedEnableEvents, OnEnableEvent, OnDisableEvent)
ENGINE_FIELDS(DelayedEnableEvents, onEnableWait, IsRealtimeWait, RealTimeonEnableWait, onEnableEvents, onDisableWait,
              onDisableEvents)

// Each enabling schedules its own raise; nothing is cancelled, so a quick enable, disable, enable
// raises the enable events twice.
void DelayedEnableEvents::onEnable() {
    if (IsRealtimeWait)
        startRoutine(EnableAfterRealTime());
    else
        callLater("OnEnableEvent", onEnableWait);
}

// The disable events come even when the object stays inactive: delayed calls fire on inactive
// objects.
void DelayedEnableEvents::onDisable() { callLater("OnDisableEvent", onDisableWait); }

engine::Routine DelayedEnableEvents::EnableAfterRealTime() {
    co_await engine::waitRealSeconds(RealTimeonEnableWait);
    OnEnableEvent();
}

void DelayedEnableEvents::OnEnableEvent() { onEnableEvents.raise(); }

void DelayedEnableEvents::OnDisableEvent() { onDisableEvents.raise(); }
