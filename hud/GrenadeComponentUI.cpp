/*
 * A purchase plays the base tile's message, writes the grant text, then raises the grenade
 * weapon's ammo and shows the new total on the HUD. Both weapon checks come before the count is
 * touched, so a missing reference leaves it and the HUD text unchanged.
 */
#include "hud/GrenadeComponentUI.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "hud/GamePlayUIController.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

ENGINE_FIELDS(GrenadeComponentUI, playerWeaponsComponent)

void GrenadeComponentUI::BuyItem() {
    ItemComponentUI::BuyItem();
    ShowGrantMessage(" Grenade Added");
    PlayerWeapons* weapons = playerWeaponsComponent.get();
    if (!weapons) {
        engine::logError("GrenadeComponentUI.BuyItem: playerWeaponsComponent is not set");
        return;
    }
    WeaponBehavior* grenade = weapons->GrenadeWeaponBehaviorComponent.get();
    if (!grenade) {
        engine::logError("GrenadeComponentUI.BuyItem: the player has no grenade weapon");
        return;
    }
    // Summed in 64 bits and clamped, so a count near the int limit stops there.
    const long long count = static_cast<long long>(grenade->ammo) + quantity;
    grenade->ammo = static_cast<int>(
        std::clamp<long long>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (GamePlayUIController* hub = GamePlayUIController::instance.find()) hub->AppendTextTask(grenade->ammo);
}
