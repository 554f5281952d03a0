#include "services/ads/AdNetworkManager.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/methods.h"

ENGINE_METHODS(AdNetworkManager, Show_InterstitialAd, ShowSmallBanner, HideBanner, ShowRectBanner, HideRectBanner,
               ShowAppOpenAd)

void AdNetworkManager::Show_InterstitialAd() { engine::logInfo("AdNetworkManager: Show_InterstitialAd (no ads yet)"); }
void AdNetworkManager::ShowSmallBanner() { engine::logInfo("AdNetworkManager: ShowSmallBanner (no ads yet)"); }
void AdNetworkManager::HideBanner() { engine::logInfo("AdNetworkManager: HideBanner (no ads yet)"); }
void AdNetworkManager::ShowRectBanner() { engine::logInfo("AdNetworkManager: ShowRectBanner (no ads yet)"); }
void AdNetworkManager::HideRectBanner() { engine::logInfo("AdNetworkManager: HideRectBanner (no ads yet)"); }
void AdNetworkManager::ShowAppOpenAd() { engine::logInfo("AdNetworkManager: ShowAppOpenAd (no ads yet)"); }
void AdNetworkManager::ShowRewarded(std::function<void()>) {
    engine::logInfo("AdNetworkManager: ShowRewarded (no ads yet)");
}

void AdNetworkManager::GrantOnMainThread(std::function<void()> rewardCallback) {
    engine::MainThread::post([callback = std::move(rewardCallback)] {
        if (!callback) return;
        try {
            callback();
        } catch (const std::exception& e) {
            engine::logError(std::string("Rewarded ad callback failed: ") + e.what());
        } catch (...) {
            engine::logError("Rewarded ad callback failed");
        }
    });
}
