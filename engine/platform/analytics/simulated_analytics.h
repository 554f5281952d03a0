/*
 * Declares the factory that builds the analytics service over the shared platform context.
 */
#pragma once
#include <memory>

#include "engine/platform/analytics/analytics_service.h"
#include "engine/platform/sdk/platform_context.h"

namespace engine {

std::unique_ptr<AnalyticsService> makeSimulatedAnalytics(PlatformContext& ctx);

}  // namespace engine
