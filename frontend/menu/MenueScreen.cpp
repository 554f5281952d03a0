/*
 * Fades a menu screen in and reports the start of a match. Enabling starts a tween on the canvas
 * group and then hands over to the base class, which runs its delayed events with or without a
 * group. SmoothFadeIn is a separate routine that steps the alpha itself.
 */
#include "frontend/menu/MenueScreen.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/ui_rect.h"
#include "frontend/GameUtils.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(MenueScreen, SmoothFadeIn, PushMatchEvent)
ENGINE_FIELDS(MenueScreen, canvasGroup, showPrerecLoadingScreen)

namespace {
constexpr float fadeSeconds = 0.5f;
}  // namespace

// A screen without a canvas group is shown at once, without the fade.
void MenueScreen::onEnable() {
    canvasGroup = find<engine::UiGroup>();
    if (engine::UiGroup* group = canvasGroup.get()) {
        // Ends tweens left from an earlier enable, which would otherwise change the same group
        // alongside the new fade.
        engine::killTweens(group);
        engine::fade(*group, 1.0f, fadeSeconds).from(0.0f);
    }
    DelayedEnableEvents::onEnable();
}

engine::Routine MenueScreen::SmoothFadeIn(float time) {
    if (!canvasGroup) canvasGroup = find<engine::UiGroup>();
    if (!canvasGroup) co_return;
    canvasGroup->setAlpha(0.0f);
    // Leaving here also keeps the loop from dividing by 0.
    if (time <= 0.0f) {
        canvasGroup->setAlpha(1.0f);
        co_return;
    }
    // The alpha is held within 0..1, so the fade ends when it arrives at 1.
    while (canvasGroup && canvasGroup->alpha() < 1.0f) {
        canvasGroup->setAlpha(canvasGroup->alpha() + engine::unscaledFrameTime() / time);
        co_await engine::nextFrame();
    }
}

void MenueScreen::PushMatchEvent() {
    const std::string event = GameUtils::ModeSelectedName + "_Started";
    if (AdsHandler* facade = AdsHandler::instance.get()) facade->LogEvent(event);
    engine::logInfo(event);
}
