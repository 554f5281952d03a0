#include "frontend/selection/LevelSceneLoader.h"

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "frontend/selection/SceneList.h"

void LevelSceneLoader::onStart() {
    const LevelDataFile* level = MenueSelectionStats::SelectedLevelOrReport(menueStats.get());
    if (!level) return;
    // The mode scene is named after the mode type alone, not the progress-key sum.
    const std::string modeScene = engine::enumName(level->modeType);
    if (IsSceneLoaded(modeScene)) return;
    engine::Scenes::load(modeScene, engine::LoadMode::Add);
}
