/*
 * Defines the shared launch choices and puts them back to their starting values when the engine
 * resets, so one run's choices do not reach the next.
 */
#include "frontend/selection/LaunchSelection.h"

#include "engine/core/reset.h"

int LaunchSelection::SelectedEpisodeNum = 1;
int LaunchSelection::SelectedMissionNum = 1;
engine::AssetRef<CustomGunsDetail> LaunchSelection::currentSelectedStreak;

ON_ENGINE_RESET([] {
    LaunchSelection::SelectedEpisodeNum = 1;
    LaunchSelection::SelectedMissionNum = 1;
    LaunchSelection::currentSelectedStreak = {};
})
