#pragma once
// One wave of battle-royale bots: a copy of the wave template, made and enabled by the director.
// Half a second after it is enabled it places `npcCount` bots on its spawn points, preferring
// points at a distance ring around the player, each bot a side of its own, and reports each bot's
// death to the director.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"

class EnemyWaveController;
namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class EnemyWave : public engine::Behaviour {
    ENGINE_COMPONENT(EnemyWave, engine::Behaviour)

public:
    // Resets the used points, shuffles the spawn points and starts one bot routine per bot.
    void SetUpWave();
    // One bot: its point now, its creation 1.5 to 2 s later.
    engine::Routine LaunchAI();
    // Each bound of the ring becomes d x (2 + AddFactor).
    void AdjustSpawnDistance(float AddFactor);
    void OnthisWaveEnemyDeath();

    // ---- Designer data
    engine::Ref<engine::SceneObject> fpsPlayer;
    std::vector<engine::Ref<engine::SceneObject>> enemyPrefabs;  // one drawn at random per bot
    float minSpawnDistance = 10.0f, maxSpawnDistance = 50.0f;
    std::vector<engine::Ref<engine::Transform>> enemySpawnPoints;
    int npcCount = 1;  // the wave's size at launch, then lowered by each death
    int minShootRange = 10, maxShootRaange = 10;
    engine::Ref<EnemyWaveController> respondController;

    // ---- Run-time state
    std::vector<engine::Ref<engine::Transform>> usedSpawnPoints;
    int spawnsRemaining = 0;  // bots not yet created

protected:
    void onEnable() override;
    void onDestroy() override;

private:
    engine::Ref<engine::Transform> ChoosePoint(engine::Vector3 player);
};
