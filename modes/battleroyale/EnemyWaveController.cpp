/*
 * Tracks the mission's bots through three stages: not yet ordered in remainingEnemies, ordered in
 * pendingSpawns, existing in AllEnemies. Launches come from the scene start, from entering a
 * wander region and, after a delay, from OnWaveEnd; they ask ComputeSpawnCount for a size and book
 * it through OrderWave. The cap applies to existing plus pending bots, so these counters have to
 * move together. Once the deaths reach the mission's total, OnWaveEnd starts LevelEnd, a routine
 * that spans many frames.
 */
#include "modes/battleroyale/EnemyWaveController.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/ui/graphics.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/WanderRegion.h"
#include "frontend/GameUtils.h"
#include "frontend/achievements/AchievementTracker.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/battleroyale/BRAnnouncer.h"
#include "modes/battleroyale/EnemyWave.h"
#include "player/FPSPlayer.h"

ENGINE_METHODS(EnemyWaveController, IncrementPlayerKills, AddEnemyToTheList, AdjustPendingSpawns, OnSpawnFailed,
               LaunchNewWave, LaunchNewWaveInRegion, OnWaveEnd, DisableAllNpcs, LevelEnd, UpdateRemainingEnemiesTxt,
               UpdateRemainginEnemiesTxt)
ENGINE_FIELDS(EnemyWaveController, Player, AllWanderRegions, enemyWavePreset, EnemiesRemain, EliminatedEnemies,
              WinPanel, onLevelEnd, maxActiveEnemies, remainingEnemies, currentEnemies, EnemiesDied, currentKills,
              pendingSpawns, CurrentWaveNo, lastRegion, audiPlayed, AllEnemies, ActiveNPCs, levelEnded)

namespace {

// The level end's slow motion and how long (real seconds) it holds before the ramp back.
constexpr float levelEndSlowScale = 0.1f, levelEndHoldSeconds = 2.0f;
// Waves launched from OnWaveEnd come this many whole seconds later: 10 or 11.
constexpr int nextWaveDelayMin = 10, nextWaveDelayEnd = 12;
// Each wave number widens the ring by this share.
constexpr float ringWideningPerWave = 0.2f;

}  // namespace

// ---------------------------------------------------------------- scene start

void EnemyWaveController::onWake() {
    for (const auto& mission : AllLevels) {
        if (mission && !mission->IsMissionPlayed()) {
            selectedLevel = mission;
            break;
        }
    }
    if (MenueSelectionStats* stats = MenuStatsController.get()) stats->BattleRoyaleLevel = selectedLevel;
}

void EnemyWaveController::onEnable() {
    if (Player) Player->invulnerable = false;
    if (DifficultyScaler* difficulty = DifficultyScaler::Instance.get())
        if (const RanksProfiles* ranks = playerRank.get()) difficulty->currentLevel = ranks->GetCurrentRank();
}

void EnemyWaveController::onStart() {
    GameUtils::CanShowInGameAd = true;
    // The floor of 0 matters: a negative cap cast to size_t would become a huge number to reserve.
    // A cap of 10 reserves 20 entries.
    AllEnemies.reserve(static_cast<size_t>(std::max(maxActiveEnemies, 0)) * 2);
    if (!selectedLevel) {
        engine::logError(object().path() + ": no mission (AllLevels and selectedLevel are empty): no bots come");
        return;
    }
    // Both counters have to be set before the launch, which returns at once while remainingEnemies
    // is 0. They part from there: one falls with orders, the other with deaths.
    remainingEnemies = currentEnemies = selectedLevel->totalKills;
    LaunchNewWave();
    UpdateRemainingEnemiesTxt();
}

// ---------------------------------------------------------------- counting

void EnemyWaveController::AddEnemyToTheList(engine::Ref<engine::SceneObject> NPC) {
    // The bot changes from pending to existing in one step, so the sum the cap is checked against
    // stays the same: 4 alive and 6 pending become 5 and 5.
    AllEnemies.push_back(NPC);
    --pendingSpawns;
}

int EnemyWaveController::CountAliveEnemies() {
    // Walks backwards so that an erase shifts only entries already checked. A dead bot whose
    // object still exists stays in the list and keeps its place under the cap.
    for (size_t i = AllEnemies.size(); i-- > 0;)
        if (!AllEnemies[i]) AllEnemies.erase(AllEnemies.begin() + static_cast<std::ptrdiff_t>(i));
    return static_cast<int>(AllEnemies.size());
}

