/*
 * Turns pushes from gameplay code into changes of HUD widgets. Texts, fills and switches are set
 * at once, the HUD fades and the reload ring run as routines over several frames, and the win and
 * lose panels open through delayed calls by name. The zoom shade follows a flag that is read once
 * per frame. The routines count unscaled time and so go on while ShowPausePanel has stopped the
 * game; the shade counts scaled time and freezes with it. A missing required widget is logged by
 * present() and its step skipped.
 */
#include "hud/GamePlayUIController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/input/touch_controls.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/GameUtils.h"
#include "missions/coverplayer/InputControl.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/InGameAdEnabler.h"

// Multi-argument pushes are called directly; the rest are also reached by name from scene bindings.
ENGINE_METHODS(GamePlayUIController, UpgradeGrendesQuantityTxt, AppendTextTask, ShowFireButton, ShowSniperScope,
               ShowFocusBg, ShowReloadIndicator, ResetTouchRig, DoFadeInHud, DoFadeOutHud, PlayHealEffect,
               ShowPausePanel, ShowWinGamePanel, MissionFailed, ReportLevelPauseEvent, DelayedWin, DelayedLoosePanel)
ENGINE_FIELDS(GamePlayUIController, healthBarImage, currentHealthTxt, maxHealthTxt, grenadesQuantityTxt,
              hurtEffectUI, mainGameplyHud, reloadPng, shadePng, winGamePanel, pausePanel, loosePanel, fireButton,
              sniperScope, currentAmmoTxt, totalAmmoTxt, medicFlash, currentShadeStatus, currentValue)

namespace {
// Per second of game time: the shade is fully in after 1 / 6 s and fully out after 1 / 3 s.
constexpr float shadeInPerSecond = 6.0f;
constexpr float shadeOutPerSecond = 3.0f;
constexpr float physicsStepAtFullSpeed = 0.02f;
constexpr float winPanelDelay = 2.0f;
constexpr float losePanelDelay = 4.0f;
constexpr float healFlashSeconds = 1.0f;
const char* const trackPadControl = "TrackPad-0";

// A bar fill from a ratio; a broken ratio (no maximum yet, a division by zero upstream) shows an
// empty bar instead of a non-number that the image would keep.
float barFill(float ratio) { return std::isfinite(ratio) ? ratio : 0.0f; }

// A required widget that is missing: the step is skipped with a line naming it.
bool present(bool isSet, const char* field) {
    if (!isSet) engine::logError(std::string("GamePlayUIController: ") + field + " is not set");
    // Handed back unchanged, so that a caller can test and log in one condition.
    return isSet;
}
}  // namespace

// The list is static and outlives a scene, so subscriptions from before a reset have to be dropped
// here.
ON_ENGINE_RESET([] { GamePlayUIController::onLateArrival.removeAll(); })

// The cover player's aim drives the zoom shade; first-person scenes have no such hub.
void GamePlayUIController::onStart() {
    // A hub with no missed push to answer for raises nothing, so the pushers do not show their
    // state twice.
    if (instance.takeExpectedMiss()) onLateArrival.raise();
    if (InputControl::instance)
        InputControl::instance->onZoomedInOutDelegateEvents.add(*this, &GamePlayUIController::ShowFocusBg);
}

// With frames of 1/60 s the value gains 6 / 60 = 0.1 per frame while the flag is set and loses 3 /
// 60 = 0.05 while it is not. At the top 1.1 goes to the shade and is then cut back to 1, so a
// release starts from 1 and not from a growing sum.
void GamePlayUIController::onFrame() {
    if (!shadePng) return;
    // The shade shows the value before it is clamped; the clamp only keeps the next frame in range.
    currentValue += engine::frameTime() * (currentShadeStatus ? shadeInPerSecond : -shadeOutPerSecond);
    shadePng->setAlpha(currentValue);
    currentValue = std::clamp(currentValue, 0.0f, 1.0f);
}

// ------------------------------------------------------------------------------------ health

