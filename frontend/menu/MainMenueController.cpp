/*
 * Runs the hub of the main menu: it reads stored assets and counters, writes them to the top bar
 * and answers the menu's buttons. Waking loads the player data, so that enabling can fill the XP
 * bar from it, show wallet and rank, and count the entry. Starting then sets cursor and time,
 * schedules the banner calls and launches OfferCheck, which reads the count that enabling has
 * already raised. Assets, labels and services are looked up at the moment of use, and a missing
 * one is skipped or logged while the remaining steps go on.
 */
#include "frontend/menu/MainMenueController.h"

#include <string>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/device/device_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "frontend/achievements/AchievementManager.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/profile/StoredInt.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/OfferPanelsController.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/InAppReviewOnce.h"
#include "services/util/Invoker.h"

ENGINE_METHODS(MainMenueController, UpdateGameEconomy, UpdateCurrentProfileStats, ModeSelected, ExitGame, OpenLink,
               AddInfo, CampaignAd, ShowAd, ShowBanner, HideLeftBanner, ShowUnlockAllWeaponsOffer, ShowFundsOffer,
               PlayGame, Rateus)
ENGINE_FIELDS(MainMenueController, coinsTxt, cashTxt, medicsTxt, grenadesTxt, laucherStreaksTxt, gunnerStreaksTxt,
              CurrentRank, CurrentRankImg, FillBarXpTopBar, diamondsTxt, PlayerName, UseLogger, frequency)

namespace {
void show(const engine::Ref<engine::Text>& label, int value) {
    if (engine::Text* text = label.get()) text->text = std::to_string(value);
}
}  // namespace

void MainMenueController::onWake() {
    if (PlayerStatsProfileInfo* info = PlayerInfo.get()) info->LoadPlayerData();
    else engine::logError("MainMenueController: PlayerInfo is not set; the statistics are not loaded");
}

void MainMenueController::onEnable() {
    HideBanners();
    UpdateGameEconomy();
    UpdateCurrentProfileStats();
    // Enabling the same menu again counts again, while OfferCheck is launched from onStart alone,
    // so the count can rise without an offer check.
    AddToStoredInt(entryCountKey, 1);
    if (AchievementManager* achievements = AchievementManager::Instance.get()) achievements->ShowAchievementSummaryPanel();
}

// Only with the ads facade: a menu started on its own has none.
void MainMenueController::HideBanners() {
    AdsHandler* facade = AdsHandler::instance.get();
    // This return comes before the review as well, so without the facade even a review service
    // that is present is not asked.
    if (!facade) return;
    if (InAppReviewOnce* review = InAppReviewOnce::Instance.get()) review->TryShowReview();
    facade->HideAds();
}

void MainMenueController::onStart() {
    engine::Input::setCursorLock(engine::CursorLock::None);
    engine::Input::setCursorVisible(true);
    startRoutine(OfferCheck());
    engine::setTimeScale(1.0f);
    // Must follow setTimeScale, because the step is derived from the current scale: 0.02 × 1 gives
    // 0.02, while a scale still at 0.1 would give 0.002.
    engine::setFixedStep(0.02f * engine::timeScale());
    // The delays, not the order of these two lines, decide what runs first: HideLeftBanner has
    // delay 0 and ShowBanner follows at 1 second. Both are virtual, so a derived hub can supply
    // the behaviour.
    Invoker::InvokeDelayed(Invokable(self(), [this] { ShowBanner(); }), 1.0f);
    Invoker::InvokeDelayed(Invokable(self(), [this] { HideLeftBanner(); }), 0.0f);
    // These are plain values, yet they are logged at error level, and the tests look for them at
    // that level.
    engine::logError("Refresh Rate Setting Int : " + std::to_string(GameUtils::BannerRefreshRate));
    engine::logError("SmallBannerIndex : " + std::to_string(GameUtils::SmallBannerIndex));
    engine::logError("BigBannerIndex : " + std::to_string(GameUtils::BigBannerIndex));
}

