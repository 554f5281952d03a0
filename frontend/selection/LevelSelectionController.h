#pragma once
// Beside the level objects of an environment scene: enables the one level whose number matches
// the selection, switches off those before it, sets the difficulty level and logs the start.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "frontend/selection/MenueSelectionStats.h"

class Level;

class LevelSelectionController : public engine::Behaviour {
    ENGINE_COMPONENT(LevelSelectionController, engine::Behaviour)

public:
    static inline engine::Instance<LevelSelectionController> instance;

    void ReportStartLevelEvent() {}
    void LoadNextLevel() {}

    engine::AssetRef<MenueSelectionStats> menuestats;
    engine::Ref<Level> currentSelectedlevel;
    std::vector<engine::Ref<Level>> levelsList;
    int currentLevel = 0;

protected:
    void onStart() override;
};
