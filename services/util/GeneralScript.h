#pragma once
#include "services/util/DelayedEnableEvents.h"

namespace engine {
class Routine;
}

// The scene event sequencer: the delayed enable and disable events of DelayedEnableEvents, and a
// third list it can repeat in timed bursts while it stays enabled. Other code also listens to or
// raises onDisableEvents as a completion signal (the once-only match intro loads the level when
// its intro object is disabled).
class GeneralScript : public DelayedEnableEvents {
    ENGINE_COMPONENT(GeneralScript, DelayedEnableEvents)

public:
    bool executeLoopedSequence = false;  // run the bursts after the enable events
    float sequenceWait = 0.2f;           // scaled seconds between two raises of a burst
    int sequenceCycle = 1;               // a burst raises sequenceEvents sequenceCycle + 1 times
    int sequenceStartDelay = 3;          // scaled seconds of pause after each burst
    engine::EventList<> sequenceEvents;

    void OnEnableEvent() override;
    engine::Routine LoopedSequence();
};
