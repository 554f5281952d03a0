#include "services/util/GeneralScript.h"

#include "engine/core/methods.h"
#include "engine/core/routine.h"

ENGINE_METHODS(GeneralScript, OnEnableEvent, OnDisableEvent, LoopedSequence)
ENGINE_FIELDS(GeneralScript, onEnableWait, IsRealtimeWait, RealTimeonEnableWait, onEnableEvents, onDisableWait,
              onDisableEvents, executeLoopedSequence, sequenceWait, sequenceCycle, sequenceStartDelay, sequenceEvents)

namespace {
bool hasHandlers(const engine::EventList<>& list) { return list.persistentCount() + list.listenerCount() > 0; }
}  // namespace

// Each enabling schedules its own raise; nothing is cancelled, so a quick enable, disable, enable
// raises the enable events twice.
void GeneralScript::onEnable() {
    if (IsRealtimeWait)
        startRoutine(EnableAfterRealTime());
    else
        callLater("OnEnableEvent", onEnableWait);
}

// The disable events come even when the object stays inactive: delayed calls fire on inactive
// objects.
void GeneralScript::onDisable() { callLater("OnDisableEvent", onDisableWait); }

engine::Routine GeneralScript::EnableAfterRealTime() {
    co_await engine::waitRealSeconds(RealTimeonEnableWait);
    OnEnableEvent();
}

void GeneralScript::OnEnableEvent() {
    onEnableEvents.raise();
    if (executeLoopedSequence && hasHandlers(sequenceEvents)) startRoutine("LoopedSequence");
}

void GeneralScript::OnDisableEvent() { onDisableEvents.raise(); }

// Waits of 0 s still yield a frame, so bursts without pauses raise at most once per frame.
engine::Routine GeneralScript::LoopedSequence() {
    co_await engine::nextFrame();
    while (true) {
        if (!isActiveAndEnabled()) co_return;
        for (int counter = 0; counter <= sequenceCycle; ++counter) {
            sequenceEvents.raise();
            co_await engine::waitSeconds(sequenceWait);
        }
        co_await engine::waitSeconds(static_cast<float>(sequenceStartDelay));
    }
}
