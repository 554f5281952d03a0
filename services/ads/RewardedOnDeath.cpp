#include "services/ads/RewardedOnDeath.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "player/PlayerWeapons.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(RewardedOnDeath, WeaponReward, WatchVideoForWeapon)
ENGINE_FIELDS(RewardedOnDeath, weaponIndex, weaponIcon, PlayerWeaponsComponent)

namespace {
bool offers(const std::vector<engine::AssetRef<CustomGunsDetail>>& weapons, int index) {
    return index >= 0 && static_cast<size_t>(index) < weapons.size() && weapons[static_cast<size_t>(index)].get();
}
}  // namespace

void RewardedOnDeath::WeaponReward() {
    if (!offers(weapons, weaponIndex)) {
        engine::logError("RewardedOnDeath offers no weapon at index " + std::to_string(weaponIndex));
        return;
    }
    Grant(weapons[static_cast<size_t>(weaponIndex)]);
}

void RewardedOnDeath::Grant(const engine::AssetRef<CustomGunsDetail>& weapon) {
    PlayerWeapons* inventory = PlayerWeaponsComponent.get();
    if (!inventory) {
        engine::logError("RewardedOnDeath has no player weapons to reward");
        return;
    }
    inventory->rewardWeapon = weapon;
    inventory->doGiveRewardWeapon = true;
}

// The reward goes past the completion slot, which belongs to the menu's free reward: the weapon
// is fixed when the video is asked for, and the grant needs this panel to still exist.
void RewardedOnDeath::WatchVideoForWeapon() {
    if (!offers(weapons, weaponIndex)) {
        engine::logError("RewardedOnDeath offers no weapon at index " + std::to_string(weaponIndex));
        return;
    }
    AdsHandler::ShowRewardedThenGrant("RewardedOnDeath", *this,
                                      [weapon = weapons[static_cast<size_t>(weaponIndex)]](RewardedOnDeath& panel) {
                                          panel.Grant(weapon);
                                      });
}
