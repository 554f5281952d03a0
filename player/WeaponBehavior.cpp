#include "player/WeaponBehavior.h"

#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"
#include "hud/GamePlayUIController.h"

ENGINE_METHODS(WeaponBehavior, RefileAmmo, CancelWeaponPull)
ENGINE_FIELDS(WeaponBehavior, haveWeapon, cycleSelect, droppable, addsToTotalWeaps, weaponNumber, ammo, defaultAmmo,
              bulletsLeft, bulletsPerClip, maxAmmo, damage, isThrowable, isRPG, isSniper, meleeActive, canJumpZoom,
              HasFpsMode, isFiring, readyTimeAmt, fpZoomForTp, shadeWeapon, point, pointRange2Cam, pointRange1Cam)

// Back to the scene's starting reserve, even from a larger one; the HUD shows this weapon's
// numbers whether or not it is the one in the hands.
void WeaponBehavior::RefileAmmo() {
    ammo = defaultAmmo;
    if (GamePlayUIController* hud = GamePlayUIController::instance.find()) hud->UpdateAmmoTxt(bulletsLeft, ammo);
}

void WeaponBehavior::CancelWeaponPull(bool neutralAnim) {
    fireOnReleaseState = pullAnimState = releaseAnimState = false;
    fireHoldTimer = fireHoldMult = 0.0f;
    std::vector<engine::AudioSource*> sources;
    object().findAll<engine::AudioSource>(sources);
    if (sources.size() > 1) sources[1]->stop();
    if (neutralAnim && weaponNumber != 0)
        if (auto* animator = object().findInChildren<engine::Animator>()) animator->fire("Neutral");
}

// The movement's request from a sprint; this weapon starts no reload from it.
bool WeaponBehavior::CheckForReload() { return false; }
