#include "frontend/selection/LevelSceneLoader.h"

#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/core/scenes.h"
#include "frontend/selection/SceneList.h"

engine::Ref<LevelSceneLoader> LevelSceneLoader::instance;
ON_ENGINE_RESET([] { LevelSceneLoader::instance = nullptr; })

void LevelSceneLoader::onWake() { instance = self(); }

void LevelSceneLoader::onStart() {
    const LevelDataFile* level = menueStats && menueStats->selectedLevel ? menueStats->selectedLevel.get() : nullptr;
    if (!level) {
        engine::logError(kNoLevelSelected);
        return;
    }
    // The mode scene is named after the mode type alone, not the progress-key sum.
    const std::string modeScene = engine::enumName(level->modeType);
    if (IsSceneLoaded(modeScene)) return;
    engine::Scenes::load(modeScene, engine::LoadMode::Add);
}