void GamePlayUIController::AdjustHealthBar(float amount, float currentHealth, float maxHealth) {
    // The fill comes from `amount` alone; the other two values feed the texts. With 0.5, 100 and
    // 200 the bar is half full beside "100" and "/200".
    engine::logInfo("Adjusting Health bar");
    if (present(bool(healthBarImage), "healthBarImage")) healthBarImage->setFillAmount(barFill(amount));
    // The health texts are optional, so a missing one is skipped without a log line.
    if (currentHealthTxt) currentHealthTxt->text = engine::toText(currentHealth);
    if (maxHealthTxt) maxHealthTxt->text = "/" + engine::toText(maxHealth);
    if (present(bool(hurtEffectUI), "hurtEffectUI")) hurtEffectUI->restart();
}

void GamePlayUIController::UpdateHealthBar(float currentHealthBar, float maxHealthBar) {
    engine::logInfo("Updating Health bar");
    // A maximum that is zero, negative or not a number fails the comparison and gives an empty bar
    // without dividing; 50 of 200 gives 0.25.
    if (present(bool(healthBarImage), "healthBarImage"))
        healthBarImage->setFillAmount(maxHealthBar > 0.0f ? barFill(currentHealthBar / maxHealthBar) : 0.0f);
}

// ------------------------------------------------------------------------------------ counts

void GamePlayUIController::UpdateAmmoTxt(int currentAmmo, int remainingAmmo) {
    // The two texts are tested apart, so one still updates when the other is missing.
    if (present(bool(currentAmmoTxt), "currentAmmoTxt")) currentAmmoTxt->text = std::to_string(currentAmmo);
    if (present(bool(totalAmmoTxt), "totalAmmoTxt")) totalAmmoTxt->text = "/" + std::to_string(remainingAmmo);
}

void GamePlayUIController::UpgradeGrendesQuantityTxt(int quantity) { AppendTextTask(quantity); }

void GamePlayUIController::AppendTextTask(int quantity) {
    // The member keeps the previous text and has to be emptied first: 3 and then 12 must give
    // "12".
    stringBuilder = std::string();
    stringBuilder += std::to_string(quantity);
    if (present(bool(grenadesQuantityTxt), "grenadesQuantityTxt")) grenadesQuantityTxt->text = stringBuilder;
}

// ------------------------------------------------------------------------------------ widgets

void GamePlayUIController::ShowFireButton(bool status) {
    if (present(bool(fireButton), "fireButton")) fireButton->setActive(status);
}

void GamePlayUIController::ShowSniperScope(bool isActive) {
    if (present(bool(sniperScope), "sniperScope")) sniperScope->setActive(isActive);
}

// Sets just the direction; onFrame moves the opacity, so a change halfway turns round from the
// current value without a jump.
void GamePlayUIController::ShowFocusBg(bool status) { currentShadeStatus = status; }

void GamePlayUIController::ShowReloadIndicator(float reloadTime) {
    // Has to be tested before the routine starts, because ReloadRing uses the image before its
    // first wait.
    if (!present(bool(reloadPng), "reloadPng")) return;
    startRoutine(ReloadRing(reloadTime));
}

void GamePlayUIController::ResetTouchRig(std::string controlName) {
    engine::logInfo("Resetting Rig");
    const auto& rigs = engine::TouchRig::all();
    if (rigs.empty()) return;
    // The first rig is the one reset; a scene without a rig has already returned quietly.
    engine::TouchRig* rig = rigs.front();
    rig->resetControl(controlName);
    // The track pad is released too, whatever name was passed, even one the rig does not know.
    rig->resetControl(trackPadControl);
}

void GamePlayUIController::PlayHealEffect() {
    if (!present(bool(medicFlash), "medicFlash")) return;
    // The flash jumps to full opacity and eases out to 0, quickly at first: after half the time it
    // is at 1 - sin(45°), about 0.29.
    engine::fade(*medicFlash, 0.0f, healFlashSeconds).from(1.0f).setEase(engine::Ease::OutSine);
}

// ------------------------------------------------------------------------------------ HUD fades

void GamePlayUIController::DoFadeInHud(float speed) {
    if (!present(bool(mainGameplyHud), "mainGameplyHud")) return;
    startRoutine(HideHud(speed));
}

void GamePlayUIController::DoFadeOutHud(float speed) {
    if (!present(bool(mainGameplyHud), "mainGameplyHud")) return;
    startRoutine(ShowHud(speed));
}

