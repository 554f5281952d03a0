#pragma once
// A start-up helper bound to buttons and scene events: it sets the game log to `enableLogs` when
// its scene starts, loads `sceneName` behind the loading-screen kit on its own object, asks the
// ads facade for the small banner, the app-open ad and the medium rectangle, and hides both
// banners when it is disabled. Without the facade each ad step is skipped with an error line.
#include <string>

#include "engine/core/component.h"

class Starter : public engine::Behaviour {
    ENGINE_COMPONENT(Starter, engine::Behaviour)

public:
    std::string sceneName = "SampleScene";
    bool enableLogs = false;

    // Through the loading-screen kit of this object; without one (an error line) the scene loads
    // alone. An unknown name is an error line and loads nothing.
    void LoadScene();
    void ShowSmallBanner();
    void ShowAppOpenAdd();
    void ShowMrecAd();

protected:
    void onStart() override;
    void onDisable() override;
};
