#pragma once
// The bot-match director (one per match scene), with the player's road from the killer camera
// back into the match: the death count with its interstitial wait, the new spawn point and the
// respawn countdown that ends in the player's reset.
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"

class FPSPlayer;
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

    // Scene data
    bool isBattleRoyl = false;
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

private:
    engine::Routine RespawnSequence();
    bool interstitialDue();
};
