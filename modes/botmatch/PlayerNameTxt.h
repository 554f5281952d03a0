#pragma once
// The name label of a bot's HUD world marker: the participant's name, and a number beside it (in a
// zombie team match the current wave, set when the label is enabled).
#include <string>

#include "engine/core/component.h"

namespace engine {
class Text;
class WorldMarker;
}  // namespace engine

class PlayerNameTxt : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerNameTxt, engine::Behaviour)

public:
    void UpdatePlayerName(const std::string& playerName);
    void UpdatePlayerRank(int rank);

    engine::Ref<engine::Text> playerNameTxt;
    engine::Ref<engine::Text> playerRank;
    engine::Ref<engine::WorldMarker> hudMarker;  // the marker it belongs to; no operation reads it

protected:
    void onEnable() override;
};
