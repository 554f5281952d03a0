/*
 * Plays one rank-up each time the panel is enabled. A result screen passes its XP figures through
 * Init, then enabling starts the RankUp routine, which sends the event, raises the stored rank and
 * fills in badges and names before its first wait. After the delays the routine runs the XP bar
 * from the gained figure to gained plus balance plus a bonus, reading the two fields set by Init,
 * and ends by showing the continue button. ShiftSequence holds the running routine so that
 * disabling or closing can stop it.
 */
#include "frontend/profile/RankShiftcontroller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/graphics.h"
#include "frontend/profile/RankedPreviewItemsHandler.h"
#include "frontend/profile/RanksProfiles.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(RankShiftcontroller, CloseAndShowRewardPanel, PushAnalyticEvent)
ENGINE_FIELDS(RankShiftcontroller, CurrentAcquiredRankImg, CurrentAcquiredRankName, BeatTxt, PreviousRankImg,
              PreviousRankName, NextRankImg, NextRankName, AcquiredRankXp, NextRankXp, CurrentAcquiredRank, FillBarImg,
              MainRankPanel, FillBarBg, ContinueButton, rewardPanel, RankRewardsHandler, previousRankXpGained,
              previousRankXpBalance)

namespace {

// The three helpers skip an empty reference, so a panel with some parts left unset still ranks up.
void setText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

void setSprite(const engine::Ref<engine::Image>& image, const std::string& sprite) {
    if (engine::Image* i = image.get()) i->sprite = sprite;
}

void setActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.get()) o->setActive(active);
}

}  // namespace

// Call this before enabling the panel. The fill loop reads both fields anew on each pass, so a
// call during the run would shift the bar.
void RankShiftcontroller::Init(float gained, float balance) {
    previousRankXpGained = gained;
    previousRankXpBalance = balance;
    engine::logError([&] { return "Previous Ranks Xp value : " + engine::toText(gained); });
    engine::logError([&] { return "Previous Ranks Xp Balance : " + engine::toText(balance); });
}

void RankShiftcontroller::onEnable() {
    ShiftSequence = startRoutine(RankUp());
    engine::Input::setCursorLock(engine::CursorLock::None);
}

void RankShiftcontroller::onDisable() {
    // Hidden here so that the next enabling starts without the button and shows it only when its
    // own run ends.
    setActive(ContinueButton, false);
    stopRoutine(ShiftSequence);
}

void RankShiftcontroller::CloseAndShowRewardPanel() {
    setActive(rewardPanel, true);
    object().setActive(false);
    stopRoutine(ShiftSequence);
}

void RankShiftcontroller::PushAnalyticEvent() {
    AdsHandler* ads = AdsHandler::instance.get();
    if (!ads) return;
    const RanksProfiles* ranks = RankProfiles.get();
    if (!ranks) {
        engine::logError("RankShiftcontroller.PushAnalyticEvent: RankProfiles is not set");
        return;
    }
    ads->LogEvent("Rank_Acquired_" + std::to_string(ranks->GetCurrentRank() + 1));
}

// Steps up to the first wait run in the enabling frame, so the rank-up has happened even when the
// panel is disabled before its animation ends.
engine::Routine RankShiftcontroller::RankUp() {
    RanksProfiles* ranks = RankProfiles.get();
    if (!ranks) {
        // Without a rank table nothing can be shown; the button lets the result screen go on.
        engine::logError("RankShiftcontroller: RankProfiles is not set; no rank-up");
        setActive(ContinueButton, true);
        co_return;
    }
    PushAnalyticEvent();   // before the rank-up: the event names the rank being left + 1
    ranks->NewRankAcquired();

    // Read after NewRankAcquired, so this is the new index and rank - 1 is the one just left.
    const int rank = ranks->GetCurrentRank();
    const RankProfileInfo previous = ranks->GetRankProfileInfo(rank - 1);
    const RankProfileInfo next = ranks->GetRankProfileInfo(rank + 1);
    const RankProfileInfo current = ranks->GetRankProfileInfo(rank);
    // Indexes count from 0 and the text from 1. Index 5 in a table limited to 3 gives min(6, 3) =
    // 3; the outer max keeps the text at 1 or more even for a limit of 0.
    const int shownRank = std::max(1, std::min(rank + 1, ranks->GetTotalRanksLimit()));
    setText(CurrentAcquiredRank, "Rank <color=yellow>" + std::to_string(shownRank));
    setSprite(CurrentAcquiredRankImg, current.rankSprite);
    setText(CurrentAcquiredRankName, current.rankName);
    setSprite(PreviousRankImg, previous.rankSprite);
    setText(PreviousRankName, previous.rankName);
    setSprite(NextRankImg, next.rankSprite);
    setText(NextRankName, next.rankName);
    // The limit keeps the share below 100: index 9 gives 94 to 98, while index 10 would start at
    // 104.
    if (BeatTxt && rank <= beatRankLimit) {
        const int beaten = rank * 10 + engine::Random::range(4, 9);   // 4 to 8
        setText(BeatTxt, "You beat <color=yellow>" + std::to_string(beaten) + "%</color> of the players in rank");
    }

    co_await engine::waitSeconds(panelDelay);
    setActive(MainRankPanel, true);
    co_await engine::waitSeconds(panelDelay);

    const int target = current.targetXp;
    if (engine::Text* label = NextRankXp.get()) label->text.reserve(64);   // the bar's texts fit
    // Written before the bar is activated, so its first visible frame already carries the starting
    // figure.
    WriteXpText(previousRankXpGained, target);
    setActive(FillBarBg, true);
    co_await engine::nextFrame();

    double elapsed = 0.0;   // summed in double, so 120 frames of 1/60 s make the full 2 s
    while (elapsed < fillSeconds) {
        elapsed += engine::frameTime();
        // The clamp cuts off the last frame's overshoot, so the run ends exactly on the final
        // figure. With 1000 gained, a balance of 150 and t = 0.5, shown is 1000 + 250 x 0.5 =
        // 1125.
        const float t = std::clamp(static_cast<float>(elapsed / fillSeconds), 0.0f, 1.0f);
        const float shown = previousRankXpGained + (previousRankXpBalance + fillBonusXp) * t;
        WriteXpText(shown, target);
        // A table without a target for this rank shows the bar full rather than nothing.
        if (engine::Image* fill = FillBarImg.get())
            fill->setFillAmount(target > 0 ? shown / static_cast<float>(target) : 1.0f);
        co_await engine::nextFrame();
    }
    setActive(ContinueButton, true);
}

// Truncation goes toward zero, so 999.9 is written as 999 and the text never runs ahead of the XP
// reached.
void RankShiftcontroller::WriteXpText(float xp, int target) {
    if (engine::Text* label = NextRankXp.get())
        RanksProfiles::WriteXpText(label->text, std::trunc(static_cast<double>(xp)), target);
}
