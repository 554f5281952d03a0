/*
 * Plays a logo's entrance with tweens: a pop in scale together with a spin, then an optional
 * endless turn. onEnable calls PlayAnimation, which clears old tweens, resets the scale and builds
 * a delayed sequence; when that completes, StartLoopSpin takes over. KillTweens ends whichever
 * stage is running.
 */
#include "services/startup/SplashLogoAnimator.h"

#include "engine/core/methods.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween_system.h"

ENGINE_METHODS(SplashLogoAnimator, PlayAnimation)
ENGINE_FIELDS(SplashLogoAnimator, startScale, targetScale, popDuration, spinDegrees, spinDuration, loopSpin,
              loopSpinSpeed, startDelay)

namespace {
const engine::Vector3 up{0.0f, 1.0f, 0.0f};
}  // namespace

void SplashLogoAnimator::onWake() { transform().setLocalScale(engine::Vector3::one() * startScale); }

void SplashLogoAnimator::onEnable() { PlayAnimation(); }

void SplashLogoAnimator::onDisable() { KillTweens(); }

void SplashLogoAnimator::onDestroy() { KillTweens(); }

void SplashLogoAnimator::PlayAnimation() {
    KillTweens();
    transform().setLocalScale(engine::Vector3::one() * startScale);
    popTween = engine::scaleTo(transform(), targetScale, popDuration);
    popTween.setEase(popEase);
    // The spin is relative and the rotation is not reset, so a replay turns on from the angle
    // where the last one stopped.
    spinTween = engine::rotateBy(transform(), up, spinDegrees, spinDuration);
    spinTween.setEase(spinEase);
    // The sequence owns the pop and the spin: killing it kills them.
    sequence = engine::tweens().sequence();
    sequence.setDelay(startDelay);
    sequence.append(popTween).join(spinTween);
    // The loop waits for the longer of the two tweens: by default the spin ends at 0.2 + 1.2 = 1.4
    // s.
    if (loopSpin) sequence.onComplete([this] { StartLoopSpin(); }, [me = self()] { return bool(me); });
}

void SplashLogoAnimator::StartLoopSpin() {
    // One loop lasts 1 s, so its angle equals the speed in degrees per second. Incremental loops
    // continue from the angle reached: 90, 180, 270.
    loopTween = engine::rotateBy(transform(), up, loopSpinSpeed, 1.0f);
    loopTween.setEase(engine::Ease::Linear).setLoops(-1, engine::LoopType::Incremental);
}

void SplashLogoAnimator::KillTweens() {
    // The loop tween runs outside the sequence and needs its own kill.
    for (engine::Tween* t : {&sequence, &popTween, &spinTween, &loopTween}) {
        t->kill(false);
        *t = {};
    }
}
