/*
 * Turns a bought ammo item into reserve rounds: clip size times `quantity`, added to one weapon's
 * `ammo`. The held weapon gets them if it takes magazines, otherwise the default weapon does. The
 * loaded clip, `bulletsLeft`, is not changed.
 */
#include "hud/AmmoComponentUI.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "hud/GamePlayUIController.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

ENGINE_FIELDS(AmmoComponentUI, playerWeaponsComponent)

namespace {
// False for null too, so a player holding nothing falls through to the default weapon.
bool takesMagazines(const WeaponBehavior* weapon) {
    return weapon && !weapon->isThrowable && !weapon->isRPG && weapon->weaponNumber != noRefillWeaponNumber &&
           weapon->weaponNumber != otherNoRefillWeaponNumber && weapon->bulletsPerClip > 0;
}
}  // namespace

void AmmoComponentUI::BuyItem() {
    ItemComponentUI::BuyItem();
    ShowGrantMessage(" Mags Added");
    PlayerWeapons* weapons = playerWeaponsComponent.get();
    if (!weapons) {
        engine::logError("AmmoComponentUI.BuyItem: playerWeaponsComponent is not set");
        return;
    }
    WeaponBehavior* held = weapons->CurrentWeaponBehaviorComponent.get();
    WeaponBehavior* target = takesMagazines(held) ? held : weapons->GetDefaultWeapon();
    // The default weapon has not been through `takesMagazines`, so null and an empty clip size are
    // ruled out here.
    if (!target || target->bulletsPerClip <= 0) {
        engine::logError("AmmoComponentUI.BuyItem: no valid target weapon to add ammo to.");
        return;
    }
    // A huge clip or quantity saturates the reserve instead of wrapping it negative.
    const long long reserve = static_cast<long long>(target->ammo) +
                              static_cast<long long>(target->bulletsPerClip) * quantity;
    // With 60 in reserve, a clip of 30 and a quantity of 3, the new reserve is 150.
    target->ammo = static_cast<int>(std::clamp<long long>(reserve, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    // The default weapon's counts must not replace those of the weapon in hand on the HUD.
    if (target != held) return;
    if (GamePlayUIController* hub = GamePlayUIController::instance.find()) hub->UpdateAmmoTxt(target->bulletsLeft, target->ammo);
}
