#pragma once
// The player's aim-assist settings: the scene's one controller, the first-person view preference
// and the automatic aim view switch.
#include "engine/core/component.h"
#include "engine/core/instance.h"

class AutoAssistController : public engine::Behaviour {
    ENGINE_COMPONENT(AutoAssistController, engine::Behaviour)

public:
    // The controller of the scene: taken when one wakes, so a later copy replaces an earlier one.
    static inline engine::Instance<AutoAssistController> instance;
    // The camera may switch to the first-person aim view by itself (off until the settings are read).
    static inline bool canAutoZoom = false;
    // The weapon fires by itself at an enemy under the crosshair; the view aims by itself.
    static inline bool canAutoShoot = true;
    static inline bool canAutoAim = false;

    bool IsFpsMode = false;  // the player prefers the first-person view (not stored)
};
