/*
 * Plays the end-of-match reveal as one routine started from onStart, with fixed waits between its
 * rows. The percentage figures run beside it as a chain of their own, in which the end of one
 * tween starts the next. The routine stores the scene's gain in `rewardAcquired`, and both
 * double-reward methods read that field, so they pay nothing until the coin row has been reached.
 * Match totals come through small getters that fall back to a defeat and zeros when the director
 * is not linked.
 */
#include "modes/zombie/ZombieSurvivalVictoryPanel.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerWallet.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "services/ads/AdsHandler.h"

// DoublReward is left out on purpose: it pays only from an earned rewarded video.
ENGINE_METHODS(ZombieSurvivalVictoryPanel, WatchVideoForDoubleReward, RevealStats)
ENGINE_FIELDS(ZombieSurvivalVictoryPanel, survivalWaveManager, victoryPanel, defeatPanel, completionTxt,
              headShotPerceTxt, accuracyTxt, totalKillsTxt, headShotKillsTxt, totalGoldAcquiredTxt, buttonPanels,
              doubleRewardButton, rewardAcquired)

namespace {

// The start scale is set at once, so the object does not show at its old size before the tween's
// first step. The tween is returned so that the caller can chain on its end.
engine::Tween scaleIn(engine::Transform& t, float from) {
    t.setLocalScale(engine::Vector3{from, from, from});
    engine::Tween tween = engine::scaleTo(t, 1.0f, ZombieSurvivalVictoryPanel::rowRevealSeconds);
    tween.setEase(engine::Ease::OutBounce);
    return tween;
}

// Both headers are scaled, the hidden one too; only `active` decides which one is seen.
void header(engine::UiRect* rect, bool active) {
    if (!rect) return;
    rect->object().setActive(active);
    scaleIn(rect->transform(), 5.0f);
}

}  // namespace

// Stay in float here: 29 of 100 rounds to exactly 29 before the cut, while the same sum in double
// gives 28.999... and would show 28. 2 of 3 gives 66.
int ZombieSurvivalVictoryPanel::HeadShotRate(int kills, int headShots) {
    const int k = kills == 0 ? 1 : kills;
    return static_cast<int>(std::trunc(static_cast<float>(headShots) / static_cast<float>(k) * 100.0f));
}

void ZombieSurvivalVictoryPanel::onStart() {
    if (!survivalWaveManager)
        engine::logError(object().path() + ": no survivalWaveManager; the panel shows a defeat without totals");
    startRoutine(RevealStats());
}

bool ZombieSurvivalVictoryPanel::Survived() const {
    return survivalWaveManager && survivalWaveManager->isWaveSurvived;
}

int ZombieSurvivalVictoryPanel::TotalKills() const {
    return survivalWaveManager ? survivalWaveManager->totalSurvivalKills : 0;
}

int ZombieSurvivalVictoryPanel::TotalHeadShots() const {
    return survivalWaveManager ? survivalWaveManager->totalSurvialHeadShotKills : 0;
}

engine::Tween ZombieSurvivalVictoryPanel::RevealRow(engine::Text* text, std::string value, float from) {
    // The empty tween tells the Show... methods that nothing will complete, so they must call
    // their successor themselves.
    if (!text) return {};
    text->text = std::move(value);
    engine::Transform* parent = text->transform().parent();
    engine::SceneObject& row = parent ? parent->object() : text->object();
    row.setActive(true);
    return scaleIn(row.transform(), from);
}

