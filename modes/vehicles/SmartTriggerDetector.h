#pragma once
// A latching trigger volume: raises one enter event when a collider of the given tag and layers
// comes in, and one exit event when such a collider leaves, however many of them overlap.
#include <string>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/tags.h"

class SmartTriggerDetector : public engine::Behaviour {
    ENGINE_COMPONENT(SmartTriggerDetector, engine::Behaviour)

public:
    std::string objectTag;
    engine::LayerMask objectLayer = engine::LayerMask::all();
    engine::EventList<> onTriggerEnterEvent, onTriggerExitEvent;
    bool hasTriggered = false;

protected:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

private:
    bool Matches(const engine::Collider& other) const;
};
