#include "player/WeaponBehavior.h"

#include "engine/core/methods.h"
#include "engine/render/renderer.h"
#include "hud/GamePlayUIController.h"

ENGINE_METHODS(WeaponBehavior, RefileAmmo)
ENGINE_FIELDS(WeaponBehavior, haveWeapon, cycleSelect, droppable, addsToTotalWeaps, weaponNumber, ammo, defaultAmmo,
              bulletsLeft, bulletsPerClip, maxAmmo, damage, isThrowable, isRPG, isSniper, HasFpsMode, isFiring,
              readyTimeAmt, fpZoomForTp, shadeWeapon, point, pointRange2Cam, pointRange1Cam)

// Back to the scene's starting reserve, even from a larger one; the HUD shows this weapon's
// numbers whether or not it is the one in the hands.
void WeaponBehavior::RefileAmmo() {
    ammo = defaultAmmo;
    if (GamePlayUIController* hud = GamePlayUIController::instance.find()) hud->UpdateAmmoTxt(bulletsLeft, ammo);
}
