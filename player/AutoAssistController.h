#pragma once
// The aim-assist switches. So far the scene's controller, the player's first-person view
// preference and the automatic aim view switch; the stored settings come with the full assist.
#include "engine/core/component.h"

class AutoAssistController : public engine::Behaviour {
    ENGINE_COMPONENT(AutoAssistController, engine::Behaviour)

public:
    // The scene's controller (set on wake; a later copy replaces it).
    static engine::Ref<AutoAssistController> instance;
    // The camera may switch to the first-person aim view by itself (off until the settings are read).
    static inline bool canAutoZoom = false;

    bool IsFpsMode = false;  // the player prefers the first-person view

protected:
    void onWake() override;
};
