#pragma once
// The bot-match director (one per match scene): it activates the map's pools when the scene
// starts, runs the start countdown that releases the bots, takes the player from the killer
// camera back into the match (the death count with its interstitial wait, the new spawn point and
// the respawn countdown that ends in the player's reset), shows both teams' scores and the
// head-hunt tokens, ends the match once with the slow-motion finish, the winner flag, the
// "_Completed" event and the result scene, and serves the pause panel's buttons.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"
#include "modes/botmatch/MultiplayerModeType.h"

class FPSPlayer;
class MultiplayerMap;
struct MenueSelectionStats;
struct MultiplayerPlayersLobby;
struct PlayerStatsProfileInfo;
struct RanksProfiles;
namespace engine {
class AudioSource;
class Image;
class Text;
}  // namespace engine

class MultiplayerPoolManager : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerPoolManager, engine::Behaviour)

public:
    static inline engine::Instance<MultiplayerPoolManager> instance;  // the latest director that woke

    // The rank as difficulty level, then every map's pools (their enable steps run in this call).
    void ActivateAllPools();
    // The start sequence, started by the intro: the HUD fades, the countdown runs in real seconds,
    // then the pools release their bots.
    engine::Routine InitiateMatch();

    // Called by the player's killer camera 3 s after a death. Nothing in a battle royale or while
    // a sequence runs; else the respawn routine starts.
    void ExecuteRespawnSequence();
    // Puts the player on a free spawn point (called by name during the sequence).
    void RespawnPlayerToNewPosition();

    // What the pools report during the match.
    // The end of the match, once; `teamA` true means the player's team lost.
    void GameEnded(bool teamA);
    void SetTeamAKills(int kills);
    void SetTeamBKills(int kills);
    void SetUpTargetKillsText(int targetKills);
    void UpdatePlayerKills(int kills);
    // The player's place in the free-for-all table; the label's tween plays again.
    void UpdatePlayerRank(int rank);
    // Head-hunt pick-ups: false adds a token to the side, true takes one back.
    void EnemyCollectedToken(bool alternateCollected);
    void CompanionsCollectedToken(bool alternateCollected);
    void UpdateTokenInterface();
    // Ends the head hunt when a side holds exactly the winning count.
    void IsAllTockensCollected();

    // Pause and leaving (buttons).
    void ShowPausePanel(bool status);
    void PausedRestart();
    void PausedHome();
    void GotoMainMenue();
    void RestartMission();
    void DelayedNextMission();
    void DelayedRestartMission();  // the selected level's environment scene alone
    void DelayedGoToMainMenue();

    // Scene data
    bool isBattleRoyl = false;
    engine::Ref<engine::SceneObject> deathrewardPanel;  // optional, shown after an interstitial wait
    engine::AssetRef<RanksProfiles> playerRank;         // the player's rank, as difficulty level
    engine::AssetRef<MultiplayerPlayersLobby> multiplayerPoolLobby;
    engine::AssetRef<MenueSelectionStats> menueSelectionStats;
    engine::AssetRef<::PlayerStatsProfileInfo> PlayerStatsProfileInfo;
    MultiplayerModeType mode = MultiplayerModeType::TeamDeathMatch;
    engine::EventList<> onMultiplayerSequenceStart;
    engine::EventList<> onMultiplayerSequenceEnd;  // the start countdown is over: the pools release their bots
    engine::Ref<FPSPlayer> playerComponent;
    int MatchStartIntroTime = 3;  // steps of 1 real second
    bool doFadeHudOnStart = true;
    std::vector<engine::Ref<MultiplayerMap>> multiplayerMapPools;
    float respawnPoint = 2.0f;  // seconds before the respawn countdown
    engine::Ref<engine::Text> respawnTxt;
    engine::Ref<engine::Text> matchStartTime;
    engine::Ref<engine::Text> teamAKIlls, teamBKills;  // the enemy team's score, the player's team's score
    engine::Ref<engine::Text> TargetKillsTxt;          // optional
    engine::Ref<engine::Text> EnemyTokensTxt, CompanionTokensTxt;
    engine::Ref<engine::Text> playerkillsTxt;
    engine::Ref<engine::SceneObject> AdLoadingMsg;  // optional
    int TotalCollectableTokens = 20;
    engine::Ref<engine::Image> FillTokenBarEnemy, FillTokenBarCompanion;
    engine::Ref<engine::Text> playerRankTxt;  // its object carries the tween that plays at each change
    engine::Ref<engine::SceneObject> matchStarting;
    engine::Ref<engine::SceneObject> victoryTxt, defeatTxt;
    engine::Ref<engine::SceneObject> respawnPanel;
    engine::Ref<engine::SceneObject> victoryPanel;
    engine::EventList<> onRespawnSequence;  // scene data binds the player's reset
    engine::Ref<engine::AudioSource> audioSource;
    engine::AudioClip counterSfx;
    engine::AudioClip matchStartSfx;  // nothing plays it
    engine::Delegate<> onMultiplayerSequenceComplete;  // the match is over; every bot lists its DestroySelf
    engine::Ref<engine::SceneObject> LoadingScreen, SettingPanel;

    // State
    bool gameEnded = false;  // the end sequence has begun
    int TokensCollectedCompanions = 0, TokensCollectedEnemies = 0;
    bool SequenceExecuted = false;
    int currentDeaths = 0;

protected:
    void onStart() override;
    // A match left during the end's slow motion (its scene unloaded) gets normal time back here:
    // the end routine that would restore it stops with this object.
    void onDisable() override;

private:
    engine::Routine RespawnSequence();
    engine::Routine OnGameEnded(bool teamA);
    bool interstitialDue();
    std::string selectedEnvironmentScene() const;
    void loadOrStay(const std::string& scene);

    bool endSlowMotion_ = false;  // the end has slowed time and not restored it yet
};

