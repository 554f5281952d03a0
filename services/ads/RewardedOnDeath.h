#pragma once
// The death panel's weapon reward: the weapon offered on the panel goes to the first-person
// inventory, which equips it at the player's next reset. The grant is bound to a finished
// rewarded video: the panel's button asks for the video, and only the earned reward grants.
#include <vector>

#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "frontend/shop/CustomGunsDetail.h"

namespace engine {
class Image;
}
class PlayerWeapons;

class RewardedOnDeath : public engine::Behaviour {
    ENGINE_COMPONENT(RewardedOnDeath, engine::Behaviour)

public:
    // Designer-set
    std::vector<engine::AssetRef<CustomGunsDetail>> weapons;  // the weapons the panel may offer
    int weaponIndex = 0;                                      // the offered entry
    engine::Ref<engine::Image> weaponIcon;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;

    // Hands the offered weapon to the inventory for the next reset.
    void WeaponReward();
    // The panel's button: asks the ads core for a rewarded video whose earned reward grants the
    // weapon offered now. No ad, or no reward earned, grants nothing.
    void WatchVideoForWeapon();

private:
    void Grant(const engine::AssetRef<CustomGunsDetail>& weapon);
};
