// A developer's tour of the ads core on "ServicesTest", with its debug lines on: an interstitial
// through the facade, the menu's free reward through the completion slot, an interstitial while
// the network is gone (its reload falls through into the back-off), the network back on carrier
// data, an interstitial once the retry loaded, and a trip to the background that brings an
// app-open ad on the return.
#include <string>

#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"

namespace {

void adsTourPilotSay(const std::string& text) { engine::logInfo("[AdsTour] " + text); }

class AdsTourPilot : public engine::Autopilot {
public:
    void frameStart() override {
        AdsHandler* facade = AdsHandler::instance.get();
        AdNetworkManager* core = AdNetworkManager::Instance();
        engine::Platform* platform = engine::PlatformRuntime::current();
        if (!core || !platform) return;
        if (!started) {
            core->showDebugs = true;   // before the manager starts
            started = true;
        }
        if (keyUpNext) {
            engine::Input::source().keyUp(engine::Key::F9);
            keyUpNext = false;
        }
        if (!facade) return;
        const double now = engine::realTime();
        switch (step) {
            case 0:
                if (now < 5.0) return;
                adsTourPilotSay("asks interstitial");
                facade->ShowInterstitialAd();
                break;
            case 1:
                if (now < 15.0) return;
                adsTourPilotSay("asks rewarded video");
                facade->ClearRewardedEvent();
                AdsHandler::OnRewardedAdCompleteEvent.add([] { adsTourPilotSay("reward granted"); });
                facade->ShowRewardedVideoAd();
                break;
            case 2:
                if (now < 25.0) return;
                pressF9();
                break;
            case 3:   // the network is gone: this interstitial's reload falls through
                if (platform->reachability() != engine::Reachability::NotReachable) return;
                adsTourPilotSay("asks interstitial");
                facade->ShowInterstitialAd();
                break;
            case 4:
                if (now < 40.0) return;
                pressF9();
                break;
            case 5:   // once the back-off's retry has filled the high tier again
                if (!core->_interstitials.count(AdNetworkManager::AdPriority::Hf) ||
                    !core->_interstitials[AdNetworkManager::AdPriority::Hf])
                    return;
                adsTourPilotSay("asks interstitial");
                facade->ShowInterstitialAd();
                break;
            case 6:
                if (now < 80.0) return;
                adsTourPilotSay("app to the background");
                platform->enterBackground();
                break;
            case 7:
                if (now < 82.0) return;
                adsTourPilotSay("app back in the foreground");
                platform->returnToForeground();
                break;
            default: return;
        }
        ++step;
    }

    void frameEnd() override {
        const engine::Platform* platform = engine::PlatformRuntime::current();
        if (!platform || platform->reachability() == reachability) return;
        reachability = platform->reachability();
        adsTourPilotSay(std::string("reachability ") + engine::reachabilityName(reachability));
    }

private:
    void pressF9() {
        engine::Input::source().keyDown(engine::Key::F9);
        keyUpNext = true;
    }

    bool started = false;
    bool keyUpNext = false;
    int step = 0;
    engine::Reachability reachability = engine::Reachability::LocalNetwork;
};

}  // namespace

ENGINE_AUTOPILOT(AdsTour, AdsTourPilot, "ServicesTest: a tour of the ads core (interstitials, the free reward, offline back-off, an app-open ad)")
