/*
 * Turns short calls into a reticle pulse, a fading hit marker and a growing kill flash. onWake
 * finds the components and reports missing ones; onStart reads the rest sizes and makes the
 * kill-flash tweens. ActivateReticle, ActivateHitMarker and ShowKillFlash set numbers that onFrame
 * writes to the interface, while tint and visibility change inside their calls. A missing part is
 * skipped wherever it would be used, so an incomplete crosshair still runs.
 */
#include "player/CrossHairController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

ENGINE_METHODS(CrossHairController, ActivateReticle, ActivateHitMarker, ShowKillFlash, TargetDetected,
               EnableCrossHair)
ENGINE_FIELDS(CrossHairController, exapandableRoot, hitMarker, centredDot, killFlash, ironSight, crossHairComponent,
              HitMarkSfx, centreReticleScale, hitMarketAlphsSlowDown)

namespace {

constexpr float killFlashSeconds = 0.4f;
constexpr float killFlashEndSize = 3.0f;

// An empty reference gives null, the same as an object without a T.
template <class T>
T* on(const engine::Ref<engine::SceneObject>& o) {
    return o ? o->find<T>() : nullptr;
}

}  // namespace

void CrossHairController::onWake() {
    killFlashSizeDelta = 1.0f;
    const std::string where = object().path() + ": the crosshair's ";
    auto missing = [&](const char* what) { engine::logError(where + what); };
    reticleRect = on<engine::UiRect>(exapandableRoot);
    if (!reticleRect) missing("exapandableRoot has no rectangle; the reticle does not pulse");
    if (!centredDot) missing("centredDot is missing; the centre dot does not pulse");
    tweenAnimationHitMarker = on<engine::TweenComponent>(hitMarker);
    if (!hitMarker)
        missing("hitMarker is missing; hits show no marker");
    else if (!tweenAnimationHitMarker)
        missing("hitMarker has no tween; the marker does not animate");
    crossHeirImageComponents.clear();
    for (size_t i = 0; i < crossHairComponent.size(); ++i) {
        engine::Image* image = on<engine::Image>(crossHairComponent[i]);
        if (!image) missing(("crossHairComponent entry " + std::to_string(i) + " has no image; it is not tinted").c_str());
        // A missing image still takes a slot, so indices match `crossHairComponent`.
        crossHeirImageComponents.push_back(image ? engine::Ref<engine::Image>(*image) : engine::Ref<engine::Image>());
    }
    killFlashAlphaChanel = on<engine::UiGroup>(killFlash);
    killFlashRect = on<engine::UiRect>(killFlash);
    if (!killFlash)
        missing("killFlash is missing; kills show no flash");
    else if (!killFlashAlphaChanel)
        missing("killFlash has no fading group; kills show no flash");
}

void CrossHairController::onStart() {
    // Must be read before the first onFrame, which overwrites `grow` with the rest size plus the
    // pulse.
    if (const engine::UiRect* reticle = reticleRect.get()) defaultSize = reticle->grow;
    if (const engine::UiRect* flash = killFlashRect.get()) defaultKillFlashSize = flash->grow;
    engine::logInfo(engine::format("({0:F1}, {1:F1})", defaultSize.x, defaultSize.y));
    hitMarkerAlphaChanel = on<engine::UiGroup>(hitMarker);
    if (hitMarker && !hitMarkerAlphaChanel)
        engine::logError(object().path() + ": the crosshair's hitMarker has no fading group; hits show no marker");
    // The kill flash's pair, made once and restarted by every kill, so that no tweens pile up.
    const engine::Ref<CrossHairController> me = self();
    // The getters and setters hold a bare `this`; this check tells the tweens when the controller
    // is gone.
    auto alive = [me] { return static_cast<bool>(me); };
    // With auto-kill on, a finished tween would be discarded and the next kill would have nothing
    // to restart.
    killFlashGrow = engine::tweens()
                        .to([this] { return killFlashSizeDelta; }, [this](float v) { killFlashSizeDelta = v; },
                            killFlashEndSize, killFlashSeconds, alive)
                        .setAutoKill(false);
    killFlashFade = engine::tweens()
                        .to([this] { return killFlashAlpha; }, [this](float v) { killFlashAlpha = v; }, 0.0f,
                            killFlashSeconds, alive)
                        .setAutoKill(false);
    killFlashGrow.pause();
    killFlashFade.pause();
}

void CrossHairController::onDestroy() {
    // Without auto-kill the tweens outlast their end, so they have to be killed with the
    // controller.
    killFlashGrow.kill();
    killFlashFade.kill();
}

