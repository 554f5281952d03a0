#pragma once
// One side's participant pool of a bot match: its score rows, kept in standings order.
#include <memory>

#include "engine/core/component.h"
#include "modes/botmatch/PlayerBlockFFA.h"

class MultiplayerPool : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerPool, engine::Behaviour)

public:
    MultiplayerPool() = default;
    // A copied pool keeps its own rows (copies of the original's), never the original's list.
    MultiplayerPool(const MultiplayerPool& other)
        : Super(other), playerBlocksFFA(std::make_shared<PlayerBlockList>(*other.playerBlocksFFA)) {}
    MultiplayerPool& operator=(const MultiplayerPool&) = delete;

    std::shared_ptr<PlayerBlockList> playerBlocksFFA = std::make_shared<PlayerBlockList>();
    float minshootRange = 10.0f, maxShootRange = 30.0f;  // bounds of a launched bot's shooting range
};
