#pragma once
// A stand-in ads core that records each show and hide the facade forwards, with the real time of
// the call.
#include <string>
#include <vector>

#include "services/ads/testing/ads_core_stand_in.h"

class AdsCallRecorder : public AdsCoreStandIn {
    ENGINE_COMPONENT(AdsCallRecorder, AdsCoreStandIn)

public:
    std::vector<std::string> calls;
    std::vector<double> callTimes;   // real time of each call

    void Show_InterstitialAd() override { record("Show_InterstitialAd"); }
    void ShowSmallBanner() override { record("ShowSmallBanner"); }
    void HideBanner() override { record("HideBanner"); }
    void ShowRectBanner(BannerCallback) override { record("ShowRectBanner"); }
    void HideRectBanner() override { record("HideRectBanner"); }
    void ShowAppOpenAd() override { record("ShowAppOpenAd"); }

protected:
    // Adds `what` with the real time of the call.
    void record(const char* what);
};
