#pragma once
// The bot-match director (one per match scene), with the player's road from the killer camera
// back into the match: the death count with its interstitial wait, the new spawn point and the
// respawn countdown that ends in the player's reset.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "modes/botmatch/MultiplayerModeType.h"

class FPSPlayer;
class MultiplayerMap;
namespace engine {
class Text;
}

class MultiplayerPoolManager : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerPoolManager, engine::Behaviour)

public:
    static inline engine::Instance<MultiplayerPoolManager> instance;  // the latest director that woke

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
    void UpdatePlayerRank(int rank);
    // Head-hunt pick-ups: false adds a token to the side, true takes one back.
    void EnemyCollectedToken(bool alternateCollected);
    void CompanionsCollectedToken(bool alternateCollected);

    // Scene data
    bool isBattleRoyl = false;
    MultiplayerModeType mode = MultiplayerModeType::TeamDeathMatch;
    std::vector<engine::Ref<MultiplayerMap>> multiplayerMapPools;
    engine::EventList<> onMultiplayerSequenceStart;
    engine::EventList<> onMultiplayerSequenceEnd;  // the start countdown is over: the pools release their bots
    engine::Delegate<> onMultiplayerSequenceComplete;  // the match is over; every bot lists its DestroySelf
    engine::Ref<engine::Text> teamAKIlls, teamBKills;  // the enemy team's score, the player's team's score
    engine::Ref<engine::Text> TargetKillsTxt;          // optional
    engine::Ref<engine::Text> playerkillsTxt, playerRankTxt;
    engine::Ref<FPSPlayer> playerComponent;
    float respawnPoint = 2.0f;  // seconds before the countdown
    engine::Ref<engine::Text> respawnTxt;
    engine::Ref<engine::SceneObject> respawnPanel;
    engine::Ref<engine::SceneObject> deathrewardPanel;  // optional, shown after an interstitial wait
    engine::Ref<engine::SceneObject> AdLoadingMsg;      // optional
    engine::EventList<> onRespawnSequence;              // scene data binds the player's reset

    // State
    bool SequenceExecuted = false;
    int currentDeaths = 0;
    bool gameEnded = false;  // the end sequence has begun
    int TokensCollectedCompanions = 0, TokensCollectedEnemies = 0;

private:
    engine::Routine RespawnSequence();
    bool interstitialDue();
};
