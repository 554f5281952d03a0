#pragma once
// The cover-mode part of the HUD, beside the HUD hub on the cover, mounted-gun and launcher
// levels. It owns the reload button, which the mounted-gun setup hides.
#include "engine/core/component.h"
#include "engine/core/instance.h"

class CoverModeGamePlayUI : public engine::Behaviour {
    ENGINE_COMPONENT(CoverModeGamePlayUI, engine::Behaviour)

public:
    // The component of the running scene (the last one woken).
    static inline engine::Instance<CoverModeGamePlayUI> instance;

    // The reload button is shown with true and hidden with false.
    void DisableReloadButton(bool status);

    engine::Ref<engine::SceneObject> reloadButton;
};
