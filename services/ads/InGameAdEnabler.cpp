/*
 * Each enable reads the shared switch again: zero turns the object straight off, and any other
 * value makes it the current `Instance`.
 */
#include "services/ads/InGameAdEnabler.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "frontend/GameUtils.h"

ENGINE_METHODS(InGameAdEnabler, StartShowing)
ENGINE_FIELDS(InGameAdEnabler, InGameAdObj)

void InGameAdEnabler::onEnable() {
    if (GameUtils::ShowGadsMe == 0) {
        object().setActive(false);
        return;
    }
    // Claimed only past the check, so a switched-off copy leaves `Instance` as it was.
    Instance.claim(*this);
    engine::logError("AdsWorking");
}

void InGameAdEnabler::StartShowing(bool status) { object().setActive(status); }