// Input is cut before the fade begins, so a fading HUD takes no more presses. The value falls by
// `speed` per real second: speed 10 hides the HUD in about 0.1 s. The speed has to be above 0 for
// the loop to end.
engine::Routine GamePlayUIController::HideHud(float speed) {
    mainGameplyHud->interactable = false;
    float value = 1.0f;
    // Runs until the value is below 0, so the last opacity set leaves the HUD fully clear.
    while (value >= 0.0f) {
        value -= engine::unscaledFrameTime() * speed;
        if (mainGameplyHud) mainGameplyHud->setAlpha(value);
        co_await engine::nextFrame();
        // The group may have gone during the wait, so it is tested again before the next use.
        if (!mainGameplyHud) co_return;
    }
    co_await engine::nextFrame();
}

// With speed 2 the opacity is full at value 0.5, after 0.25 s, but input comes back when the value
// has passed 1, after 0.5 s. As in HideHud, the speed has to be above 0.
engine::Routine GamePlayUIController::ShowHud(float speed) {
    float value = 0.0f;
    while (value <= 1.0f) {
        value += engine::unscaledFrameTime() * speed;
        // Opacity runs `speed` times faster than the value (the group clamps it at 1).
        mainGameplyHud->setAlpha(speed * value);
        co_await engine::nextFrame();
        if (!mainGameplyHud) co_return;
    }
    mainGameplyHud->interactable = true;
    co_await engine::nextFrame();
}

// The negated comparison catches NaN along with zero and negative times. A negative time would
// otherwise fill the ring further without end, and NaN would reach the image.
engine::Routine GamePlayUIController::ReloadRing(float reloadTime) {
    // A ring without a reload time has nothing to count down: it empties at once.
    if (!(reloadTime > 0.0f)) {
        reloadPng->setFillAmount(0.0f);
        co_return;
    }
    float value = 1.0f;
    while (value >= 0.0f) {
        // Real time, so slow motion does not stretch the ring: with a reload of 2 s, a frame of
        // 0.02 s takes off 0.01.
        value -= engine::unscaledFrameTime() / reloadTime;
        reloadPng->setFillAmount(value);
        co_await engine::nextFrame();
        if (!reloadPng) co_return;
    }
    co_await engine::nextFrame();
}

// ------------------------------------------------------------------------------------ panels

void GamePlayUIController::ShowPausePanel(bool status) {
    if (present(bool(pausePanel), "pausePanel")) pausePanel->setActive(status);
    // Time stops or resumes even when the panel is missing.
    engine::setTimeScale(status ? 0.0f : 1.0f);
    // Reads the scale set just above, so the order matters: a pause gives 0 * 0.02 = 0, a resume 1
    // * 0.02 = 0.02. A resume goes to full speed, whatever the scale was before the pause.
    engine::setFixedStep(engine::timeScale() * physicsStepAtFullSpeed);
}

namespace {
void hideAdBanner() {
    // With in-game ads off there is no instance, and the panels must open all the same.
    if (InGameAdEnabler::Instance) InGameAdEnabler::Instance->StartShowing(false);
}
}  // namespace

void GamePlayUIController::ShowWinGamePanel() {
    hideAdBanner();
    // Found by name, so the string has to match an entry of ENGINE_METHODS above.
    callLater("DelayedWin", winPanelDelay);
}

void GamePlayUIController::DelayedWin() {
    if (present(bool(winGamePanel), "winGamePanel")) winGamePanel->setActive(true);
}

void GamePlayUIController::MissionFailed() { callLater("DelayedLoosePanel", losePanelDelay); }

void GamePlayUIController::DelayedLoosePanel() {
    // After a failure the banner stays up until the panel opens; after a win it goes at once.
    hideAdBanner();
    if (present(bool(loosePanel), "loosePanel")) loosePanel->setActive(true);
    // Episode 2, mission 3 gives "Ep2_Misson3_Failed". The numbers are read when the panel opens,
    // not when the mission failed.
    const std::string event = "Ep" + std::to_string(GameUtils::SelectedEpisodeNum) + "_Misson" +
                              std::to_string(GameUtils::SelectedMissionNum) + "_Failed";
    if (AdsHandler::instance) AdsHandler::instance->LogEvent(event);
    engine::logInfo(event);
}

void GamePlayUIController::ReportLevelPauseEvent() {}
