#pragma once
// The battle-royale match director: it picks the first unplayed mission, releases its bots in
// waves around the player (a wave at start, more as waves thin out and when the player enters a
// new wander region) without ever having more than `maxActiveEnemies` bots alive or ordered,
// counts the deaths and the player's eliminations, pulls far-away stragglers closer once few bots
// remain, and ends the level with the slow-motion beat and the victory panel.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"
#include "modes/battleroyale/SideKillMissionsAssetFile.h"

class EnemyWave;
class FPSPlayer;
class WanderRegion;
struct MenueSelectionStats;
struct RanksProfiles;
namespace engine {
class SceneObject;
class Text;
}  // namespace engine

class EnemyWaveController : public engine::Behaviour {
    ENGINE_COMPONENT(EnemyWaveController, engine::Behaviour)

public:
    static inline engine::Instance<EnemyWaveController> Instance{"Instance"};

    // A kill by the player; it comes before the bot's death listeners, so the labels the wave
    // refreshes show it.
    void IncrementPlayerKills() { ++currentKills; }

    // ---- Bots in and out
    // Reached by the message "AddEnemyToTheList" a wave sends up its parent chain.
    void AddEnemyToTheList(engine::Ref<engine::SceneObject> NPC);
    void AdjustPendingSpawns(int delta) { pendingSpawns += delta; }
    void OnSpawnFailed() { --pendingSpawns; }
    // Bots a launch may order now, `aliveEnemies` being alive: up to the cap with the orders still
    // pending, the bots left and the mission's wave size plus the difficulty bonus; never below 0.
    int ComputeSpawnCount(int aliveEnemies) const;
    // Drops the entries of destroyed bots and counts the rest.
    int CountAliveEnemies();

    // ---- Waves
    void LaunchNewWave();
    void LaunchNewWaveInRegion(engine::Ref<WanderRegion> region);
    // A wave is thinning out: another wave 10 or 11 s later, or the level end after the last death.
    void OnWaveEnd();
    // The bots at least `relocationThreshold` from the player go to the wave template's spawn point
    // nearest the player among those at least `minDistance` from him.
    void RelocatedLastWaveEnemiesFarAway(float minDistance, float relocationThreshold);
    // Destroys every bot created that still exists.
    void DisableAllNpcs();
    engine::Routine LevelEnd();

    // ---- Labels: the start wording and the wording after each death
    void UpdateRemainingEnemiesTxt();
    void UpdateRemainginEnemiesTxt();

    // ---- Designer data
    engine::Ref<FPSPlayer> Player;
    engine::AssetRef<RanksProfiles> playerRank;
    std::vector<engine::Ref<WanderRegion>> AllWanderRegions;
    engine::Ref<EnemyWave> enemyWavePreset;  // the template of every wave; never runs itself
    std::vector<engine::AssetRef<SideKillMissionsAssetFile>> AllLevels;  // in play order
    engine::AssetRef<MenueSelectionStats> MenuStatsController;
    engine::Ref<engine::Text> EnemiesRemain, EliminatedEnemies;
    engine::Ref<engine::SceneObject> WinPanel;
    engine::AudioClip LastSquadSfx;
    engine::EventList<> onLevelEnd;
    int maxActiveEnemies = 10;

    // ---- Run-time state
    engine::AssetRef<SideKillMissionsAssetFile> selectedLevel;  // the scene's choice when every mission is played
    int remainingEnemies = 0;  // not yet launched
    int currentEnemies = 0;    // not yet dead
    int EnemiesDied = 0;
    int currentKills = 0;
    int pendingSpawns = 0;  // ordered by a wave, not yet created
    int CurrentWaveNo = 0;
    engine::Ref<WanderRegion> lastRegion;
    bool audiPlayed = false;
    std::vector<engine::Ref<engine::SceneObject>> AllEnemies;  // destroyed ones leave when counted
    std::vector<engine::Ref<engine::SceneObject>> ActiveNPCs;  // every bot created
    bool levelEnded = false;  // the level end has begun

    // The fixed physics step at time scale 1; slow motion scales it with the time.
    static constexpr float baseFixedStep = 0.022f;

protected:
    void onWake() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;

private:
    // Orders n bots from a copy of the wave template; `widen` spreads the ring by the wave number.
    void OrderWave(int n, bool widen);
};
