#pragma once
// The splash scene's loader: the screen never sleeps, and after `MainMenueLoadWait` scaled
// seconds the main menu replaces the splash.
#include "engine/core/component.h"

class SplashScreen : public engine::Behaviour {
    ENGINE_COMPONENT(SplashScreen, engine::Behaviour)

public:
    float MainMenueLoadWait = 1.0f;   // scaled seconds

    // Loads "MainMenue" as the only scene (called by name after the wait).
    void LoadMainMenue();

protected:
    void onStart() override;
};
