#pragma once
// The director of a free-for-all scene: the bot-match director with the scene's score rows.
#include <vector>

#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/PlayerBlockFFA.h"

class MultiplayerFreeForAll : public MultiplayerPoolManager {
    ENGINE_COMPONENT(MultiplayerFreeForAll, MultiplayerPoolManager)

public:
    std::vector<PlayerBlockFFA> playerBlock;  // nothing reads it

protected:
    void onStart() override;
};
