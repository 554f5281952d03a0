/*
 * Answers whether the network can be used and puts the shared static settings back to their launch
 * values when the engine resets. The statics live as long as the process, so without that reset
 * one engine run would pass its choices on to the next.
 */
#include "frontend/GameUtils.h"

#include "engine/core/reset.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"

// With no current platform the answer is true: only an explicit NotReachable counts as offline.
bool GameUtils::isInternetAvailble() {
    const engine::Platform* platform = engine::PlatformRuntime::current();
    return !platform || platform->reachability() != engine::Reachability::NotReachable;
}

namespace {

// A new engine (each test) starts from the launch values, as a new process does.
void applyLaunchValues() {
    // These values repeat the initialisers in GameUtils.h. Change both together, and add each new
    // field here, or a run after a reset starts differently from a new process.
    GameUtils::Latest_DisableMainMenuInterstial = false;
    GameUtils::Latest_DisableMainMenuInterstial_2 = false;
    GameUtils::Latest_DisableMainMenuInterstial_3 = false;
    GameUtils::Latest_ShowAd_AfterWavesCount = 2;
    GameUtils::Latest_MP_ShowAdAfterDeathCount = 1;
    GameUtils::ShowMPInterstialOnDeath = 2;
    GameUtils::openSpecialScreenRequest = false;
    GameUtils::userDirectedZoom = false;
    GameUtils::specialScreeToOpen = MenueScreenType::UnKnown;
    GameUtils::prioritzeShopPanel = ShopScreenType::Weapons;
    GameUtils::userPressedFPS = true;
    GameUtils::isPlayerFiring = false;
    GameUtils::userDefinedZoomed = false;
    GameUtils::weaponStreakAcitve = false;
    GameUtils::InAutoShootTargetAim = false;
    // Drops the reference to a weapon from the previous run.
    GameUtils::currentSelectedStreak = nullptr;
    GameUtils::offerPanelsFrequency = 0;
    GameUtils::CampaignAdFrequency = 0;
    GameUtils::ModeSetting = 3;
    GameUtils::WeaponSetting = 1;
    GameUtils::ShowGameplayInterstitial = 0;
    GameUtils::GameplayInterstitialTime = 180;
    GameUtils::ShowGadsMe = 0;
    GameUtils::BannerRefreshRate = 60;
    GameUtils::SmallBannerIndex = 0;
    GameUtils::BigBannerIndex = 0;
    GameUtils::IAPFrequency = 2;
    GameUtils::PlayerXpMultiplier = 1.0f;
    GameUtils::PlayerFallIndex = 0;
    GameUtils::DoHideLeftBannerAd = true;
    GameUtils::CanShowInGameAd = true;
    GameUtils::SelectedEpisodeNum = 1;
    GameUtils::SelectedMissionNum = 1;
    GameUtils::ModeSelectedName.clear();
}
ON_ENGINE_RESET(applyLaunchValues)

}  // namespace
