#pragma once
// The free-for-all standings panel of the match scene, opened by the director when the match
// ends. When it is enabled it pops in, fills one row per participant of each active pool (name,
// kills, deaths, kill/death ratio), shows the player's place ("1st", "2nd", ...) and counts the
// result in the lifetime statistics: first place a victory, second and third a loss, lower
// places neither. Then it slides up and its rows pop in one by one.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"
#include "hud/results/VictoryStatsFFA.h"

namespace engine {
class Text;
class UiRect;
}  // namespace engine
class MultiplayerPool;
struct PlayerStatsProfileInfo;

class FFAVictoryStats : public engine::Behaviour {
    ENGINE_COMPONENT(FFAVictoryStats, engine::Behaviour)

public:
    // "1st", "2nd", "3rd", then the number and "th" (4th, 11th, 21th, ...); `place` counts from 0.
    static std::string PlaceText(int place);

    // Scene data
    engine::AssetRef<PlayerStatsProfileInfo> PlayerStatsProfile;
    engine::Ref<engine::UiRect> VictoryRoot;
    engine::Ref<engine::Text> PlayersPlaceTxt;
    std::vector<engine::Ref<MultiplayerPool>> AllPlayerPools;
    std::vector<VictoryStatsFFA> VictoryStatsFFAs;   // the rows, in standings order

    static constexpr float popFromScale = 3.0f;
    static constexpr float rootPopSeconds = 0.15f;
    static constexpr float holdSeconds = 0.35f;
    static constexpr float slideUp = 200.0f;
    static constexpr float slideSeconds = 0.5f;
    static constexpr float rowsDelay = 0.4f;
    static constexpr float rowPopSeconds = 0.35f;
    static constexpr float rowSeconds = 0.4f;

protected:
    void onEnable() override;

private:
    engine::Routine ShowStats();
    void FillPool(const MultiplayerPool& pool);
};
