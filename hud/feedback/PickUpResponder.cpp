#include "hud/feedback/PickUpResponder.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

ENGINE_METHODS(PickUpResponder, DoFade, DOMove, DisableMe)
ENGINE_FIELDS(PickUpResponder, amount, ImageComponent, thisCanvasGroup, thisTransformComponent, moveAmount)

namespace {
constexpr float showSeconds = 1.0f;
constexpr float fadeDelay = 0.6f;
constexpr float fadeSeconds = 0.5f;
constexpr float riseSeconds = 1.0f;
}  // namespace

void PickUpResponder::onEnable() {
    // A toast switched off at 1 s may still have its fade running and a fade or rise pending from
    // a second pick-up; coming back it starts afresh instead of fading out at once.
    cancelCalls();
    if (thisCanvasGroup) {
        engine::killTweens(thisCanvasGroup.get());
        thisCanvasGroup->setAlpha(1.0f);
    }
    if (thisTransformComponent) {
        engine::killTweens(thisTransformComponent.get());
        thisTransformComponent->pos = {0.0f, 0.0f};
    }
    callLater("DisableMe", showSeconds);
}

void PickUpResponder::ShowPickUpMonitor(const std::string& icon, int amountValue) {
    if (ImageComponent) ImageComponent->sprite = icon;
    if (amount) amount->text = "+" + std::to_string(amountValue);
    callLater("DoFade", fadeDelay);
    callLater("DOMove", 0.0f);
}

void PickUpResponder::DoFade() {
    if (thisCanvasGroup) engine::fade(*thisCanvasGroup, 0.0f, fadeSeconds);
}

void PickUpResponder::DOMove() {
    if (thisTransformComponent)
        engine::anchorTo(*thisTransformComponent, {0.0f, static_cast<float>(moveAmount)}, riseSeconds);
}

void PickUpResponder::DisableMe() { object().setActive(false); }
