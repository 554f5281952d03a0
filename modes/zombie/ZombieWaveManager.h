#pragma once
// The zombie wave director of a zombie mode scene: it runs the numbered waves in order (set-up,
// countdown, activation, batches of pooled zombies handed to the level's launchers, bosses
// released by the kill fraction), counts each launched zombie's death once, pays a coin reward per
// kill, ends the wave at its kill quota with the slow-motion beat, the interstitial spacing, the
// unlocks and the wave-cleared message, then shows the wave's report (rows, coins, XP, rank-up)
// and starts the next, harder wave or ends the match. Around it: the first-time info panels, the
// player's death and revive, pause, restart and the way back to the menu.
#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/tags.h"
#include "engine/data/assets.h"
#include "modes/zombie/WaveConfig.h"

class AIDamageComponent;
class MWaypointGroup;
class PlayerPositinUpdater;
class PlayerWeapons;
class RankShiftcontroller;
struct MenueSelectionStats;
struct MultiplayerPlayersLobby;
struct PlayerStatsProfileInfo;
struct PlayerWallet;
struct RanksProfiles;
namespace engine {
class AudioSource;
class Button;
class Collider;
class Image;
class SceneObject;
class Text;
class UiGroup;
}  // namespace engine

class ZombieWaveManager : public engine::Behaviour {
    ENGINE_COMPONENT(ZombieWaveManager, engine::Behaviour)

public:
    // The end of the first-run intro: starts the wave routine.
    void ActivateSpawnBehavior();
    engine::Routine ActivateBehavior();
    engine::Routine SpawnNPCs();
    engine::Routine SpawnBossNpc();
    // Prepares `zombie` and hands it to the nearest free launcher in range; false (and the zombie
    // back in its container) when none takes it.
    bool LaunchNPC(engine::Ref<engine::SceneObject> zombie, bool isBoss);
    // A launched zombie's death, counted once per launch.
    void OnNpcDeath(engine::Ref<AIDamageComponent> zombie);
    engine::Routine OnWaveCompleted();
    void ShowAdd();
    void SetFinalIntroCompleted();
    // Nearer `possibleTarget` first.
    bool CompareByDistanceToPlayer(const engine::Collider& a, const engine::Collider& b) const;
    void UpdateNPCText();
    void UpdatePlayerCash();

    // Messages.
    void SHowWaveIncomingMessage();
    void DisableWaveIncommingMessage();
    void ShowWaveClearedMessage();
    void DisableWaveClearedMessage();
    void OpenBossIncommingMsg(engine::Ref<engine::SceneObject> picture);
    void DisableBossIncommingMsg();
    // First-time panels: each call sets its key; open runs time at 0.1, closing puts it back to 1.
    void OpenBossInfoPanel(bool isActive);
    void OpenInfoPanelBoss(bool isActive);
    void OpenInfoPanel(bool isActive);

    // The wave's report: rows one after the other, the count-up, the coin fly, the XP, the
    // rank-up; then the per-wave reset and the next wave or the match's end.
    engine::Routine ShowCombatPerformance();
    // The wave's XP into the stored total, with the bar's run towards the rank's target.
    engine::Routine PopulateStatsRankStats();
    // The XP bar at rest: stored XP against the current rank's target, the next rank's badge.
    void UpdateCurrentRankUI();

    // The player's death (bound to his death event): the revive panel 3 s later, the relocation
    // 1.5 s of real time later.
    void ShowRevivePanel();
    void OnPlayerDeath();
    void RelocatePlayer();
    // A revive by coins (`viaVideo` false) or by an earned rewarded video.
    void OnPlayerRevive(bool viaVideo);
    void ShowPausePanel(bool status);
    // Behind the loading screen: the level again, or the main menu, 6 s later.
    void Restart();
    void GoToMainMenu();
    void DelayedRestart();
    void DelayedMainMenue();
    void BackTimeScale();
    // Giving up: the end panel (its defeat header unless every wave was survived).
    void GameEnd();
    void AddSomeAmmoToPlayer();
    // The revive panel's gold button is offered only with the price in the wallet.
    void UpdateReviveOffer();

    // The remote interstitial spacing in waves; 0 or less never shows one.
    static bool ShowsAdAfterWave(int waveNumber, int spacing);
    // The launch points on `pointsSearchMask` within `radius` of `centre` into `spawnPoints`;
    // `sorted`: nearest `possibleTarget` first (equal distances keep the query's order).
    void FindSpawnPoints(engine::Vector3 centre, float radius, bool sorted);

