#pragma once
// The ad unit identifiers: the one place they live, read by the ads core. The repository holds
// only fake identifiers; the shipped ones are the owner's. Never log or show a value whole.
#include <string>

#include "engine/data/assets.h"

struct AdIds {
    std::string AppId;            // not read by the game
    // Small banner: the default, then the high and medium tiers
    std::string bannerId, bannerHfId, bannerMfId;
    // Medium rectangle: the default (low tier), then the high and medium tiers
    std::string rectBannerLfId, rectBannerHfId, rectBannerMfId;
    // One per price tier of each full-screen format
    std::string interstitialIdHf, interstitialIdMf, interstitialIdLf;
    std::string rewardedHfId, rewardedMfId, rewardedLfId;
    std::string interstitialRewardHfId, interstitialRewardMfId, interstitialRewardLfId;
    std::string appOpenAdHfId, appOpenAdMfId, appOpenAdLfId;
};
JSON_RECORD(AdIds, AppId, bannerId, bannerHfId, bannerMfId, rectBannerLfId, rectBannerHfId, rectBannerMfId,
            interstitialIdHf, interstitialIdMf, interstitialIdLf, rewardedHfId, rewardedMfId, rewardedLfId,
            interstitialRewardHfId, interstitialRewardMfId, interstitialRewardLfId, appOpenAdHfId, appOpenAdMfId,
            appOpenAdLfId);
ENGINE_ASSET(AdIds, "AdIds");