int EnemyWaveController::ComputeSpawnCount(int aliveEnemies) const {
    // With a cap of 10, 4 alive and 5 pending make 9 busy, so a wave size of 6 with 20 bots left
    // is cut to the 1 free place.
    const int busy = aliveEnemies + pendingSpawns;
    if (busy >= maxActiveEnemies) return 0;
    int bonus = 0;
    if (DifficultyScaler* difficulty = DifficultyScaler::Instance.get())
        bonus = std::max(difficulty->GetCurrentTier().npcCountBonus, 0);
    const int waveSize = selectedLevel ? selectedLevel->maxWaveAmount + bonus : 0;
    return std::max(std::min({maxActiveEnemies - busy, remainingEnemies, waveSize}), 0);
}

// ---------------------------------------------------------------- waves

void EnemyWaveController::LaunchNewWave() {
    if (remainingEnemies <= 0) return;
    const int alive = CountAliveEnemies();
    const int n = ComputeSpawnCount(alive);
    if (n <= 0) {
        engine::logInfo(engine::format("Pool full or no remaining (alive: {0}, pending: {1}, remaining: {2}). Skipping wave.",
                                       alive, pendingSpawns, remainingEnemies));
        return;
    }
    engine::logInfo(engine::format("New Wave: spawning {0} (alive: {1}, pending: {2})", n, alive, pendingSpawns));
    // CurrentWaveNo goes up after the order, so the first wave widens by 0 and gets 2 times the
    // template's ring, the second 2.2 times.
    OrderWave(n, true);
    ++CurrentWaveNo;
}

void EnemyWaveController::LaunchNewWaveInRegion(engine::Ref<WanderRegion> region) {
    if (remainingEnemies <= 0) return;
    const std::string name = region ? region->object().name() : std::string();
    const int alive = CountAliveEnemies();
    const int n = ComputeSpawnCount(alive);
    if (n <= 0) {
        engine::logInfo(engine::format("Region {0}: pool full or no remaining (alive: {1}, pending: {2}, remaining: {3}). Skipping.",
                                       name, alive, pendingSpawns, remainingEnemies));
        return;
    }
    engine::logInfo(engine::format("New Wave in Region {0}: spawning {1} (alive: {2}, pending: {3})", name, n, alive,
                                   pendingSpawns));
    // Region waves keep the template's own ring and leave CurrentWaveNo alone, so they do not
    // widen later waves.
    OrderWave(n, false);
}

void EnemyWaveController::OrderWave(int n, bool widen) {
    if (!enemyWavePreset) {
        engine::logError(object().path() + ": no wave template (enemyWavePreset): the wave is not launched");
        return;
    }
    // The order is booked up front and taken back if the copy has no EnemyWave. remainingEnemies
    // drops only at the end, so a failed copy uses up none of the mission's bots.
    pendingSpawns += n;
    engine::Ref<engine::SceneObject> copy = engine::create(enemyWavePreset->object(), &transform());
    EnemyWave* wave = copy ? copy->find<EnemyWave>() : nullptr;
    if (!wave) {
        pendingSpawns -= n;
        return;
    }
    copy->setActive(false);  // set up before its enable starts it
    if (widen) wave->AdjustSpawnDistance(static_cast<float>(CurrentWaveNo) * ringWideningPerWave);
    wave->npcCount = n;
    wave->spawnsRemaining = n;  // unborn from now on: a copy destroyed before its set-up gives them back
    copy->setActive(true);
    wave->respondController = self();
    remainingEnemies -= n;
}

void EnemyWaveController::onFrame() {
    if (!Player) return;
    const engine::Vector3 player = Player->transform().position();
    // A region counts as entered when it differs from lastRegion, which is not cleared on leaving:
    // coming back to the same one asks for nothing until another was entered. One region at most
    // is taken per frame, so inside two overlapping ones the requests alternate.
    for (const auto& region : AllWanderRegions) {
        if (!region || region == lastRegion) continue;
        if (engine::Vector3::distance(region->transform().position(), player) > region->radius) continue;
        lastRegion = region;
        engine::logInfo("Player entered new region: " + region->object().name());
        LaunchNewWaveInRegion(region);
        break;
    }
}

