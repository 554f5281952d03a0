#pragma once
// The result screens' list of streaks earned in the match: one entry per recorded name, every
// 0.15 s, each with a picture of its own; 2 s after the last it hides itself and reports done.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"

struct MultiplayerPlayersLobby;

class InGameStreaksReward : public engine::Behaviour {
    ENGINE_COMPONENT(InGameStreaksReward, engine::Behaviour)

public:
    engine::AssetRef<MultiplayerPlayersLobby> Lobby;
    engine::Ref<engine::SceneObject> StreaksPrefab;  // entry: image, text label in a child
    std::vector<std::string> AllStreakSprites;       // used up as entries take them
    engine::Ref<engine::SceneObject> ContainerRoot;
    engine::EventList<> OnStreaksComplete;

protected:
    void onEnable() override;

private:
    engine::Routine ShowStreaks();
    void AddEntry(const std::string& streak);
};
