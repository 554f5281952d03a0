/*
 * Directs the slow motion of a kill and the start of the final bullet. LookForSlowBullet announces
 * the final bullet, asks the HUD to fade and passes the shot on through Launch, for some weapons
 * after a close-up at nearly stopped time. PlaySimpleSlowMo is a separate beat without a bullet: a
 * drop to slow motion, then a climb back to full speed. Both write the global time scale through
 * AdjustTime, so isMagAnimationPlaying and BulletLaunchController::isBulletLaunched tell the climb
 * when to leave it alone.
 */
#include "missions/killcam/GameEffectsController.h"

#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/tween/tween_system.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "missions/LevelWeaponType.h"
#include "missions/killcam/BulletLaunchController.h"

ENGINE_FIELDS(GameEffectsController, playSimpleSlowMo, playLastMagAnimation, playFinalBullet, slowMoTime,
              damagerBulletWait, isMagAnimationPlaying, onPlayingFinalBullet)
ENGINE_METHODS(GameEffectsController, LookForEffect, LookForEffectIndependent)

bool GameEffectsController::isPlayingFinalBullet = false;

ON_ENGINE_RESET([] { GameEffectsController::isPlayingFinalBullet = false; })

namespace {

constexpr float kFixedStepAtFullSpeed = 0.02f;
constexpr float kCloseUpTimeScale = 0.0001f;
constexpr float kHoldTimeScale = 0.1f;
constexpr float kFirstStepSeconds = 0.25f;
constexpr float kBlurSeconds = 0.5f;
constexpr float kBlurStrength = 0.05f;
constexpr float kHudHideSpeed = 10.0f;

// Only an exact 0 means held; the close-up's 0.0001 does not count.
bool heldGame() { return engine::timeScale() == 0.0f; }

}  // namespace

void GameEffectsController::onStart() {
    isPlayingFinalBullet = false;
    // A flight left mid-way in an earlier scene must not hold this one's slow motion.
    BulletLaunchController::isBulletLaunched = false;
}

void GameEffectsController::AdjustTime(float timeScale) {
    engine::setTimeScale(timeScale);
    // The physics step shrinks with the time scale, so the number of steps per real second stays
    // the same: at 0.1 the step is 0.002.
    engine::setFixedStep(timeScale * kFixedStepAtFullSpeed);
}

// ------------------------------------------------------------------------------ final bullet

void GameEffectsController::StartFinalBullet() {
    // Set before the event, so its listeners already see the flag as true.
    isPlayingFinalBullet = true;
    onPlayingFinalBullet.raise();
    if (GamePlayUIController* hub = GamePlayUIController::instance.find("the HUD stays during the final bullet"))
        hub->DoFadeInHud(kHudHideSpeed);
}

void GameEffectsController::Launch(const engine::Ref<engine::Transform>& bulletTransform, const engine::Hit& hit,
                                   const std::shared_ptr<engine::EventList<>>& onKillEvent, bool lowered) {
    if (BulletLaunchController* killCamera = BulletLaunchController::instance.get()) {
        killCamera->LaunchBullet(bulletTransform, hit, onKillEvent);
        return;
    }
    // Without a kill camera the kill is dealt at once, so the stage can still clear.
    engine::logError("GameEffectsController: no BulletLaunchController in the scene; the final bullet kills at once");
    BulletLaunchController::isBulletLaunched = false;
    isMagAnimationPlaying = false;
    // Only the close-up lowers the time scale before launching, so only that caller asks to have
    // it put back.
    if (lowered) AdjustTime(1.0f);
    if (onKillEvent) onKillEvent->raise();
}

