#pragma once
// The splash logo: each time it is enabled it starts at `startScale` and, after `startDelay`,
// pops to `targetScale` while it spins `spinDegrees` about its own up axis; with `loopSpin` it
// then turns on without end at `loopSpinSpeed` degrees per second. Disabling or destroying it
// stops the three tweens where they are.
#include "engine/core/component.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

class SplashLogoAnimator : public engine::Behaviour {
    ENGINE_COMPONENT(SplashLogoAnimator, engine::Behaviour)

public:
    float startScale = 0.0f;      // uniform scale before the animation
    float targetScale = 1.0f;     // uniform scale after the pop
    float popDuration = 0.8f;     // seconds
    engine::Ease popEase = engine::Ease::OutBack;
    float spinDegrees = 360.0f;   // about the logo's own up axis
    float spinDuration = 1.2f;    // seconds
    engine::Ease spinEase = engine::Ease::OutCubic;
    bool loopSpin = true;
    float loopSpinSpeed = 90.0f;  // degrees per second
    float startDelay = 0.2f;      // seconds

    // (Re)starts the animation from `startScale`.
    void PlayAnimation();

protected:
    void onWake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void KillTweens();
    void StartLoopSpin();

    engine::Tween sequence;   // the delay, then the pop and the spin together
    engine::Tween popTween;
    engine::Tween spinTween;
    engine::Tween loopTween;
};
