#pragma once
// In an environment scene: adds the selected level's mode scene when the scene starts.
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "frontend/selection/MenueSelectionStats.h"

class LevelSceneLoader : public engine::Behaviour {
    ENGINE_COMPONENT(LevelSceneLoader, engine::Behaviour)

public:
    static inline engine::Instance<LevelSceneLoader> instance;

    engine::AssetRef<MenueSelectionStats> menueStats;

protected:
    void onStart() override;
};
