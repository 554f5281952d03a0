#pragma once
// The scene's reticle: a pulse at every shot, a fading hit marker, a growing kill flash and a
// tint while an auto-shoot target is under it. The component holds the sizes, opacities and times
// the reticle's images show.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"

namespace engine {
class AudioSource;
class Image;
}  // namespace engine

class CrossHairController : public engine::Behaviour {
    ENGINE_COMPONENT(CrossHairController, engine::Behaviour)

public:
    static inline engine::Instance<CrossHairController> instance;

    void ActivateReticle(bool isFiring);
    void ActivateHitMarker();
    void ShowKillFlash();
    // Tints the reticle's images with `hitMarkColor` (a target) or `normalColor`; the walk stops at
    // the first image that already has the tint.
    void TargetDetected(bool isTarget);
    // The iron-sight image exactly while `isActive`, the reticle exactly while not; the reticle
    // hides too when `dontShowAimCrosshair`.
    void ShowIronSight(bool isActive, bool dontShowAimCrosshair);

    // Tuning
    engine::Ref<engine::AudioSource> HitMarkSfx;  // optional
    float centreReticleScale = 0.0f;
    float animationSpeedFiring = 50.0f, reticleScaleFiring = 10.0f;
    float animationSpeedMoving = 50.0f, reticleScaleMoving = 10.0f;
    float perFireReticleTime = 0.2f;
    float hitMarketAlphsSlowDown = 1.0f;
    engine::Color hitMarkColor{1.0f, 0.0f, 0.0f, 1.0f};
    engine::Color normalColor{0.5f, 0.5f, 0.5f, 1.0f};
    std::vector<engine::Ref<engine::Image>> crossHeirImageComponents;  // the reticle's tinted parts
    engine::Ref<engine::SceneObject> exapandableRoot;  // the reticle that pulses
    engine::Ref<engine::SceneObject> ironSight;        // optional image shown while aiming

    // What the reticle shows
    float animationSpeed = 1.0f, reticleScale = 1.0f;
    float currentReticleTime = 0.0f;
    float speed = 1.0f;
    float updatedSize = 0.0f;     // pulse offset added to both sides of the reticle
    float centredDotScale = 1.0f;
    float hitMarketAlpha = 0.0f;
    float hitMarkerOpacity = 0.0f;  // shown opacity (never below 0)
    float killFlashSizeDelta = 1.0f;
    float killFlashAlpha = 0.0f;

protected:
    void onWake() override;
    void onFrame() override;

private:
    engine::Routine KillFlash();
    engine::RoutineHandle killFlash;
};