void CrossHairController::onFrame() {
    const float dt = engine::frameTime();
    if (currentReticleTime > 0.0f) {
        // `speed` is the phase of the sine in radians. At 60 frames per second and animationSpeed
        // 50 the first step goes from 1 to 1.83 and, with a scale of 10, adds 10 * sin(1.83) =
        // 9.7. The negative half of the wave shrinks the reticle below its rest size.
        speed += dt * animationSpeed;
        updatedSize = reticleScale * std::sin(speed);
        centredDotScale = 1.0f + std::sin(speed) * centreReticleScale;
    } else {
        updatedSize = 0.0f;
        centredDotScale = 1.0f;
        // Only an expired pulse resets the phase; a shot during one carries on without a jump.
        speed = 1.0f;
    }
    if (engine::SceneObject* dot = centredDot.get())
        dot->transform().setLocalScale({centredDotScale, centredDotScale, centredDotScale});
    currentReticleTime -= dt;
    if (engine::UiRect* reticle = reticleRect.get())
        reticle->grow = {defaultSize.x + updatedSize, defaultSize.y + updatedSize};
    hitMarkerOpacity = std::max(hitMarketAlpha, 0.0f);
    // Shown before it is lowered, so the first frame after a hit has full opacity.
    if (engine::UiGroup* group = hitMarkerAlphaChanel.get()) group->setAlpha(hitMarketAlpha);
    // A larger factor fades faster: 1 takes one second, 2 takes half a second.
    hitMarketAlpha -= dt * hitMarketAlphsSlowDown;
    if (engine::UiGroup* group = killFlashAlphaChanel.get()) group->setAlpha(killFlashAlpha);
    if (engine::UiRect* flash = killFlashRect.get())
        flash->grow = {defaultKillFlashSize.x * killFlashSizeDelta, defaultKillFlashSize.y * killFlashSizeDelta};
}

void CrossHairController::ActivateReticle(bool isFiring) {
    animationSpeed = isFiring ? animationSpeedFiring : animationSpeedMoving;
    reticleScale = isFiring ? reticleScaleFiring : reticleScaleMoving;
    // Set, not added, so calls in every frame keep the pulse alive but do not stack up time.
    currentReticleTime = perFireReticleTime;
}

void CrossHairController::ActivateHitMarker() {
    hitMarketAlpha = 1.0f;
    hitMarkerOpacity = 1.0f;
    if (engine::TweenComponent* tween = tweenAnimationHitMarker.get()) tween->restart();
    if (HitMarkSfx) HitMarkSfx->play();
}

void CrossHairController::TargetDetected(bool isTarget) {
    const engine::Color tint = isTarget ? hitMarkColor : normalColor;
    for (const engine::Ref<engine::Image>& part : crossHeirImageComponents) {
        engine::Image* image = part.get();
        if (!image) continue;
        const engine::Color c = image->color;
        const float dr = c.r - tint.r, dg = c.g - tint.g, db = c.b - tint.b, da = c.a - tint.a;
        // A squared distance under 1e-10 is a colour difference under 0.00001. A missing image is
        // passed over, but an already tinted one ends the loop, so a repeated call costs one
        // comparison.
        if (dr * dr + dg * dg + db * db + da * da < 1e-10f) break;
        image->color = tint;
    }
}

void CrossHairController::ShowIronSight(bool isActive, bool dontShowAimCrosshair) {
    if (engine::SceneObject* sight = ironSight.get(); sight && sight->activeSelf() != isActive) sight->setActive(isActive);
    if (engine::SceneObject* reticle = exapandableRoot.get()) {
        // Aiming hides the reticle even without a sight image. EnableCrossHair writes the same
        // active state, so the later call decides.
        const bool shown = !isActive && !dontShowAimCrosshair;
        if (reticle->activeSelf() != shown) reticle->setActive(shown);
    }
}

void CrossHairController::EnableCrossHair(bool status) {
    if (engine::SceneObject* reticle = exapandableRoot.get()) reticle->setActive(status);
    if (engine::SceneObject* marker = hitMarker.get()) marker->setActive(status);
}

void CrossHairController::ShowKillFlash() {
    engine::logInfo("showing kill flash");
    // Both values return to 1 before the restarts, because the tweens read them through their
    // getters.
    killFlashSizeDelta = 1.0f;
    killFlashAlpha = 1.0f;
    killFlashGrow.restart();
    killFlashFade.restart();
}
