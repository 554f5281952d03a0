/*
 * Enabling the object sets off the whole showing: the element is looked up afresh and made opaque,
 * then a delayed sound and the hide routine run side by side. The routine ends by deactivating its
 * own object, which leads to the disable step, where the position is reset for the next showing.
 */
#include "missions/KillEffect.h"

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/ui_rect.h"

ENGINE_METHODS(KillEffect, PlayAudio)
ENGINE_FIELDS(KillEffect, staytime, fadeSpeed, displacementPosition, KillEffectSfx, canvasGroup, thisRect)

namespace {
constexpr float killEffectSoundDelay = 0.1f;
}  // namespace

void KillEffect::onEnable() {
    canvasGroup = find<engine::UiGroup>();
    thisRect = find<engine::UiRect>();
    callLater("PlayAudio", killEffectSoundDelay);
    if (canvasGroup) canvasGroup->setAlpha(1.0f);
    startRoutine(Hide());
}

void KillEffect::onDisable() {
    if (engine::UiRect* rect = thisRect.get()) {
        // The slide is stopped before the reset; a tween still running would move the badge away
        // from home again.
        engine::killTweens(rect);
        rect->pos = {0.0f, 0.0f};
    }
}

void KillEffect::PlayAudio() {
    if (KillEffectSfx) engine::AudioSource::playOnceAt(KillEffectSfx, transform().position());
}

engine::Routine KillEffect::Hide() {
    co_await engine::waitSeconds(staytime);
    if (engine::UiRect* rect = thisRect.get()) engine::anchorTo(*rect, displacementPosition, fadeSpeed);
    // The alpha runs down from 1 by the frame time over `fadeSpeed`; the badge goes off on the
    // frame after it has passed 0 (a zero `fadeSpeed` hides it at once).
    float alpha = 1.0f;
    while (alpha >= 0.0f) {
        // With `fadeSpeed` 2 and a frame of 0.02 s, alpha drops by 0.01 a frame.
        alpha = fadeSpeed > 0.0f ? alpha - engine::frameTime() / fadeSpeed : -1.0f;
        if (canvasGroup) canvasGroup->setAlpha(alpha);
        co_await engine::nextFrame();
    }
    object().setActive(false);
}
