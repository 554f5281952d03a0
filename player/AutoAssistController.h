#pragma once
// The player's aim-assist settings: the scene's one controller and the first-person view
// preference.
#include "engine/core/component.h"

class AutoAssistController : public engine::Behaviour {
    ENGINE_COMPONENT(AutoAssistController, engine::Behaviour)

public:
    // The controller of the scene: set when one wakes, so a later copy replaces an earlier one.
    static engine::Ref<AutoAssistController> instance;

    bool IsFpsMode = false;  // the player prefers the first-person view (not stored)

protected:
    void onWake() override;
};
