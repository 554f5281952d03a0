/*
 * Brings one wave of bots into the match and reports their deaths to the wave controller. Enabling
 * leads, after a short delay, to SetUpWave, which shuffles the spawn points and starts one
 * LaunchAI routine per bot. Each routine reserves a point, waits, creates its bot and links the
 * bot's death to OnthisWaveEnemyDeath. spawnsRemaining counts the bots still to be born, while
 * npcCount is lowered by deaths; the controller shares the pending and living totals with this
 * class.
 */
#include "modes/battleroyale/EnemyWave.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "modes/battleroyale/EnemyWaveController.h"

ENGINE_METHODS(EnemyWave, SetUpWave, LaunchAI, AdjustSpawnDistance, OnthisWaveEnemyDeath)
ENGINE_FIELDS(EnemyWave, fpsPlayer, enemyPrefabs, minSpawnDistance, maxSpawnDistance, enemySpawnPoints, npcCount,
              minShootRange, maxShootRaange, respondController, usedSpawnPoints, spawnsRemaining)

namespace {

// A wave sets itself up this long (scaled) after it is enabled.
constexpr float waveSetUpDelay = 0.5f;
// Each bot comes this long (scaled) after its point is chosen.
constexpr float botDelayMin = 1.5f, botDelayMax = 2.0f;
// Side numbers 1 and 2 are the player's and the classic enemies'; each bot draws one of its own.
constexpr int firstBotSide = 3, botSidesEnd = 10000;

}  // namespace

// Called by name, so the string must match the method. Enabling the object again queues another
// set-up, using npcCount as it then stands.
void EnemyWave::onEnable() { callLater("SetUpWave", waveSetUpDelay); }

void EnemyWave::onDestroy() {
    // Bots that will now never be born give their orders back, so the cap does not stay taken.
    if (spawnsRemaining > 0 && respondController) respondController->AdjustPendingSpawns(-spawnsRemaining);
    // Cleared so that the same orders cannot be given back twice.
    spawnsRemaining = 0;
}

void EnemyWave::AdjustSpawnDistance(float AddFactor) {
    minSpawnDistance += minSpawnDistance + minSpawnDistance * AddFactor;
    maxSpawnDistance += maxSpawnDistance + maxSpawnDistance * AddFactor;
}

void EnemyWave::SetUpWave() {
    engine::logError("Starting new wave... Resetting used spawn points.");
    usedSpawnPoints.clear();
    // Must be set before the routines start, since each of them counts it down.
    spawnsRemaining = npcCount;
    // Shuffles by giving each point a random key and sorting on it. ChoosePoint's second step
    // takes the first free point in list order, so without the shuffle that step would favour the
    // same points in each wave.
    std::vector<std::pair<float, engine::Ref<engine::Transform>>> keyed;
    keyed.reserve(enemySpawnPoints.size());
    for (const auto& point : enemySpawnPoints) keyed.emplace_back(engine::Random::value(), point);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) enemySpawnPoints[i] = keyed[i].second;
    for (int i = 0; i < npcCount; ++i) startRoutine(LaunchAI());
}

// Tries three steps: a random free point within the distance range, then the first free point at
// any distance, then any existing point, used or not. With five points and seven bots, the last
// two bots share. The result is empty only when no point exists; the caller must record it as
// used.
engine::Ref<engine::Transform> EnemyWave::ChoosePoint(engine::Vector3 player) {
    auto used = [&](const engine::Ref<engine::Transform>& p) {
        return std::find(usedSpawnPoints.begin(), usedSpawnPoints.end(), p) != usedSpawnPoints.end();
    };
    std::vector<engine::Ref<engine::Transform>> candidates;
    for (const auto& p : enemySpawnPoints) {
        if (!p || used(p)) continue;
        const float d = engine::Vector3::distance(p->position(), player);
        if (d >= minSpawnDistance && d <= maxSpawnDistance) candidates.push_back(p);
    }
    if (!candidates.empty()) return *engine::Random::pick(candidates);
    for (const auto& p : enemySpawnPoints)
        if (p && !used(p)) return p;
    // Every point is taken: bots share one.
    std::vector<engine::Ref<engine::Transform>> existing;
    for (const auto& p : enemySpawnPoints)
        if (p) existing.push_back(p);
    if (existing.empty()) return {};
    return *engine::Random::pick(existing);
}

engine::Routine EnemyWave::LaunchAI() {
    const engine::Vector3 player = fpsPlayer ? fpsPlayer->transform().position() : transform().position();
    const engine::Ref<engine::Transform> point = ChoosePoint(player);
    // Both counters go down together for a bot that is not born, so that onDestroy does not return
    // the same order again.
    auto giveUp = [this] {
        if (respondController) respondController->AdjustPendingSpawns(-1);
        --spawnsRemaining;
    };
    if (!point) {
        engine::logWarning("No valid spawn points found!");
        giveUp();
        co_return;
    }
    // Recorded before the wait; otherwise the wave's other routines could choose the same point in
    // the meantime.
    usedSpawnPoints.push_back(point);
    // Kept because the point may be gone after the wait. If it still exists, the bot appears at
    // its current position instead.
    const engine::Vector3 at = point->position();
    co_await engine::waitSeconds(engine::Random::range(botDelayMin, botDelayMax));

    const auto chosen = engine::Random::pick(enemyPrefabs);
    if (!chosen || !*chosen) {
        engine::logError(object().path() + ": no bot template to place (the bot is not born)");
        giveUp();
        co_return;
    }
    const engine::SceneObject& source = **chosen;
    engine::Ref<engine::SceneObject> bot =
        engine::create(source, point ? point->position() : at, source.transform().rotation(), &transform());
    if (!bot) {
        giveUp();
        co_return;
    }
    bot->setActive(true);
    engine::messageUp(object(), "AddEnemyToTheList", engine::Value(bot));
    // From here on the bot counts as born, and onDestroy no longer gives its order back.
    --spawnsRemaining;
    if (AIMotorController* motor = bot->find<AIMotorController>()) {
        motor->factionNum = engine::Random::range(firstBotSide, botSidesEnd);
        motor->shootRange = static_cast<float>(engine::Random::range(minShootRange, maxShootRaange));
    }
    // This link is what lowers npcCount; a bot without the damage component never reports its
    // death to the wave.
    if (AIDamageComponent* health = bot->find<AIDamageComponent>()) health->onDie.add(*this, &EnemyWave::OnthisWaveEnemyDeath);
    // Puts the bot on the controller's list of active ones, which happens only after it has been
    // set up.
    if (respondController) respondController->ActiveNPCs.push_back(bot);
}

// Without a controller only the wave's own count changes. Otherwise the controller's totals are
// updated first, so that OnWaveEnd and the text refresh see this death included.
void EnemyWave::OnthisWaveEnemyDeath() {
    --npcCount;
    EnemyWaveController* director = respondController.get();
    if (!director) return;
    --director->currentEnemies;
    ++director->EnemiesDied;
    // The wave counts as ended while up to two of its bots may still live: one of 5 first gets
    // here at its third death.
    if (npcCount <= 2) {
        engine::logInfo("Patch died");
        director->OnWaveEnd();
    }
    director->UpdateRemainginEnemiesTxt();
    // Looks at the controller's total, not this wave's, and reads it after OnWaveEnd, which may
    // have changed it. Three or fewer enemies trigger the relocation.
    if (director->currentEnemies < 4) director->RelocatedLastWaveEnemiesFarAway(60.0f, 120.0f);
}
