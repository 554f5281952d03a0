#pragma once
// Keeps only the bot-match map of the selected level's environment active, and marks the level as
// played, when it wakes.
#include <vector>

#include "engine/core/component.h"
#include "engine/data/assets.h"

class MultiplayerMap;
struct MenueSelectionStats;

class MultiplayerMapController : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerMapController, engine::Behaviour)

public:
    engine::AssetRef<MenueSelectionStats> menueStatsFile;
    std::vector<engine::Ref<MultiplayerMap>> multiplayerMaps;

protected:
    void onWake() override;
};
