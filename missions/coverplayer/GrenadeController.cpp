/*
 * Runs a throw from key press to spent grenade. onFrame steers the throw power by the camera's
 * pitch and watches "g": holding it aims, or opens the video offer when the stock is empty, and
 * releasing it calls StartThrow. That only poses the player and starts the clip; ThrowGrenade and
 * DeactivateGrenadeLayer are called later by the clip's events. The stock goes down at the end of
 * LowerGrenadeLayer, not at the release, and isThrowing keeps a repeated end event from spending
 * twice.
 */
#include "missions/coverplayer/GrenadeController.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/LevelSelectionController.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GameplayTutorialManager.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/InputControl.h"
#include "player/ImpactsPoolManager.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(GrenadeController, ThrowGrenade, DeactivateGrenadeLayer, Grenaderewrad, closeRewardPanel, UpdateQuantity,
               GrenadePostionModifier, SetGrenadeModifier)
ENGINE_FIELDS(GrenadeController, animatorController, iKControl, inputControl, camerrig, GrenadeQuantity_text,
              GrenadeQuantity, GrenadeButton, WatchVideoToGetGrenade, BlastPowerY, BlastPowerYfactor, BlastPowerZ, invertY,
              grenade, ShotPoint, GrenadeReleasePoint, OnDrawProjection, onThrowGrenadeEvent, currentQuanity,
              IsDrawprojection, isThrowing)

namespace {

constexpr const char* grenadeStockKey = "grenades";
constexpr const char* grenadeFirstRunKey = "CurrentGrenadesQuantity";
// The layer blends in over about a third of a second and out over about a tenth.
constexpr float grenadeLayerRise = 3.0f;   // weight per second
constexpr float grenadeLayerFall = 10.0f;  // weight per second
constexpr float grenadeFullSpeedStep = 0.02f;

// The weapon kind of the level being played, through the level hand-over; -1 when there is none.
int grenadeLevelWeaponType() {
    const LevelSelectionController* levels = LevelSelectionController::instance.get();
    const MenueSelectionStats* stats = levels ? levels->menuestats.get() : nullptr;
    const LevelDataFile* level = stats ? stats->selectedLevel.get() : nullptr;
    return level ? level->weaponType : -1;
}

// A stored stock below zero is bad data: it counts as none.
int grenadeStoredStock() { return std::max(0, engine::Prefs::getInt(grenadeStockKey, 0)); }

}  // namespace

void GrenadeController::onStart() {
    if (engine::Prefs::hasKey(grenadeFirstRunKey)) {
        currentQuanity = engine::Prefs::getInt(grenadeFirstRunKey);
    } else {
        engine::Prefs::setInt(grenadeFirstRunKey, GrenadeQuantity);
        currentQuanity = GrenadeQuantity;
    }
    // The stored stock has the last word: with GrenadeQuantity at 1 and nothing under "grenades",
    // the level starts with 0.
    currentQuanity = grenadeStoredStock();
    if (grenadeLevelWeaponType() == static_cast<int>(Enums::WeaponTypeCast::Sniper) && GrenadeButton)
        GrenadeButton->setActive(false);
    UpdateQuantity();
}

void GrenadeController::onFrame() {
    if (camerrig) {
        // std::clamp needs its lower bound no higher than its upper one. A factor of 0.25 gives a
        // ceiling of 40, but a factor of 2 would give 5, below the floor, so the ceiling is raised
        // to 6.9.
        const float ceiling = std::max(minBlastPowerY, 10.0f / BlastPowerYfactor);
        // The pitch accumulates frame by frame: a newY of 40 adds 0.4 per frame, so the climb from
        // 6.9 to 40 takes about 83 frames.
        BlastPowerY = std::clamp(BlastPowerY + camerrig->newY / 100.0f * invertY, minBlastPowerY, ceiling);
        if (camerrig->pivot) transform().setRotation(camerrig->pivot->rotation());
    }
    if (engine::Input::button("g")) {
        // Leaves before IsDrawprojection is set, so letting go of "g" after the offer appears does
        // not start a throw. Time scale and fixed step are both zeroed here, and both ways out of
        // the offer must restore the two.
        if (currentQuanity == 0) {
            engine::setTimeScale(0.0f);
            engine::setFixedStep(0.0f);
            if (WatchVideoToGetGrenade) WatchVideoToGetGrenade->setActive(true);
            return;
        }
        // Raised before the flag is set, so a long hold announces the aim once, on its first
        // frame.
        if (!IsDrawprojection) OnDrawProjection.raise();
        IsDrawprojection = true;
    }
    if (engine::Input::buttonReleased("g") && IsDrawprojection) {
        IsDrawprojection = false;
        StartThrow();
    }
}

void GrenadeController::StartThrow() {
    GameplayTutorialManager::MarkUsed("Tutorial_Grenade_Used");
    if (iKControl) iKControl->ikLeftHandActive = false;
    if (animatorController) animatorController->fire("Grenade");
    // Both aim flags stay on through the clip until LowerGrenadeLayer settles them by level kind.
    if (inputControl) inputControl->aim = inputControl->Customaim = true;
    if (GrenadeButton) GrenadeButton->setActive(false);
    startRoutine(RaiseGrenadeLayer());
    PlayFlat(GrenadePull);
    GameUtils::DoHideLeftBannerAd = false;
}

