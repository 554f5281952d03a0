#pragma once
// The free-for-all pool variant: every row launches and relaunches its own bot from its own
// template (`PlayerBlockFFA::LaunchNPC`), and a death only brings the victim back and credits a
// bot killer's row; nothing else is counted.
#include "modes/botmatch/MultiplayerPool.h"

class MultiplayerPoolFFA : public MultiplayerPool {
    ENGINE_COMPONENT(MultiplayerPoolFFA, MultiplayerPool)

public:
    // Every row in list order, each launch awaited: no intro places, no gaps.
    engine::Routine LaunchInitialStream() override;
    void OnNpcDeath(const std::string& playerName, engine::Ref<engine::Transform> attacker,
                    engine::Ref<engine::SceneObject> killedNPC) override;
    void PlayerDied() override;

protected:
    void onStart() override;
};