    // ---- Configuration
    std::vector<WaveConfig> waveConfig;
    engine::Ref<engine::Transform> possibleTarget;
    std::vector<engine::Ref<engine::Transform>> spawnRadiusPoints;
    engine::LayerMask pointsSearchMask;
    float spawnDelay = 3.0f;
    int waveLaunchTimer = 5;
    float activationDelay = 0.0f;
    bool IsTDM = false;
    std::vector<engine::Ref<MWaypointGroup>> randomWalkPath;
    bool skipIntro = true;
    engine::Ref<engine::SceneObject> zombieIntroCutScene;
    engine::Ref<engine::SceneObject> playrePositionUpdater;
    engine::AssetRef<MenueSelectionStats> menuAssetFile;
    engine::AssetRef<PlayerWallet> playerWallet;
    engine::Ref<PlayerWeapons> playerWeaponsController;
    engine::Ref<PlayerPositinUpdater> positinUpdater;
    engine::Ref<engine::SceneObject> revivePanel, loadingScreen, SettingPanel, victoryPanel;
    int revivePriceGold = 3500;
    engine::Ref<engine::Text> reviveTxtAmount;
    engine::Ref<engine::Button> reviveButtonGold;
    engine::AssetRef<MultiplayerPlayersLobby> playersLobby;
    // The report.
    engine::Ref<engine::SceneObject> progressReport;
    engine::Ref<engine::UiGroup> flarePng;
    engine::Ref<engine::Text> waveNoTxt, waveRewardTxt, waveCompletionTimeTxt, waveCompletionRewardTxt, totalKillTxt,
        totalKillRewardTxt, HeadShotKillTxt, HeadShotKillRewardTxt, accuracyTxt, accuracyRewardTxt, totalRewardTxt;
    engine::AssetRef<PlayerStatsProfileInfo> StatsProfileInfo;
    engine::AssetRef<RanksProfiles> RankProfilesInfo;
    engine::Ref<RankShiftcontroller> RanksDisplayController;
    engine::Ref<engine::Image> FillBarXp, NextRankXpPng;
    engine::Ref<engine::Text> CurrentTotalXp, NextRankNo;
    engine::Ref<engine::Text> killTxt, currentWaveInfoTxt, waveCounterTxt, IncomingWaveTxt, waveClearedTxt, playerCash;
    engine::Ref<engine::SceneObject> waveIncomingMessage, waveIncomingTxtRoot, waveIncomingFlarePng;
    engine::Ref<engine::SceneObject> waveClearredMessage, waveClearedTxtRoot, waveClearedFlarePng;
    engine::Ref<engine::SceneObject> bossMsgRoot;
    engine::Ref<engine::UiGroup> flareBossMsgRoot;
    engine::Ref<engine::SceneObject> AllBossesinfoPanel, bossIntroPanel, waveIntroPanel;
    engine::Ref<engine::AudioSource> bgSoound, tensionSFX, currentSFXCounter;
    std::vector<engine::AudioClip> npcKillSFX, waveStartSFX, waveIncomingSFX, waveCompleteSFX, readyGoSFX;
    engine::AudioClip wavePanelOpenSFx, wavePanelCloseSFx, waveSurvivaPanelOpenSfx, waveSurvivaPanelCloseSfx,
        counterSfX, counterEndSFX;

    // ---- Run-time state
    int currentWave = 0;
    int waveKills = 0;
    int headShotKills = 0;
    int launchedWavedNPCs = 0;
    int launchedBoses = 0;
    int currentWaveNPC = 0;
    bool waveActivated = false;
    float elapsedTimePer = 0.0f;
    bool bossActivationInProcess = false;
    bool finalIntroCompleted = false;
    static constexpr int spawnPointCapacity = 64;
    std::array<engine::Collider*, spawnPointCapacity> spawnPoints{};  // the last launch-point search
    int spawnPointCount = 0;
    int totalKillsReward = 0;
    int totalHeadShotReward = 0;
    int timeReward = 0, accuracyReward = 0, totalWaveReward = 0;
    int totalSurvivalKills = 0, totalSurvialHeadShotKills = 0;
    int defaultGold = 0;
    bool isWaveSurvived = false;
    int waveRun = 0;  // counts activations: a spawn loop of an ended wave stops

protected:
    void onWake() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;

private:
    WaveConfig* CurrentConfig();
    bool IsFinal(int wave) const;
    int Quota() const;
    void Play(const engine::AudioClip& clip, float volume) const;
    void PlayRandom(const std::vector<engine::AudioClip>& clips, float volume) const;
    void SetPanel(engine::SceneObject* panel, const char* key, bool isActive);
    // The row of `text` (its parent) shown, sliding in from (-30, 0) in 0.25 s.
    void ShowRow(engine::Text* text) const;
    void HideRows() const;
    // Loads `scene` alone when it exists; otherwise one error line and the match is not left
    // stuck under the loading screen.
    void LeaveTo(const std::string& scene);
    std::string RestartScene() const;
    void ReportOncePerWave(int& reportedWave, const std::string& line) const;

    std::array<float, spawnPointCapacity> spawnPointDistances{};
    std::vector<engine::Ref<AIDamageComponent>> launched;  // launched and not yet counted dead
    int missingTargetWave = -1, missingBossCentreWave = -1, fullSearchWave = -1;
};
