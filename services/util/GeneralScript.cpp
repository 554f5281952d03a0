/*
 * Chains a repeating sequence onto the delayed enable events: the override raises the inherited
 * list first, then starts the loop by name if it is asked for and the sequence list has a handler.
 */
#include "services/util/GeneralScript.h"

#include "engine/core/methods.h"
#include "engine/core/routine.h"

ENGINE_METHODS(GeneralScript, LoopedSequence)
ENGINE_FIELDS(GeneralScript, executeLoopedSequence, sequenceWait, sequenceCycle, sequenceStartDelay, sequenceEvents)

namespace {
bool hasHandlers(const engine::EventList<>& list) { return list.persistentCount() + list.listenerCount() > 0; }
}  // namespace

void GeneralScript::OnEnableEvent() {
    DelayedEnableEvents::OnEnableEvent();
    if (executeLoopedSequence && hasHandlers(sequenceEvents)) startRoutine("LoopedSequence");
}

// Waits of 0 s still yield a frame, so bursts without pauses raise at most once per frame.
engine::Routine GeneralScript::LoopedSequence() {
    co_await engine::nextFrame();
    while (true) {
        // Checked only between bursts, so a script disabled during a burst still finishes its
        // raises.
        if (!isActiveAndEnabled()) co_return;
        // A negative `sequenceCycle` gives no raise at all, only the pause.
        for (int counter = 0; counter <= sequenceCycle; ++counter) {
            sequenceEvents.raise();
            co_await engine::waitSeconds(sequenceWait);
        }
        co_await engine::waitSeconds(static_cast<float>(sequenceStartDelay));
    }
}
