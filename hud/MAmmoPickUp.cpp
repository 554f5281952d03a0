/*
 * A touch runs PickUp and then marks the loot point, whatever PickUp did. PickUp picks the weapon
 * to fill and the amount from the current slot and the held weapon's kind. Where the held weapon
 * is filled, it goes on to the toast, the sound and the deactivation; its early returns skip all
 * three and leave the box active for another touch.
 */
#include "hud/MAmmoPickUp.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "modes/battleroyale/BRSpawnObject.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"

ENGINE_METHODS(MAmmoPickUp, PickUp, MarkPointForBR)
ENGINE_FIELDS(MAmmoPickUp, icon, MaxHeaveAmmoToAdd, maxAmmoAmount, minAmmoAmount, ammoToAdd)

namespace {
// Places in the player's weapon order whose weapon takes no boxed rounds itself: a box touched
// while one of them is held fills the default weapon's reserve and stays for later.
constexpr int defaultWeaponOnlySlots[] = {27, 9};

constexpr int sniperRounds = 5;

bool refillsDefaultWeaponOnly(int slot) {
    return std::find(std::begin(defaultWeaponOnlySlots), std::end(defaultWeaponOnlySlots), slot) !=
           std::end(defaultWeaponOnlySlots);
}

// A reserve grows without wrapping round.
void addToReserve(WeaponBehavior& weapon, int rounds) {
    // Widened before adding: a reserve 10 below the int maximum that is given 20 ends at the
    // maximum.
    const long long sum = static_cast<long long>(weapon.ammo) + rounds;
    weapon.ammo = static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void MAmmoPickUp::onTriggerEnter(engine::Collider& other) {
    PickUp(engine::Ref<engine::SceneObject>(&other.object()));
    MarkPointForBR();
}

void MAmmoPickUp::MarkPointForBR() {
    if (BRSpawnObject* loot = find<BRSpawnObject>()) loot->MarkSpawnPointAsUsed();
}

void MAmmoPickUp::PickUp(engine::Ref<engine::SceneObject> picker) {
    if (!picker) return;
    FPSPlayer* player = picker->find<FPSPlayer>();
    if (!player) return;
    PlayerWeapons* weapons = player->PlayerWeaponsComponent.get();
    if (!weapons) {
        engine::logError("MAmmoPickUp: the player has no weapons to fill");
        return;
    }

    // Decided by slot before the held weapon's kind is looked at, so a launcher held in slot 27
    // gains nothing itself.
    if (refillsDefaultWeaponOnly(weapons->currentWeapon)) {
        if (WeaponBehavior* fallback = weapons->GetDefaultWeapon())
            addToReserve(*fallback, engine::Random::range(minAmmoAmount, maxAmmoAmount));
        return;
    }

    WeaponBehavior* current = weapons->CurrentWeaponBehaviorComponent.get();
    if (!current) {
        // Nothing in the hands to fill: the box stays for later.
        engine::logError("MAmmoPickUp: the player holds no weapon");
        return;
    }
    int shown = 0;
    if (current->isThrowable) {
        // The upper bound is exclusive: the default of 3 gives 1 or 2.
        shown = engine::Random::range(1, MaxHeaveAmmoToAdd);
        weapons->AddAmmo(shown);
    } else if (current->isRPG) {
        addToReserve(*current, current->defaultAmmo);
        shown = current->defaultAmmo;
    } else if (current->isSniper) {
        addToReserve(*current, sniperRounds);
        // Drawn for the toast alone; the reserve has grown by sniperRounds whatever this shows.
        shown = engine::Random::range(minAmmoAmount, maxAmmoAmount);
    } else {
        engine::logError("Adding Ammo To Defaull Weapon");
        shown = engine::Random::range(minAmmoAmount, maxAmmoAmount);
        addToReserve(*current, shown);
        // The rounds are already in the reserve, so this adds none and serves to bring the new
        // counts to the HUD.
        weapons->AddAmmo(0);
    }
    ShowToast(shown);
    // Played by a pooled source at the box's position, because the box itself is switched off
    // next. The 50 is the source's maximum distance.
    if (pickupSound) PlayAudioAtPos::PlayClipAt(pickupSound, transform().position(), 1.0f, 1.0f, 1.0f, 1.0f, 50.0f);
    object().setActive(false);
}

void MAmmoPickUp::ShowToast(int amount) {
    if (PickUpsRespondController* toasts = PickUpsRespondController::instance.find()) toasts->SHowPickUpResponder(icon, amount);
}
