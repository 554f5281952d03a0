/*
 * Draws a wave's zombies and bosses by weight and takes them from the shared pool. SetUpWeight
 * turns the chances of each list into running sums and keeps the totals. A draw scales a uniform
 * number by the total, looks for the first sum that reaches it and passes that entry's identifier
 * to the pool. The draws read only the stored sums, so SetUpWeight has to run before the first one
 * and again after a list changes.
 */
#include "modes/zombie/WaveConfig.h"

#include "engine/core/scene_object.h"
#include "enemies/MWaypointGroup.h"
#include "frontend/selection/LevelDataFile.h"
#include "services/util/GenericUIDPooler.h"

namespace {

float sumUp(std::vector<NPCCategories>& list) {
    float total = 0.0f;
    for (NPCCategories& entry : list) {
        total += static_cast<float>(entry.activationChance);
        entry._weight = total;
    }
    return total;
}

engine::Ref<engine::SceneObject> pooled(const std::vector<NPCCategories>& list, int index) {
    GenericUIDPooler* pool = GenericUIDPooler::instance.get();
    // An empty list still draws index 0, so the range check is what keeps it from being read.
    if (!pool || index < 0 || index >= static_cast<int>(list.size())) return {};
    return pool->GetPooledItem(list[static_cast<size_t>(index)].npcID);
}

}  // namespace

void WaveConfig::SetUpWeight() {
    accumulatedWeightsRegularNPCs = sumUp(regularNpcs);
    accumulatedWeightsBossNPCs = sumUp(bossNpcs);
    rand = engine::Rng();
}

int WaveConfig::WeightedIndex(const std::vector<NPCCategories>& list, double r) {
    // Chances 1, 3 and 6 give sums 1, 4 and 10; a uniform 0.35 makes r = 3.5, which stops at index
    // 1.
    for (size_t i = 0; i < list.size(); ++i)
        if (static_cast<double>(list[i]._weight) >= r) return static_cast<int>(i);
    return 0;
}

int WaveConfig::GetRandomEnemyIndexRegNPCs() {
    return WeightedIndex(regularNpcs, rand.nextDouble() * static_cast<double>(accumulatedWeightsRegularNPCs));
}

int WaveConfig::GetRandomEnemyIndexBossNPCs() {
    return WeightedIndex(bossNpcs, rand.nextDouble() * static_cast<double>(accumulatedWeightsBossNPCs));
}

engine::Ref<engine::SceneObject> WaveConfig::GetProbabRegNPC() { return pooled(regularNpcs, GetRandomEnemyIndexRegNPCs()); }

engine::Ref<engine::SceneObject> WaveConfig::GetProbabBossNPC(engine::Ref<engine::SceneObject>& picture) {
    const int index = GetRandomEnemyIndexBossNPCs();
    // The drawn picture is switched off too, so the caller receives it inactive.
    for (const engine::Ref<engine::SceneObject>& sprite : bossIntroSprites)
        if (sprite) sprite->setActive(false);
    picture = index < static_cast<int>(bossIntroSprites.size()) ? bossIntroSprites[static_cast<size_t>(index)]
                                                                : engine::Ref<engine::SceneObject>();
    return pooled(bossNpcs, index);
}
