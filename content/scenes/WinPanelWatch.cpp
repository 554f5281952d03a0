/*
 * Polls the HUD's win panel at the end of the frame and logs each stage the first time it is seen,
 * guarded by one flag per stage. A continue button found there is only queued as a tap; the
 * following frame starts turn it into touch input, so both calls must run every frame. Finding the
 * panel comes first, since the stored XP is sampled then and later compared. The button row starts
 * the final wait.
 */
#include "content/scenes/WinPanelWatch.h"

#include <utility>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "hud/GamePlayUIController.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "hud/results/WinGamePanel.h"

namespace {

constexpr double quitAfterButtonRow = 1.0;

bool shown(const engine::Ref<engine::SceneObject>& o) { return o && o->activeInHierarchy(); }

// Gives 0 when there is no profile info, so a missing profile reads as no XP.
int storedXp(const GeneralMultiplayerStats& stats) {
    const PlayerStatsProfileInfo* info = stats.PlayerStatsInfo.get();
    return info ? info->GetPlayerXp() : 0;
}

}  // namespace

void WinPanelWatch::say(const std::string& text) const {
    const std::string line = "[" + tag_ + "] " + text;
    if (options_.logAlways)
        engine::logAlways(engine::LogLevel::Info, line);
    else
        engine::logInfo(line);
}

WinGamePanel* WinPanelWatch::panel() const { return panel_.get(); }

// The button must carry a UiRect. Its centre is taken once, so press and release land on the same
// point even if the button moves in between.
void WinPanelWatch::tap(const engine::SceneObject& button) {
    tapAt_ = button.find<engine::UiRect>()->worldCentre();
    tapFrames_ = 1;
}

// One step per frame: queued at 1, the first call presses and moves to 2, the second releases and
// moves to 3, the third passes 3 and resets to 0, idle.
void WinPanelWatch::frameStart() {
    if (tapFrames_ == 1) engine::Input::source().touch(7, tapAt_, engine::TouchPhase::Began);
    if (tapFrames_ == 2) engine::Input::source().touch(7, tapAt_, engine::TouchPhase::Ended);
    if (tapFrames_ > 0) ++tapFrames_;
    if (tapFrames_ > 3) tapFrames_ = 0;
}

bool WinPanelWatch::frameEnd() {
    if (done_) return true;
    if (!panel_) {
        GamePlayUIController* hub = GamePlayUIController::instance.get();
        if (!hub || !shown(hub->winGamePanel)) return false;
        WinGamePanel* panel = hub->winGamePanel->find<WinGamePanel>();
        if (!panel) return false;
        panel_ = *panel;
        if (const GeneralMultiplayerStats* stats = panel->GeneralStatsDisplayPanel.get()) xpBefore_ = storedXp(*stats);
    }
    WinGamePanel& panel = *panel_;
    if (!rewardReported_ && panel.rewardCounted) {
        rewardReported_ = true;
        say("reward " + (panel.userRewardTxt ? panel.userRewardTxt->text : std::string("(none)")));
    }

    GeneralMultiplayerStats* stats = panel.GeneralStatsDisplayPanel.get();
    // The rows stand in the scene until the breakdown's start hides them; it reveals them again.
    if (stats && stats->hasStarted() && !rowsReported_ && !stats->AllStatsElements.empty() &&
        shown(stats->AllStatsElements.back())) {
        rowsReported_ = true;
        std::string rows;
        for (const engine::Ref<engine::Text>* row : {&stats->KillsTxt, &stats->HeadShotsTxt, &stats->MVP,
                                                     &stats->AccuracyTxt, &stats->WeaponExperienceTxt,
                                                     &stats->MatchPlay})
            rows += (rows.empty() ? "" : ", ") + (*row ? (*row)->text : std::string("(none)"));
        say("xp rows " + rows);
    }
    // Only the first change is logged; further gains after it stay silent.
    if (stats && !xpReported_ && storedXp(*stats) != xpBefore_) {
        xpReported_ = true;
        say("xp " + std::to_string(xpBefore_) + " -> " + std::to_string(storedXp(*stats)));
    }

    // The rank-up button is looked at before the breakdown's own, and a single tap is made for the
    // whole run.
    if (!continued_ && tapFrames_ == 0) {
        RankShiftcontroller* rankUp = stats ? stats->RanksDisplayController.get() : nullptr;
        if (rankUp && shown(rankUp->ContinueButton)) {
            continued_ = true;
            say("rank-up: " + (rankUp->CurrentAcquiredRank ? rankUp->CurrentAcquiredRank->text : std::string("(none)")));
            tap(*rankUp->ContinueButton);
        } else if (stats && shown(stats->ContinueButton)) {
            continued_ = true;
            say("continue");
            tap(*stats->ContinueButton);
        }
    }

    const engine::SceneObject* row = stats ? stats->RewardPanel.get() : nullptr;
    // A negative time means the row has not been seen. Seen at 20.0, it ends the watch on the
    // first frame at 21.0 or later.
    if (buttonRowAt_ < 0.0 && row && row->activeInHierarchy()) buttonRowAt_ = engine::time();
    if (buttonRowAt_ >= 0.0 && engine::time() >= buttonRowAt_ + quitAfterButtonRow) {
        done_ = true;
        if (options_.quitWhenDone) engine::App::quit();
    }
    return done_;
}