engine::Routine GrenadeController::RaiseGrenadeLayer() {
    co_await engine::nextFrame();
    float weight = 0.0f;
    // The weight grows with frame time, so the blend lasts equally long at any frame rate: at 60
    // frames per second it gains 0.05 per frame.
    while (weight <= 1.0f) {
        weight += grenadeLayerRise * engine::frameTime();
        if (animatorController) animatorController->setLayerWeight(grenadeLayer, weight);
        co_await engine::nextFrame();
    }
}

void GrenadeController::ThrowGrenade() {
    if (!grenade || !GrenadeReleasePoint || !ShotPoint) {
        engine::logError("GrenadeController: no grenade, release point or shot point; nothing thrown");
        return;
    }
    engine::Ref<engine::SceneObject> thrown =
        engine::create(*grenade, GrenadeReleasePoint->position(), ShotPoint->rotation());
    // The speeds act along the shot point's own axes, so tilting that point turns the whole
    // launch. A template without a rigid body is still created but gets no launch velocity.
    if (engine::RigidBody* body = thrown ? thrown->find<engine::RigidBody>() : nullptr)
        body->setVelocity(ShotPoint->up() * BlastPowerY + ShotPoint->forward() * BlastPowerZ);
    PlayFlat(GrenadeThrow);
}

void GrenadeController::DeactivateGrenadeLayer() {
    // The flag stays set until the routine's last line, so a second end event during the blend
    // neither restarts it nor costs another grenade.
    if (isThrowing) return;
    isThrowing = true;
    startRoutine(LowerGrenadeLayer());
}

engine::Routine GrenadeController::LowerGrenadeLayer() {
    co_await engine::nextFrame();
    float weight = 1.0f;
    while (weight >= 0.0f) {
        weight -= grenadeLayerFall * engine::frameTime();
        // The last step usually overshoots zero, and the floor keeps a negative weight from the
        // animator: with 0.03 s frames the weight runs 0.7, 0.4, 0.1, then 0 instead of -0.2.
        if (animatorController) animatorController->setLayerWeight(grenadeLayer, std::max(weight, 0.0f));
        co_await engine::nextFrame();
    }
    if (iKControl) iKControl->ikLeftHandActive = true;
    // On a machine-gun level the player goes on aiming after the throw; on other levels both flags
    // are dropped.
    const bool machineGun = grenadeLevelWeaponType() == static_cast<int>(Enums::WeaponTypeCast::MachineGun);
    if (inputControl) inputControl->aim = inputControl->Customaim = machineGun;
    if (GrenadeButton) GrenadeButton->setActive(true);
    // Comes before the stock is reduced, so a handler reading currentQuanity during the event
    // still sees the old count, such as 2 when 1 will be left.
    onThrowGrenadeEvent.raise();
    currentQuanity = std::max(0, currentQuanity - 1);
    engine::Prefs::setInt(grenadeStockKey, currentQuanity);
    UpdateQuantity();
    isThrowing = false;
}

void GrenadeController::Grenaderewrad(int reward) {
    engine::setTimeScale(1.0f);
    engine::setFixedStep(grenadeFullSpeedStep);
    // Adds to the stored count rather than the one in memory, so a change made to the key
    // meanwhile is kept: 1 stored and a reward of 2 give 3.
    currentQuanity = grenadeStoredStock() + reward;
    engine::Prefs::setInt(grenadeStockKey, currentQuanity);
    UpdateQuantity();
    const char* event = "RewardedAd_penal_Grenade";
    if (AdsHandler::instance) AdsHandler::instance->LogEvent(event);
    engine::logInfo(event);
    if (WatchVideoToGetGrenade) WatchVideoToGetGrenade->setActive(false);
}

void GrenadeController::closeRewardPanel() {
    // Undoes both halves of the freeze made in onFrame; restoring the time scale alone would leave
    // the fixed step at zero.
    engine::setTimeScale(1.0f);
    engine::setFixedStep(grenadeFullSpeedStep);
    if (WatchVideoToGetGrenade) WatchVideoToGetGrenade->setActive(false);
}

void GrenadeController::UpdateQuantity() {
    if (GrenadeQuantity_text) GrenadeQuantity_text->text = std::to_string(currentQuanity);
}

void GrenadeController::GrenadePostionModifier(float value) {
    // The shift is relative to the current position, so calls add up: two calls with 0.1 move the
    // point by -0.2.
    if (GrenadeReleasePoint) GrenadeReleasePoint->setPosition(GrenadeReleasePoint->position() - engine::Vector3{value, 0.0f, 0.0f});
}

void GrenadeController::SetGrenadeModifier(float value) { grenadeModifier = value; }

void GrenadeController::PlayFlat(const engine::AudioClip& clip) const {
    // An empty clip or an absent pool manager means silence, so callers need not check either.
    if (!clip) return;
    if (ImpactsPoolManager* pools = ImpactsPoolManager::instance.get())
        pools->PlayAudioAtPos(transform().position(), clip, 1.0f, 0.0f);
}
