#pragma once
// A trigger volume at one end of a ladder. At the foot (`Starter`), a character whose body collider
// stands inside starts climbing when "Interact" is pressed; at the top, a climbing character that
// enters gets off.
#include <vector>

#include "engine/core/component.h"

class Hitmark;

class LaddeTriggers : public engine::Behaviour {
    ENGINE_COMPONENT(LaddeTriggers, engine::Behaviour)

public:
    bool Starter = false;                      // true at the foot, false at the top exit
    engine::Ref<engine::Transform> LadderPos;  // the ladder's climbing line

protected:
    void onWake() override;
    void onDisable() override;
    void onFrame() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

private:
    // The body colliders (those with a Hitmark) inside the foot trigger; the press is read once
    // per frame, not per physics step.
    std::vector<engine::Ref<engine::Collider>> inside_;
};
