#pragma once
#include "engine/core/component.h"
#include "engine/core/events.h"

namespace engine {
class Routine;
}

// Raises designer-bound events when its object is enabled and disabled, each after its own delay,
// and can repeat a third list in timed bursts while it stays enabled. Other code also listens to
// or raises onDisableEvents as a completion signal (the once-only match intro loads the level
// when its intro object is disabled).
class GeneralScript : public engine::Behaviour {
    ENGINE_COMPONENT(GeneralScript, engine::Behaviour)

public:
    float onEnableWait = 0.0f;          // scaled seconds before the enable events
    bool IsRealtimeWait = false;        // wait RealTimeonEnableWait real seconds instead
    float RealTimeonEnableWait = 0.0f;
    engine::EventList<> onEnableEvents;
    float onDisableWait = 0.0f;         // scaled seconds before the disable events
    engine::EventList<> onDisableEvents;

    bool executeLoopedSequence = false;  // run the bursts after the enable events
    float sequenceWait = 0.2f;           // scaled seconds between two raises of a burst
    int sequenceCycle = 1;               // a burst raises sequenceEvents sequenceCycle + 1 times
    int sequenceStartDelay = 3;          // scaled seconds of pause after each burst
    engine::EventList<> sequenceEvents;

    void OnEnableEvent();
    void OnDisableEvent();
    engine::Routine LoopedSequence();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine EnableAfterRealTime();
};
