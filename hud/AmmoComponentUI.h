#pragma once
// The gear shop's ammunition tile: adds magazines to the weapon in the hands, or to the default
// weapon when the one in the hands takes no magazines.
#include "hud/ItemComponentUI.h"

class PlayerWeapons;

class AmmoComponentUI : public ItemComponentUI {
    ENGINE_COMPONENT(AmmoComponentUI, ItemComponentUI)

public:
    void BuyItem() override;

    engine::Ref<PlayerWeapons> playerWeaponsComponent;
};
