#pragma once
// The gear shop's ammunition tile: adds magazines to the weapon in the hands, or to the default
// weapon when the one in the hands takes no magazines.
#include "hud/ItemComponentUI.h"

class PlayerWeapons;

// Weapon numbers the scenes give to weapons that never take bought or refilled magazines.
inline constexpr int noRefillWeaponNumber = 7;
inline constexpr int otherNoRefillWeaponNumber = 27;

class AmmoComponentUI : public ItemComponentUI {
    ENGINE_COMPONENT(AmmoComponentUI, ItemComponentUI)

public:
    void BuyItem() override;

    engine::Ref<PlayerWeapons> playerWeaponsComponent;
};