// With the entry counted on enable, the first entry shows no offer, the second does, and so on.
// A count below 0 (a damaged store) shows none.
engine::Routine MainMenueController::OfferCheck() {
    co_await engine::waitSeconds(0.5f);
    OfferPanelsController* offers = OfferPanelsController::instance.get();
    if (!offers) co_return;
    const int entries = PlayerEntryInMainMenue();
    const int every = GameUtils::IAPFrequency;
    // A frequency of 0 or less turns offers off; it is tested first because a remainder by 0 is
    // undefined. With a frequency of 2, entry 3 leaves 1 and shows nothing, entry 4 leaves 0 and
    // shows the offer.
    if (every > 0 && entries >= 0 && entries % every == 0) offers->ShowOffer();
}

int MainMenueController::PlayerEntryInMainMenue() {
    // A missing count reads as 0, which leaves no remainder in OfferCheck, so the check relies on
    // the entry having been counted before.
    const int entries = StoredInt(entryCountKey).value_or(0);
    engine::logError("Player Entry In Main Menu : " + std::to_string(entries));
    return entries;
}

void MainMenueController::UpdateGameEconomy() {
    const PlayerWallet* wallet = playerWallet.get();
    if (!wallet) {
        engine::logError("MainMenueController has no wallet; the top bar is not updated");
        return;
    }
    // The cash label takes the diamond balance; diamondsTxt is not written here.
    show(cashTxt, wallet->GetDiamonds());
    show(coinsTxt, wallet->GetCoins());
    show(medicsTxt, wallet->GetMedics());
    show(grenadesTxt, wallet->GetGrenades());
    show(laucherStreaksTxt, wallet->GetLauncherStreak());
    show(gunnerStreaksTxt, wallet->GetGunnerStreak());
}

void MainMenueController::UpdateCurrentProfileStats() {
    const RanksProfiles* ranks = RankProfileStats.get();
    if (!ranks) {
        engine::logError("MainMenueController: RankProfileStats is not set; the rank is not shown");
        return;
    }
    const int rank = ranks->GetCurrentRank();
    // The stored index starts at 0, so index 2 is shown as 3, while the badge lookup below takes
    // the index itself.
    show(CurrentRank, rank + 1);
    if (engine::Image* badge = CurrentRankImg.get()) badge->sprite = ranks->GetRankProfileInfo(rank).rankSprite;
    // Checked only after rank and badge are written, so those two appear even when the player data
    // is unset.
    const PlayerStatsProfileInfo* info = PlayerInfo.get();
    if (!info) {
        engine::logError("MainMenueController: PlayerInfo is not set; the XP bar is not shown");
        return;
    }
    if (engine::Image* bar = FillBarXpTopBar.get())
        bar->setFillAmount(RanksProfiles::XpFraction(info->GetPlayerXp(), ranks->GetCurrentTargetXpToNextRank()));
}

void MainMenueController::ModeSelected(engine::AssetRef<LevelDataFile> level) {
    if (MenueSelectionStats* stats = menueStats.get()) stats->selectedLevel = std::move(level);
    else engine::logError("MainMenueController: menueStats is not set; the level is not stored");
}

void MainMenueController::ExitGame() {
    // A running platform receives the request through its device; App::quit is the fallback when
    // there is none.
    if (engine::Platform* platform = engine::PlatformRuntime::current()) platform->device().quit();
    else engine::App::quit();
}

// Scene data binds the links; the device opens only those of its allow list.
void MainMenueController::OpenLink(std::string url) {
    if (engine::Platform* platform = engine::PlatformRuntime::current()) platform->device().openLink(url);
    else engine::logError("MainMenueController.OpenLink: no device service; the link is not opened");
}

void MainMenueController::AddInfo() {
    if (PlayerStatsProfileInfo* info = PlayerInfo.get()) info->AddPlayerDeaths(5);
    else engine::logError("MainMenueController: PlayerInfo is not set; no deaths added");
}

void MainMenueController::CampaignAd() {
    // The call returns the raised total, which is then copied to GameUtils, so both agree
    // afterwards. At 2147483647 the total stays put instead of wrapping.
    const int count = AddToStoredInt(campaignAdsKey, 1);
    GameUtils::CampaignAdFrequency = count;
    engine::logInfo("CampaignAd");
    engine::logInfo("Campaign Ads : " + std::to_string(count));
}

void MainMenueController::ShowAd() { engine::logInfo("ShowAd"); }
