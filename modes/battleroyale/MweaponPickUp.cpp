/*
 * Connects trigger events on ground weapons with a single pick button. Entering a trigger stores
 * the weapon and its pickup in the manager found through Instance, then shows the button; pressing
 * it marks the loot point, hides the button and the crate, and starts the weapon selection on the
 * player. The manager's two references therefore have to be set before the button is shown.
 */
#include "modes/battleroyale/MweaponPickUp.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "frontend/GameUtils.h"
#include "hud/CrateWeaponComponent.h"
#include "modes/battleroyale/BRSpawnObject.h"
#include "modes/vehicles/SmartTriggerDetector.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"

ENGINE_METHODS(MweaponPickUp, DoWeaponCloseUp, WeaponPicked, MarkPointForBR)
ENGINE_FIELDS(MweaponPickUp, CrateComponent)
ENGINE_METHODS(BRWeaponPickManager, PickWeapon, OnWeaponTriggered)
ENGINE_FIELDS(BRWeaponPickManager, CurrentWeapon, PlayerWeaponsComponent, WeaponPickButton, _mWeapon)

void MweaponPickUp::onWake() {
    SmartTriggerDetector* trigger = find<SmartTriggerDetector>();
    if (!trigger) {
        engine::logError(object().path() + ": MweaponPickUp has no SmartTriggerDetector; the weapon cannot be picked");
        return;
    }
    // Without these two bindings DoWeaponCloseUp would not run on entry or exit, which is why a
    // pickup with no detector logs an error and stops here.
    trigger->onTriggerEnterEvent.add(*this, &MweaponPickUp::OnTriggerEntered);
    trigger->onTriggerExitEvent.add(*this, &MweaponPickUp::OnTriggerLeft);
}

void MweaponPickUp::DoWeaponCloseUp(bool status) {
    BRWeaponPickManager* manager = BRWeaponPickManager::Instance.find();
    if (status) {
        engine::logError("Weeapon CloseUp");
        if (!manager) return;
        manager->CurrentWeapon = CrateComponent;
        manager->_mWeapon = engine::Ref<MweaponPickUp>(this);
        manager->OnWeaponTriggered(true);
    } else {
        engine::logError("Weeapon CloseUp False");
        // Exit changes the button alone; CurrentWeapon and _mWeapon keep their values until the
        // next entry replaces them.
        if (manager) manager->OnWeaponTriggered(false);
    }
}

void MweaponPickUp::WeaponPicked() {
    if (BRSpawnObject* loot = find<BRSpawnObject>()) loot->MarkSpawnPointAsUsed();
}

void BRWeaponPickManager::OnWeaponTriggered(bool Status) {
    if (WeaponPickButton) WeaponPickButton->setActive(Status);
}

void BRWeaponPickManager::PickWeapon() {
    GameUtils::DoHideLeftBannerAd = false;
    engine::logError("Picking Weapon");
    if (_mWeapon) _mWeapon->WeaponPicked();
    OnWeaponTriggered(false);
    if (!CurrentWeapon) return;  // nothing in reach: nothing to hand over
    CurrentWeapon->object().setActive(false);
    // Looked up on the first pick that needs it and then kept, so a reference set in the scene
    // takes precedence.
    if (!PlayerWeaponsComponent && FPSPlayer::instance) PlayerWeaponsComponent = FPSPlayer::instance->PlayerWeaponsComponent;
    if (!PlayerWeaponsComponent) {
        engine::logError(object().path() + ": BRWeaponPickManager has no player weapons; the weapon is not handed over");
        return;
    }
    PlayerWeapons& weapons = *PlayerWeaponsComponent;
    // The asset file of the crate is turned into an index, and the selection runs as a routine on
    // the player's weapons, not on this manager.
    weapons.startRoutine(weapons.SelectWeapon(weapons.GetSelectedWeaponIndex(CurrentWeapon->weaponAssetFile), false, false, false));
}
