/*
 * Reports the start of the chosen mission, then walks levelsList in order until an entry carries
 * the selected number. Without a selected level it stops before any of this, leaving the level
 * objects and the stored ad setting alone.
 */
#include "frontend/selection/LevelSelectionController.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "enemies/DifficultyScaler.h"
#include "frontend/GameUtils.h"
#include "frontend/selection/Level.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(LevelSelectionController, ReportStartLevelEvent, LoadNextLevel)
ENGINE_FIELDS(LevelSelectionController, currentSelectedlevel, currentLevel)

void LevelSelectionController::onStart() {
    const LevelDataFile* selected = MenueSelectionStats::SelectedLevelOrReport(menuestats.get());
    if (!selected) return;
    const std::string started = "EP" + std::to_string(GameUtils::SelectedEpisodeNum) + "_Mission" +
                                std::to_string(GameUtils::SelectedMissionNum) + "_Started";
    if (AdsHandler::instance) AdsHandler::instance->LogEvent(started);
    engine::logInfo(started);

    for (const engine::Ref<Level>& level : levelsList) {
        if (!level) continue;
        // Only the number is compared, so mode and UID play no part. An entry without a data file
        // counts as no match and is switched off.
        const bool matches = level->levelDataFile && level->levelDataFile->levelNo == selected->levelNo;
        if (!matches) {
            level->object().setActive(false);
            continue;
        }
        currentSelectedlevel = level;
        // Set before the level is activated, so the new difficulty level is already in place by
        // then.
        if (DifficultyScaler::Instance) DifficultyScaler::Instance->currentLevel = selected->levelNo;
        level->object().setActive(true);
        engine::logInfo("Level Selection GP " + std::to_string(selected->levelNo));
        break;
    }
    // Written only when absent, so a value stored earlier survives.
    if (!engine::Prefs::hasKey("canshowad")) engine::Prefs::setInt("canshowad", 1);
}
