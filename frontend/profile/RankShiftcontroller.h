#pragma once
// The rank-up panel every result screen shares. A result screen hands it the XP figures with
// `Init` and enables it; each enabling performs one rank-up at once (event, stored rank, badges
// and names), then animates the XP bar into the new rank and offers the continue button, which
// content binds to `CloseAndShowRewardPanel`. The panel stays open until that press.
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
struct RanksProfiles;
struct PlayerStatsProfileInfo;
class RankedPreviewItemsHandler;

class RankShiftcontroller : public engine::Behaviour {
    ENGINE_COMPONENT(RankShiftcontroller, engine::Behaviour)

public:
    // The XP shown when the target was reached, and what was still to be added beyond it.
    void Init(float previousRankXpGained, float previousRankXpBalance);
    // Reached from the panel's continue button: the caller's next panel, and this one closes.
    void CloseAndShowRewardPanel();
    // "Rank_Acquired_" + the current rank index + 1, when the ads facade exists.
    void PushAnalyticEvent();

    // Scene data
    engine::AssetRef<RanksProfiles> RankProfiles;
    engine::AssetRef<PlayerStatsProfileInfo> StatsFile;   // not read
    engine::Ref<engine::Image> CurrentAcquiredRankImg;
    engine::Ref<engine::Text> CurrentAcquiredRankName;
    engine::Ref<engine::Text> BeatTxt;                     // optional
    engine::Ref<engine::Image> PreviousRankImg;
    engine::Ref<engine::Text> PreviousRankName;
    engine::Ref<engine::Image> NextRankImg;
    engine::Ref<engine::Text> NextRankName;
    engine::Ref<engine::Text> AcquiredRankXp;              // not read
    engine::Ref<engine::Text> NextRankXp;                  // "<xp>/<target>"
    engine::Ref<engine::Text> CurrentAcquiredRank;
    engine::Ref<engine::Image> FillBarImg;
    engine::Ref<engine::SceneObject> MainRankPanel, FillBarBg, ContinueButton;
    engine::Ref<engine::SceneObject> rewardPanel;          // set by whoever places the panel
    engine::Ref<RankedPreviewItemsHandler> RankRewardsHandler;

    // State
    engine::RoutineHandle ShiftSequence;   // the running rank-up routine
    float previousRankXpGained = 0.0f;
    float previousRankXpBalance = 0.0f;

    // The routine's timing, in scaled seconds.
    static constexpr float panelDelay = 1.0f;       // before the main panel, and after it
    static constexpr float fillSeconds = 2.0f;      // the bar's run into the new rank
    static constexpr float fillBonusXp = 100.0f;    // added to the balance over the bar's run
    static constexpr int beatRankLimit = 9;         // the "You beat" line up to this rank index

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine RankUp();
    // NextRankXp := whole part of `xp` + "/" + target, written into the label's own text.
    void WriteXpText(float xp, int target);
};
