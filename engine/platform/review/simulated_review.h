/*
 * Gives callers a review service that keeps a reference to ctx, which must outlive it.
 */
#pragma once
#include <memory>

#include "engine/platform/review/review_service.h"
#include "engine/platform/sdk/platform_context.h"

namespace engine {

std::unique_ptr<ReviewService> makeSimulatedReview(PlatformContext& ctx);

}  // namespace engine
