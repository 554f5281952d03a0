/*
 * Waits on the start-up scene, then swaps in the configured one; `LoadSceneAlone` is a free
 * function because the splash screen and `Starter` share its check.
 */
#include "services/startup/StartUpLoader.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scenes.h"

ENGINE_METHODS(StartUpLoader, DelayedLoadScene)
ENGINE_FIELDS(StartUpLoader, SceneName, LoadingWait)

bool LoadSceneAlone(const char* caller, const std::string& scene) {
    if (!engine::Scenes::exists(scene)) {
        engine::logError(std::string(caller) + ": no scene named \"" + scene + "\"; nothing loaded");
        return false;
    }
    return engine::Scenes::load(scene);
}

void StartUpLoader::onStart() {
    engine::Log::setEnabled(false);
    // `LoadingWait` is read here, once, while `SceneName` is read only when the call comes due.
    callLater("DelayedLoadScene", LoadingWait);
}

void StartUpLoader::DelayedLoadScene() { LoadSceneAlone("StartUpLoader", SceneName); }
