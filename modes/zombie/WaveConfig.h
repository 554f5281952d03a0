#pragma once
// One wave of the zombie survival: its quotas, batch sizes, pauses, health range, boss release
// and the weighted lists the zombies are drawn from (each entry names a pool identifier).
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"

class MWaypointGroup;
struct LevelDataFile;
struct ModesAssetFile;
namespace engine {
class SceneObject;
}

// One weighted entry: `activationChance` is its weight, `_weight` the running sum up to it.
struct NPCCategories {
    int activationChance = 0;
    engine::Ref<engine::SceneObject> npcRef;  // not read
    int npcID = 0;                            // identifier of the pool container
    float _weight = 0.0f;
};

struct WaveConfig {
    std::string name;
    float minHealthMulti = 1.0f, maxHealthMulti = 1.0f;
    int waveCompletionReward = 0;
    int minRespawnTime = 7;
    float maxRespawnTime = 10.0f;
    bool hasBoss = false;      // not read
    bool hasMegaBoss = false;  // marks the label only
    bool isFinalWave = false;
    engine::Ref<engine::SceneObject> finalWaveIntro;
    float searchRadius = 15.0f;
    int minWaveAmount = 0, maxWaveAmount = 0;
    int minBossWaveAmount = 0, maxBosswaveAmount = 0;
    float minDistanceFromPlayer = 12.0f;
    int maxAllowedNpcs = 0;
    int maxAllowedBosses = 0;
    int minTotalKills = 2, maxTotalKills = 5;  // not read
    bool spawnFar = false;                     // not read
    float bossIncomingTime = 0.35f;
    std::vector<NPCCategories> bossNpcs;
    std::vector<NPCCategories> regularNpcs;
    std::vector<engine::Ref<engine::SceneObject>> bossIntroSprites;  // one per boss entry
    bool hasEscapeRoutes = false;
    std::vector<engine::Ref<MWaypointGroup>> escapeRoutes;
    bool probabilityCalculated = false;  // not read
    float accumulatedWeightsRegularNPCs = 0.0f;
    float accumulatedWeightsBossNPCs = 0.0f;
    engine::AssetRef<LevelDataFile> LeveToUnlock;
    engine::AssetRef<ModesAssetFile> ModeToUnlock;
    engine::Rng rand{0};  // replaced at scene start by one seeded from the engine's source

    // Running sums of both lists and their totals; a new generator from the engine's source.
    void SetUpWeight();
    // A pooled zombie of a drawn entry; none when no container holds its identifier.
    engine::Ref<engine::SceneObject> GetProbabRegNPC();
    // The same for the bosses; `picture` gets the drawn entry's banner picture, every other one
    // switched off.
    engine::Ref<engine::SceneObject> GetProbabBossNPC(engine::Ref<engine::SceneObject>& picture);
    // The first index whose running sum reaches r = uniform [0, 1) x total; 0 when none.
    int GetRandomEnemyIndexRegNPCs();
    int GetRandomEnemyIndexBossNPCs();
    static int WeightedIndex(const std::vector<NPCCategories>& list, double r);
};
