/*
 * Serves the achievement screen and the main menu's summary from a list of achievements, and
 * reports stars as counters pass their targets. The star state comes from the AchievementData
 * queries on each call, so nothing here goes stale after a claim. One manager outlives scene loads
 * while its panels do not, so a later copy passes its own links on as it wakes. A link may be
 * empty between menus, so each use checks it first.
 */
#include "frontend/achievements/AchievementManager.h"

#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics.h"
#include "frontend/achievements/AchievementPopup.h"
#include "frontend/profile/StoredInt.h"

ENGINE_METHODS(AchievementManager, OpneAchievemntPanel, EnableAchievementPanel, DisableAchievementPanel,
               ShowAchievementSummaryPanel, HideAchievementSummaryPanel)
ENGINE_FIELDS(AchievementManager, achievementPanel, achievementSummaryPanel, summaryMessageText,
              summaryPendingCoinsText, summaryPendingCashText)

void AchievementManager::onWake() {
    // Instance already names the survivor when a copy wakes. The first manager finds itself there
    // and lends nothing.
    if (Instance && Instance.get() != this) HandOverSceneLinks(*Instance);
}

// The survivor's panels and texts belong to the scene that made it; once that scene is gone, a
// later menu's copy lends it its own.
void AchievementManager::HandOverSceneLinks(AchievementManager& survivor) const {
    auto lend = [](auto& theirs, const auto& mine) {
        // Each link is decided separately: a live one on the survivor is kept, and an empty one on
        // the copy is not passed on. The achievements list is not lent, so the survivor keeps its
        // own.
        if (!theirs && mine) theirs = mine;
    };
    lend(survivor.achievementPanel, achievementPanel);
    lend(survivor.achievementSummaryPanel, achievementSummaryPanel);
    lend(survivor.summaryMessageText, summaryMessageText);
    lend(survivor.summaryPendingCoinsText, summaryPendingCoinsText);
    lend(survivor.summaryPendingCashText, summaryPendingCashText);
}

std::vector<engine::AssetRef<AchievementData>> AchievementManager::GetSortedAchievements() const {
    std::vector<engine::AssetRef<AchievementData>> claimable, inProgress, completed;
    for (const engine::AssetRef<AchievementData>& a : achievements) {
        if (!a) continue;
        // An achievement without stars counts as completed and goes to the last group.
        if (a->IsCompleted())
            completed.push_back(a);
        else if (a->GetHighestClaimableStarIndex() >= 0)
            claimable.push_back(a);
        else
            inProgress.push_back(a);
    }
    // Appending whole groups keeps the list order inside each of them.
    claimable.insert(claimable.end(), inProgress.begin(), inProgress.end());
    claimable.insert(claimable.end(), completed.begin(), completed.end());
    return claimable;
}

int AchievementManager::GetTotalClaimedStars() const {
    int total = 0;
    for (const engine::AssetRef<AchievementData>& a : achievements)
        if (a) total += a->GetClaimedStarCount();
    return total;
}

int AchievementManager::GetClaimableCount() const {
    int count = 0;
    // Counts achievements, not stars: one with two stars waiting adds 1.
    for (const engine::AssetRef<AchievementData>& a : achievements)
        if (a && a->GetHighestClaimableStarIndex() >= 0) ++count;
    return count;
}

void AchievementManager::OpneAchievemntPanel() { EnableAchievementPanel(); }

void AchievementManager::EnableAchievementPanel() {
    // Does nothing while the panel's scene is gone.
    if (engine::SceneObject* panel = achievementPanel.get()) panel->setActive(true);
}

void AchievementManager::DisableAchievementPanel() {
    if (engine::SceneObject* panel = achievementPanel.get()) panel->setActive(false);
}

void AchievementManager::ShowAchievementSummaryPanel() {
    const int count = GetClaimableCount();
    if (count == 0) {
        engine::logInfo("[AchievementManager] No claimable achievements. Summary panel will not open.");
        return;
    }
    int pendingCoins = 0;
    int pendingCash = 0;
    for (const engine::AssetRef<AchievementData>& a : achievements) {
        if (!a) continue;
        for (int i = 0; i < static_cast<int>(a->stars.size()); ++i) {
            // Adds up every waiting star, not just the highest. With stars of 100 and 200 coins
            // both reached and unclaimed, 300 are pending. The saturated sums stop at the top of
            // the range instead of wrapping.
            if (!a->IsStarReached(i) || a->IsStarClaimed(i)) continue;
            pendingCoins = SaturatedSum(pendingCoins, a->stars[static_cast<size_t>(i)].rewardCoins);
            pendingCash = SaturatedSum(pendingCash, a->stars[static_cast<size_t>(i)].rewardCash);
        }
    }
    if (engine::Text* text = summaryMessageText.get())
        text->text = "You have " + std::to_string(count) + " Achievements to claim";
    if (engine::Text* text = summaryPendingCoinsText.get()) text->text = std::to_string(pendingCoins);
    if (engine::Text* text = summaryPendingCashText.get()) text->text = std::to_string(pendingCash);
    // Looked up after the texts are filled, so they are up to date even when there is no panel to
    // open.
    engine::SceneObject* panel = achievementSummaryPanel.get();
    if (!panel) {
        engine::logWarning("[AchievementManager] No summary panel assigned; the summary is not shown.");
        return;
    }
    panel->setActive(true);
    engine::logInfo(
        engine::format("[AchievementManager] Summary Panel | Claimable: {0} | Pending Coins: {1}, Cash: {2}", count,
                       pendingCoins, pendingCash));
}

void AchievementManager::HideAchievementSummaryPanel() {
    if (engine::SceneObject* panel = achievementSummaryPanel.get()) panel->setActive(false);
}

void AchievementManager::CheckForNewUnlocks(std::string_view trackingKey, int oldProgress, int newProgress) {
    for (const engine::AssetRef<AchievementData>& a : achievements) {
        if (!a || a->trackingKey != trackingKey) continue;
        for (int i = 0; i < static_cast<int>(a->stars.size()); ++i) {
            const int target = a->stars[static_cast<size_t>(i)].targetValue;
            // The start is excluded and the end included, so each target is passed once. Going
            // from 8 to 60 passes 10 and 50; 9 to 10 passes 10; 10 to 15 passes nothing, as 10 was
            // reached earlier. A counter that falls or stays the same passes no target. The
            // numbers are compared as given, without the 1 that GetProgress() adds for the rank.
            if (!(oldProgress < target && target <= newProgress) || a->IsStarClaimed(i)) continue;
            engine::logInfo(engine::format("[Achievement] Star {0} unlocked for '{1}'!", i + 1, a->achievementName));
            // Without a pop-up in the scene, the log line is the whole announcement.
            if (AchievementPopup* popup = AchievementPopup::Instance.get())
                popup->ShowPopup(a->achievementName, a->icon, i + 1);
        }
    }
}