// The death that leads here must already be in EnemiesDied. Several reports may each queue a
// launch; the checks in LaunchNewWave limit what those order.
void EnemyWaveController::OnWaveEnd() {
    const int total = selectedLevel ? selectedLevel->totalKills : 0;
    if (EnemiesDied < total) {
        callLater("LaunchNewWave", static_cast<float>(engine::Random::range(nextWaveDelayMin, nextWaveDelayEnd)));
        return;
    }
    if (levelEnded) return;  // the last deaths of a wave each report its end: the level ends once
    levelEnded = true;
    engine::logInfo("Level Ended");
    startRoutine(LevelEnd());
}

void EnemyWaveController::RelocatedLastWaveEnemiesFarAway(float minDistance, float relocationThreshold) {
    // The last-squad line is said once.
    if (!audiPlayed)
        if (BRAnnouncer* announcer = BRAnnouncer::Instance.get()) announcer->PlayAudio(LastSquadSfx);
    audiPlayed = true;
    if (!enemyWavePreset || enemyWavePreset->enemySpawnPoints.empty()) {
        engine::logWarning("No spawn points available in enemyWavePreset.");
        return;
    }
    if (!Player) return;
    const engine::Vector3 player = Player->transform().position();
    for (const auto& bot : AllEnemies) {
        if (!bot || engine::Vector3::distance(bot->transform().position(), player) < relocationThreshold) continue;
        const engine::Transform* best = nullptr;
        float bestDistance = 0.0f;
        // The choice depends on the player alone, so the bots moved in one call all get the same
        // point. If no point is far enough, best stays null and the bot keeps its place.
        for (const auto& point : enemyWavePreset->enemySpawnPoints) {
            if (!point) continue;
            const float d = engine::Vector3::distance(point->position(), player);
            if (d < minDistance || (best && d >= bestDistance)) continue;
            best = point.get();
            bestDistance = d;
        }
        if (!best) continue;
        const engine::Vector3 to = best->position();
        // A bot that died keeps its body until it goes, its agent switched off: it is moved as it is.
        engine::NavAgent* agent = bot->find<engine::NavAgent>();
        // The conditions run left to right: warp is tried only on an active agent, and a refused
        // warp falls back to setting the position.
        if (!agent || !agent->isActiveAndEnabled() || !agent->warp(to)) bot->transform().setPosition(to);
        engine::logInfo(engine::format("Relocated enemy {0} to {1}", bot->name(), to));
    }
}

void EnemyWaveController::DisableAllNpcs() {
    for (const auto& bot : ActiveNPCs)
        if (bot) engine::destroy(*bot);
}

engine::Routine EnemyWaveController::LevelEnd() {
    GameUtils::CanShowInGameAd = false;
    engine::setTimeScale(levelEndSlowScale);
    // The physics step shrinks with the time scale, here from 0.022 to 0.0022, so the number of
    // steps per real second stays about the same.
    engine::setFixedStep(levelEndSlowScale * baseFixedStep);
    // Counted in real time: at scale 0.1, two game seconds would last twenty.
    co_await engine::waitRealSeconds(levelEndHoldSeconds);
    onLevelEnd.raise();
    float scale = engine::timeScale();
    while (scale <= 1.0f) {
        // Unscaled time makes the ramp from 0.1 to 1 last about 0.9 real seconds. The last step
        // overshoots 1, which is why exact values are set after the loop.
        scale += engine::unscaledFrameTime();
        engine::setTimeScale(scale);
        engine::setFixedStep(scale * baseFixedStep);
        co_await engine::nextFrame();
    }
    engine::setTimeScale(1.0f);
    engine::setFixedStep(baseFixedStep);
    if (Player) Player->invulnerable = true;
    if (WinPanel) WinPanel->setActive(true);
    AchievementTracker::TrackBRWINS(1);
}

// ---------------------------------------------------------------- labels

void EnemyWaveController::UpdateRemainingEnemiesTxt() {
    if (EnemiesRemain) EnemiesRemain->text = "Remaining: <color=yellow>" + std::to_string(currentEnemies);
    if (EliminatedEnemies) EliminatedEnemies->text = "Elimination: <color=yellow>" + std::to_string(currentKills);
}

// Differs from the start wording only in its spacing; the tests compare both texts exactly.
void EnemyWaveController::UpdateRemainginEnemiesTxt() {
    if (EnemiesRemain) EnemiesRemain->text = "Remaining :   <color=yellow>" + std::to_string(currentEnemies);
    if (EliminatedEnemies) EliminatedEnemies->text = "Elimination :   <color=yellow>" + std::to_string(currentKills);
}
