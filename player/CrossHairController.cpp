#include "player/CrossHairController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"

ENGINE_METHODS(CrossHairController, ActivateReticle, ActivateHitMarker, ShowKillFlash, TargetDetected)
ENGINE_FIELDS(CrossHairController, exapandableRoot, ironSight)

namespace {
constexpr float killFlashSeconds = 0.4f;
}

void CrossHairController::onWake() {
    killFlashSizeDelta = 1.0f;
}

void CrossHairController::onFrame() {
    const float dt = engine::frameTime();
    if (currentReticleTime > 0.0f) {
        speed += dt * animationSpeed;
        updatedSize = reticleScale * std::sin(speed);
        centredDotScale = 1.0f + std::sin(speed) * centreReticleScale;
    } else {
        updatedSize = 0.0f;
        centredDotScale = 1.0f;
        speed = 1.0f;
    }
    currentReticleTime -= dt;
    hitMarkerOpacity = std::max(hitMarketAlpha, 0.0f);
    hitMarketAlpha -= dt * hitMarketAlphsSlowDown;
}

void CrossHairController::ActivateReticle(bool isFiring) {
    animationSpeed = isFiring ? animationSpeedFiring : animationSpeedMoving;
    reticleScale = isFiring ? reticleScaleFiring : reticleScaleMoving;
    currentReticleTime = perFireReticleTime;
}

void CrossHairController::ActivateHitMarker() {
    hitMarketAlpha = 1.0f;
    hitMarkerOpacity = 1.0f;
    if (HitMarkSfx) HitMarkSfx->play();
}

void CrossHairController::TargetDetected(bool isTarget) {
    const engine::Color tint = isTarget ? hitMarkColor : normalColor;
    for (const engine::Ref<engine::Image>& part : crossHeirImageComponents) {
        engine::Image* image = part.get();
        if (!image) continue;
        const engine::Color c = image->color;
        const float dr = c.r - tint.r, dg = c.g - tint.g, db = c.b - tint.b, da = c.a - tint.a;
        if (dr * dr + dg * dg + db * db + da * da < 1e-10f) break;
        image->color = tint;
    }
}

void CrossHairController::ShowIronSight(bool isActive, bool dontShowAimCrosshair) {
    if (engine::SceneObject* sight = ironSight.get(); sight && sight->activeSelf() != isActive) sight->setActive(isActive);
    if (engine::SceneObject* reticle = exapandableRoot.get()) {
        const bool shown = !isActive && !dontShowAimCrosshair;
        if (reticle->activeSelf() != shown) reticle->setActive(shown);
    }
}

void CrossHairController::ShowKillFlash() {
    engine::logInfo("showing kill flash");
    killFlashSizeDelta = 1.0f;
    killFlashAlpha = 1.0f;
    stopRoutine(killFlash);
    killFlash = startRoutine(KillFlash());
}

engine::Routine CrossHairController::KillFlash() {
    float elapsed = 0.0f;
    while (elapsed < killFlashSeconds) {
        co_await engine::nextFrame();
        elapsed += engine::frameTime();
        const float t = std::min(elapsed / killFlashSeconds, 1.0f);
        killFlashSizeDelta = 1.0f + 2.0f * t;
        killFlashAlpha = 1.0f - t;
    }
}
