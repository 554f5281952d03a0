#pragma once
// A trigger volume of a scripted cover moment: the first time the player enters it, it raises its
// designer-bound events (typically the cover system's scripted cover). Later entries are ignored.
#include "engine/core/component.h"
#include "engine/core/events.h"

namespace engine {
class Collider;
}

class AutoCoverDetector : public engine::Behaviour {
    ENGINE_COMPONENT(AutoCoverDetector, engine::Behaviour)

public:
    bool collided = false;                  // the player has been detected
    engine::EventList<> onPlayerDetection;  // raised once, at the first player entry

protected:
    void onTriggerEnter(engine::Collider& other) override;
};
