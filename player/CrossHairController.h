#pragma once
// The scene's reticle: a pulse at every shot (and while the player sprints), a hit marker that
// flashes with a sound and fades, a kill flash that grows and fades, a tint while an auto-shoot
// target is under it, and an iron-sight image in its place while aiming. The sizes, opacities and
// times live on the component; every frame writes them into the HUD's rectangles and groups.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/tween/tween.h"

namespace engine {
class AudioSource;
class Image;
class TweenComponent;
class UiGroup;
class UiRect;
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
    // Shows or hides the reticle and the hit marker together.
    void EnableCrossHair(bool status);

    // User-interface references
    engine::Ref<engine::SceneObject> exapandableRoot;  // the reticle that pulses
    engine::Ref<engine::SceneObject> hitMarker;        // with a fading group and a tween
    engine::Ref<engine::SceneObject> centredDot;
    engine::Ref<engine::SceneObject> killFlash;        // with a fading group
    engine::Ref<engine::SceneObject> ironSight;        // optional image shown while aiming
    std::vector<engine::Ref<engine::SceneObject>> crossHairComponent;  // the reticle's tinted parts
    engine::Ref<engine::AudioSource> HitMarkSfx;       // optional

    // Tuning
    engine::Color hitMarkColor{1.0f, 0.0f, 0.0f, 1.0f};
    engine::Color normalColor{0.5f, 0.5f, 0.5f, 1.0f};
    float centreReticleScale = 0.0f;
    float animationSpeedFiring = 50.0f, reticleScaleFiring = 10.0f;
    float animationSpeedMoving = 50.0f, reticleScaleMoving = 10.0f;
    float perFireReticleTime = 0.2f;
    float hitMarketAlphsSlowDown = 1.0f;

    // What the reticle shows
    std::vector<engine::Ref<engine::Image>> crossHeirImageComponents;  // taken at wake
    float animationSpeed = 1.0f, reticleScale = 1.0f;
    float currentReticleTime = 0.0f;
    float speed = 1.0f;
    float updatedSize = 0.0f;  // pulse offset added to both axes of the reticle
    float centredDotScale = 1.0f;
    engine::Vector2 defaultSize, defaultKillFlashSize;  // read at start
    float hitMarketAlpha = 0.0f;
    float hitMarkerOpacity = 0.0f;  // shown opacity (never below 0)
    float killFlashSizeDelta = 1.0f;
    float killFlashAlpha = 0.0f;
    engine::Ref<engine::UiGroup> hitMarkerAlphaChanel, killFlashAlphaChanel;
    engine::Ref<engine::TweenComponent> tweenAnimationHitMarker;

protected:
    void onWake() override;
    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

private:
    engine::Ref<engine::UiRect> reticleRect, killFlashRect;
    engine::Tween killFlashGrow, killFlashFade;  // made once, restarted by every kill
};
