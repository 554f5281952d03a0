#pragma once
// The start-up scene's loader: it switches the game log off for the rest of the process (only a
// `Starter` with `enableLogs` switches it on again), and after `LoadingWait` scaled seconds
// `SceneName` replaces the start-up scene.
#include <string>

#include "engine/core/component.h"

// Loads `scene` as the only scene for `caller`; an unknown name is an error line naming the caller
// and loads nothing (false).
bool LoadSceneAlone(const char* caller, const std::string& scene);

class StartUpLoader : public engine::Behaviour {
    ENGINE_COMPONENT(StartUpLoader, engine::Behaviour)

public:
    std::string SceneName = "MainMenue";
    float LoadingWait = 10.0f;   // scaled seconds

    // Loads `SceneName` as the only scene (called by name after the wait).
    void DelayedLoadScene();

protected:
    void onStart() override;
};