engine::Routine GameEffectsController::LookForSlowBullet(engine::Ref<engine::Transform> bulletTransform,
                                                         engine::Hit hit,
                                                         std::shared_ptr<engine::EventList<>> onKillEvent) {
    const engine::Ref<GameEffectsController> me = self();  // the routine runs on the weapon
    if (shade) shade->setActive(true);

    if (playFinalBullet) {
        StartFinalBullet();
        engine::logError(bulletTransform ? bulletTransform->object().name() : std::string("(no launch point)"));
        Launch(bulletTransform, hit, onKillEvent, false);
        engine::logError("launching bullet");
        co_return;
    }

    const Enums::WeaponTypeCast kind = LevelWeaponType(menueStats);
    const bool closeUp = playLastMagAnimation && (kind == Enums::WeaponTypeCast::Rifle ||
                                                  kind == Enums::WeaponTypeCast::RocketLauncher);
    if (!closeUp) {
        StartFinalBullet();
        Launch(bulletTransform, hit, onKillEvent, false);
        co_return;
    }

    // Raised before time is lowered, so a beat that is climbing back stops at its next check
    // instead of lifting the scale again.
    isMagAnimationPlaying = true;
    StartFinalBullet();
    AdjustTime(kCloseUpTimeScale);
    if (gunMagAnimation) gunMagAnimation->setActive(true);
    if (auto* indicators = engine::findFirstOfType<engine::DamageIndicatorManager>())
        indicators->object().setActive(false);
    // Real time, because at a scale of 0.0001 a scaled wait of 1 second would last 10000.
    co_await engine::waitRealSeconds(damagerBulletWait);
    // The director may be destroyed during the wait, so this is tested before its members are used
    // again.
    if (!me) co_return;
    if (BulletLaunchController* killCamera = BulletLaunchController::instance.get())
        if (killCamera->virtualMagCam) killCamera->virtualMagCam->object().setActive(false);
    Launch(bulletTransform, hit, onKillEvent, true);
}

// ------------------------------------------------------------------------------ slow-motion beat

void GameEffectsController::LookForEffect() {
    if (playSimpleSlowMo) startRoutine(PlaySimpleSlowMo(1.0f));
}

void GameEffectsController::LookForEffectIndependent() { startRoutine(PlaySimpleSlowMo(1.0f)); }

void GameEffectsController::TweenBlur(float to) {
    // The tween can outlive this object, so its callbacks hold their own reference to the filter
    // and test it on each call.
    const engine::Ref<engine::RadialBlurFilter> blur = radialfast;
    if (!blur) return;
    // Runs on real time: at a scale of 0.1 a scaled half second would last 5 seconds.
    engine::tweenFloat(
        blur.get(), [blur] { return blur ? blur->strength() : 0.0f; },
        [blur](float v) {
            if (blur) blur->setStrength(v);
        },
        to, kBlurSeconds)
        .setUnscaled(true);
}

engine::Routine GameEffectsController::PlaySimpleSlowMo(float initialSlowMoTime) {
    // The routine may run on another component (the kill camera): it ends once the director is gone.
    const engine::Ref<GameEffectsController> me = self();
    co_await engine::nextFrame();
    // A paused game (or an open offer) stays held: each write waits until it is released.
    while (me && heldGame()) co_await engine::nextFrame();
    if (!me) co_return;
    AdjustTime(initialSlowMoTime);
    TweenBlur(kBlurStrength);
    co_await engine::waitRealSeconds(kFirstStepSeconds);

    while (me && heldGame()) co_await engine::nextFrame();
    if (!me) co_return;
    AdjustTime(kHoldTimeScale);
    co_await engine::waitRealSeconds(slowMoTime);
    // A close-up that began during the hold has set its own time scale, so the climb is not
    // started.
    if (!me || isMagAnimationPlaying) co_return;

    for (;;) {
        const float scale = engine::timeScale();
        // The last step of the climb overshoots 1, so full speed is set exactly here.
        if (scale > 1.0f) {
            TweenBlur(0.0f);
            AdjustTime(1.0f);
            co_return;
        }
        // The kill camera owns the time scale from here.
        if (isMagAnimationPlaying || BulletLaunchController::isBulletLaunched) co_return;
        // Each frame adds its real length, so the climb from 0.1 to 1 takes about 0.9 real
        // seconds. A scale of 0 is left as it is, and the climb goes on once the game is released.
        if (scale != 0.0f) AdjustTime(scale + engine::unscaledFrameTime());
        co_await engine::nextFrame();
        if (!me) co_return;
    }
}
