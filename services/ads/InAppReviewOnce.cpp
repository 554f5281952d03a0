/*
 * `TryShowReview` writes one info line on every call and keeps no state.
 */
#include "services/ads/InAppReviewOnce.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"

ENGINE_METHODS(InAppReviewOnce, TryShowReview)

void InAppReviewOnce::TryShowReview() { engine::logInfo("InAppReviewOnce: TryShowReview (no review prompt yet)"); }
