#pragma once
#include <functional>

#include "engine/core/component.h"

// The ads core: consent, the ads SDK, loaded ads per price tier and the two banners. Until its own
// work lands it offers only what the facade calls, each a logged no-op; the operations are
// virtual so a recording core can stand behind the facade in tests.
class AdNetworkManager : public engine::Behaviour {
    ENGINE_COMPONENT(AdNetworkManager, engine::Behaviour)

public:
    virtual void Show_InterstitialAd();
    virtual void ShowSmallBanner();
    virtual void HideBanner();
    virtual void ShowRectBanner();
    virtual void HideRectBanner();
    virtual void ShowAppOpenAd();
    // `rewardCallback` (possibly empty) runs once per earned reward, on the main thread.
    virtual void ShowRewarded(std::function<void()> rewardCallback);

protected:
    // The reward handler: hands the callback to the main thread and runs it there when it is not
    // empty; what it throws is logged and goes no further. Any thread.
    static void GrantOnMainThread(std::function<void()> rewardCallback);
};
