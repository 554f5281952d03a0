#pragma once
#include <memory>

#include "engine/platform/ads/ads_service.h"
#include "engine/platform/sdk/platform_context.h"

namespace engine {

// Ads simulation scripted by the configuration's unit table; ads and slots live in memory only.
std::unique_ptr<AdsService> makeSimulatedAds(PlatformContext& ctx, ConsentService& consent);

}  // namespace engine
