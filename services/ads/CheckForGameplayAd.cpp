#include "services/ads/CheckForGameplayAd.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "frontend/GameUtils.h"

ENGINE_METHODS(CheckForGameplayAd, ShowAd)
ENGINE_FIELDS(CheckForGameplayAd, adShowwingDialog, AdTime, canTShowAd)

void CheckForGameplayAd::onStart() {
    AdTime = static_cast<float>(GameUtils::GameplayInterstitialTime);
    zeroTime = engine::time();
}

// The clock is reset only when the dialog opens, so a timer that ran out while offline (or while
// in-game ads were held back) opens the dialog on the first frame everything allows it.
void CheckForGameplayAd::onFrame() {
    tTime = engine::time() - zeroTime;
    if (tTime > AdTime && GameUtils::isInternetAvailble() && !canTShowAd && GameUtils::CanShowInGameAd) ShowAd();
}

void CheckForGameplayAd::ShowAd() {
    zeroTime = engine::time();
    tTime = 0.0f;
    if (adShowwingDialog) adShowwingDialog->setActive(true);
    else engine::logError("CheckForGameplayAd has no ad dialog to show");
}