engine::Routine ZombieSurvivalVictoryPanel::RevealStats() {
    // Read once, so the headers and the interstitial at the end agree even if the director's flag
    // changes during the waits.
    const bool survived = Survived();
    header(victoryPanel.get(), survived);
    header(defeatPanel.get(), !survived);
    co_await engine::waitSeconds(1.0f);

    // Returns at once: its figures appear at about 1, 1.25 and 1.5 s while this routine waits for
    // the kills row at 2.5 s.
    ShowCompletionRow();
    co_await engine::waitSeconds(1.5f);

    RevealRow(totalKillsTxt.get(), std::to_string(TotalKills()), 0.0f);
    co_await engine::waitSeconds(0.35f);
    RevealRow(headShotKillsTxt.get(), std::to_string(TotalHeadShots()), 0.0f);
    co_await engine::waitSeconds(0.35f);

    if (const PlayerWallet* wallet = playerWallet.get()) {
        const int defaultGold = survivalWaveManager ? survivalWaveManager->defaultGold : 0;
        // A balance of 3500 with 1000 at the start gives 2500; a scene that cost coins gives a
        // negative number, which is shown as it is. Without a wallet the field keeps its value, 0
        // by default.
        rewardAcquired = wallet->GetCoins() - defaultGold;
        RevealRow(totalGoldAcquiredTxt.get(), std::to_string(rewardAcquired), 0.0f);
    } else {
        engine::logError(object().path() + ": no playerWallet; no coins gained shown");
    }
    co_await engine::waitSeconds(1.0f);

    if (buttonPanels) buttonPanels->object().setActive(true);
    // Must follow the coin row, which sets the gain, and runs in the same step as the buttons'
    // activation, so a useless button does not flash up.
    if (rewardAcquired <= 0) HideDoubleReward();
    if (survived)
        if (AdsHandler* ads = AdsHandler::instance.get()) ads->ShowInterstitialAd();
}

// The three figures follow one another, each as the previous one's reveal ends.
void ZombieSurvivalVictoryPanel::ShowCompletionRow() {
    engine::Tween tween = RevealRow(completionTxt.get(), "COMPLETION   100%", 5.0f);
    // A missing text must not break the chain, so the next figure starts right away.
    if (!tween) return ShowHeadShotRow();
    const engine::Ref<ZombieSurvivalVictoryPanel> me = self();
    tween.onComplete([me] { me->ShowHeadShotRow(); }, [me] { return static_cast<bool>(me); });
}

void ZombieSurvivalVictoryPanel::ShowHeadShotRow() {
    const int rate = HeadShotRate(TotalKills(), TotalHeadShots());
    engine::Tween tween = RevealRow(headShotPerceTxt.get(), "HEASHOTS    " + std::to_string(rate) + "%", 5.0f);
    if (!tween) return ShowAccuracyRow();
    const engine::Ref<ZombieSurvivalVictoryPanel> me = self();
    tween.onComplete([me] { me->ShowAccuracyRow(); }, [me] { return static_cast<bool>(me); });
}

void ZombieSurvivalVictoryPanel::ShowAccuracyRow() {
    // The accuracy is drawn, not measured: 70 to 79, as the upper bound is excluded, or 0 without
    // kills.
    const int accuracy = TotalKills() != 0 ? engine::Random::range(70, 80) : 0;
    RevealRow(accuracyTxt.get(), "ACCURACY    " + std::to_string(accuracy) + "%", 5.0f);
}

void ZombieSurvivalVictoryPanel::HideDoubleReward() {
    if (doubleRewardButton) doubleRewardButton->setActive(false);
}

void ZombieSurvivalVictoryPanel::DoublReward() {
    if (rewardAcquired <= 0) {
        // A scene that cost coins (a revive for gold) would otherwise take them a second time.
        HideDoubleReward();
        return;
    }
    PlayerWallet* wallet = playerWallet.get();
    if (!wallet) {
        engine::logError(object().path() + ": no playerWallet; the double reward pays nothing");
        return;
    }
    // `rewardAcquired` is kept, so every call adds the same sum: 3500 becomes 6000, then 8500.
    wallet->AddCoins(rewardAcquired);
    if (engine::Text* text = totalGoldAcquiredTxt.get()) text->text = std::to_string(wallet->GetCoins());
}

void ZombieSurvivalVictoryPanel::WatchVideoForDoubleReward() {
    if (rewardAcquired <= 0) {
        HideDoubleReward();
        return;
    }
    // DoublReward is handed over, not called; it checks the gain and the wallet again when it
    // runs, since time passes in between.
    AdsHandler::ShowRewardedThenGrant("ZombieSurvivalVictoryPanel", *this, &ZombieSurvivalVictoryPanel::DoublReward);
}
