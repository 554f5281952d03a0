/*
 * Switches weapon model objects on or off to suit the level or the chosen weapon, and lets a model
 * set up the gun when it is enabled. The two selectors change nothing but active states;
 * activating a model leads to its own onEnable, which writes into the shared gun, its points or
 * the camera rig. Disabling puts nothing back, so the values of the model enabled last stay in
 * place.
 */
#include "missions/coverplayer/WeaponModels.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/LevelWeaponType.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/WeaponInfo.h"

ENGINE_FIELDS(QWeaponModel, useDefault, weaponType, muzzleTranform, bulletSpawnTransform, referenceMuzzleTransform,
              referenceBulletSpawnTransform)
ENGINE_FIELDS(WeaponActivator, menueStats, weaponModels)
ENGINE_FIELDS(weaponModelGP, weaponinfo, camerarig, gunDetail, GunShotClip, maxBurstSpray, FireRate, Recoil, Damage,
              Zoom, Ammo)
ENGINE_FIELDS(WeaponModelSelectorCover, menuStats, weaponMdels)

void QWeaponModel::onEnable() {
    if (useDefault) return;
    if (muzzleTranform && referenceMuzzleTransform) muzzleTranform->setPosition(referenceMuzzleTransform->position());
    // The spawn also takes the rotation, while the muzzle above takes the position alone.
    if (bulletSpawnTransform && referenceBulletSpawnTransform)
        bulletSpawnTransform->setPositionAndRotation(referenceBulletSpawnTransform->position(),
                                                     referenceBulletSpawnTransform->rotation());
}

// Without a selected level the rifle's model shows (the level kind's own warning names the gap).
void WeaponActivator::onEnable() {
    const Enums::WeaponTypeCast kind = LevelWeaponType(menueStats);
    for (const engine::Ref<QWeaponModel>& model : weaponModels)
        if (model) model->object().setActive(model->weaponType == kind);
}

void weaponModelGP::onEnable() {
    // Without a gun the zoom below is still written.
    if (WeaponInfo* gun = weaponinfo.get()) {
        gun->gunShot = GunShotClip;
        gun->MaxSpray = maxBurstSpray;
        gun->fireRate = FireRate;
        gun->recoilAmount = Recoil;
        gun->Damage = Damage;
        // Enabling the model again refills the magazine, to 20 with the default Ammo.
        gun->AmmoLeft = Ammo;
        gun->Totalammo = Ammo;
    }
    if (camerarig) camerarig->cameraSettings.zoomFieldOfView = Zoom;
}

void WeaponModelSelectorCover::onStart() {
    const MenueSelectionStats* stats = menuStats.get();
    const CustomGunsDetail* selected = stats ? stats->selectedGun.get() : nullptr;
    // With nothing selected, the models keep the active states the scene gave them.
    if (!selected) return;
    if (selected->IsVipWeapon) {
        // A premium weapon has no model of its own here: the first owned ordinary one stands in.
        for (const engine::Ref<weaponModelGP>& model : weaponMdels) {
            const CustomGunsDetail* gun = model ? model->gunDetail.get() : nullptr;
            if (!gun || gun->IsVipWeapon || !gun->HasGun()) continue;
            model->object().setActive(true);
            engine::logError(model->object().name());
            return;
        }
        // The premium branch ends here even without a match, and it hides no model.
        return;
    }
    engine::logError("other loop");
    // A model without a gunDetail is skipped rather than hidden, so it stays as the scene set it.
    for (const engine::Ref<weaponModelGP>& model : weaponMdels)
        if (model && model->gunDetail) model->object().setActive(model->gunDetail.get() == selected);
}
