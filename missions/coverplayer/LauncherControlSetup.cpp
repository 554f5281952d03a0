/*
 * Turns the mounted-gun setup into one for a single-round weapon. Start runs the base first, then
 * overwrites ammo, recoil and reload delay on the linked gun and subscribes to its reload events.
 * Those events tween the stored layer weight up and down, and each also writes a weight to the
 * player's animator. The other overrides hand straight over to the base.
 */
#include "missions/coverplayer/LauncherControlSetup.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"
#include "hud/GamePlayUIController.h"
#include "missions/coverplayer/WeaponInfo.h"

ENGINE_METHODS(LauncherControlSetup, SetUpLaucher, OnLauncherReloadStart, OnLauncherReloadEnd)
ENGINE_FIELDS(LauncherControlSetup, Layerweigh)

namespace {
constexpr int launcherLayer = 3;
constexpr float launcherLayerSeconds = 1.0f;
}  // namespace

void LauncherControlSetup::onWake() { MachineGunControlSetup::onWake(); }
void LauncherControlSetup::onEnable() { MachineGunControlSetup::onEnable(); }
void LauncherControlSetup::onFrame() { MachineGunControlSetup::onFrame(); }
void LauncherControlSetup::SetUpMachineGunControl() { MachineGunControlSetup::SetUpMachineGunControl(); }
void LauncherControlSetup::ChangestartingCamerarotation() { MachineGunControlSetup::ChangestartingCamerarotation(); }

void LauncherControlSetup::onStart() {
    // The base goes first so that the values written below are the ones that last.
    MachineGunControlSetup::onStart();
    SetUpLaucher();
    WeaponInfo* gun = WeaponInfoComponent.get();
    if (!gun) return;
    gun->recoilRecoverTime = 1.0f;
    gun->reloadDelay = 1.0f;
    gun->recoilAmount = 0.075f;
    gun->onWeaponReloadEvent.add(*this, &LauncherControlSetup::OnLauncherReloadStart);
    gun->onWeaponReloadEnd.add(*this, &LauncherControlSetup::OnLauncherReloadEnd);
}

void LauncherControlSetup::SetUpLaucher() {
    WeaponInfo* gun = WeaponInfoComponent.get();
    if (!gun) return;
    gun->AmmoLeft = 1;
    gun->Totalammo = 1;
    if (GamePlayUIController::instance) GamePlayUIController::instance->UpdateAmmoTxt(1, gun->megazine);
}

// The tween moves the stored weight only; the animator takes it at the reactions.
void LauncherControlSetup::TweenLayerWeight(float to) {
    const engine::Ref<LauncherControlSetup> me = self();
    // Both lambdas test the reference on each call: when it is empty they read 0 and write
    // nothing.
    engine::tweenFloat(
        this, [me] { return me ? me->Layerweigh : 0.0f; },
        [me](float v) {
            if (me) me->Layerweigh = v;
        },
        to, launcherLayerSeconds);
}

void LauncherControlSetup::OnLauncherReloadStart() {
    TweenLayerWeight(1.0f);
    // Without a player or an animator on it, the tween started above still runs and only the
    // animator write is skipped.
    if (engine::Animator* animator = player ? player->find<engine::Animator>() : nullptr)
        animator->setLayerWeight(launcherLayer, 1.0f);
}

void LauncherControlSetup::OnLauncherReloadEnd() {
    TweenLayerWeight(0.0f);
    if (engine::Animator* animator = player ? player->find<engine::Animator>() : nullptr)
        animator->setLayerWeight(launcherLayer, Layerweigh);
}
