#pragma once
// One playable level of an environment scene, enabled by the level selector: places the player
// at its spawn point and resets the per-level kill counters.
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "frontend/selection/LevelDataFile.h"

class CamReposition;

class Level : public engine::Behaviour {
    ENGINE_COMPONENT(Level, engine::Behaviour)

public:
    // The counters keep their last values until the next level wakes.
    static int enemyRemains;
    static inline engine::Instance<Level> instance;
    static int headShots;
    static int totalKills;

    void SetUpPlayerPlacement();

    engine::Ref<CamReposition> camRespositionComponent;  // optional
    float zDefault = -2.65f;
    engine::AssetRef<LevelDataFile> levelDataFile;
    engine::Ref<engine::SceneObject> playerSource;
    engine::Ref<engine::Transform> playerPosition;

protected:
    void onWake() override;
    void onStart() override;
};
