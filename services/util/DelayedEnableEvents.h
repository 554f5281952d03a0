#pragma once
#include "engine/core/component.h"
#include "engine/core/events.h"

namespace engine {
class Routine;
}

// Raises designer-bound events when its object is enabled and disabled, each after its own delay:
// the enable events after `onEnableWait` scaled seconds (or `RealTimeonEnableWait` real seconds
// when `IsRealtimeWait`), the disable events after `onDisableWait` scaled seconds, even when the
// object stays inactive. The scene sequencer and the menu screens share these rules.
class DelayedEnableEvents : public engine::Behaviour {
    ENGINE_COMPONENT(DelayedEnableEvents, engine::Behaviour)

public:
    float onEnableWait = 0.0f;          // scaled seconds before the enable events
    bool IsRealtimeWait = false;        // wait RealTimeonEnableWait real seconds instead
    float RealTimeonEnableWait = 0.0f;
    engine::EventList<> onEnableEvents;
    float onDisableWait = 0.0f;         // scaled seconds before the disable events
    engine::EventList<> onDisableEvents;

    // Called by name after the waits; they raise the lists.
    virtual void OnEnableEvent();
    virtual void OnDisableEvent();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine EnableAfterRealTime();
};
