#pragma once
// The registry of every achievement, created by the first scene that has it and kept for the
// process; copies made by later scenes destroy themselves. It answers the achievement screen's
// queries, runs the star check after each counter addition and opens the claim summary of the
// main menu.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "frontend/achievements/AchievementData.h"

namespace engine {
class Text;
}  // namespace engine

class AchievementManager : public engine::Behaviour {
    ENGINE_COMPONENT(AchievementManager, engine::Behaviour)

public:
    // The first one that woke, kept across scene loads; a later copy destroys its own object.
    static inline engine::Instance<AchievementManager, engine::At::Wake, engine::Keep::FirstAcrossLoads> Instance{
        "Instance"};

    engine::Ref<engine::SceneObject> achievementPanel;   // the achievement screen
    std::vector<engine::AssetRef<AchievementData>> achievements;   // in display order
    engine::Ref<engine::SceneObject> achievementSummaryPanel;
    engine::Ref<engine::Text> summaryMessageText;
    engine::Ref<engine::Text> summaryPendingCoinsText;
    engine::Ref<engine::Text> summaryPendingCashText;

    const std::vector<engine::AssetRef<AchievementData>>& GetAllAchievements() const { return achievements; }
    // Claimable first, then in progress, then completed; each group in display order.
    std::vector<engine::AssetRef<AchievementData>> GetSortedAchievements() const;
    int GetTotalClaimedStars() const;
    int GetClaimableCount() const;   // achievements with a claimable star

    void OpneAchievemntPanel();
    void EnableAchievementPanel();
    void DisableAchievementPanel();
    // Opens the summary of what can be claimed; nothing opens when nothing can.
    void ShowAchievementSummaryPanel();
    void HideAchievementSummaryPanel();

    // Logs, and queues a pop-up for, every unclaimed star of the key's achievements whose target
    // the counter passed from `oldProgress` to `newProgress`.
    void CheckForNewUnlocks(std::string_view trackingKey, int oldProgress, int newProgress);

protected:
    void onWake() override;

private:
    void HandOverSceneLinks(AchievementManager& survivor) const;
};
