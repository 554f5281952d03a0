#pragma once
// The gear shop's grenade tile: adds grenades to the player's grenade weapon for this match (the
// stored grenade count is left alone).
#include "hud/ItemComponentUI.h"

class PlayerWeapons;

class GrenadeComponentUI : public ItemComponentUI {
    ENGINE_COMPONENT(GrenadeComponentUI, ItemComponentUI)

public:
    void BuyItem() override;

    engine::Ref<PlayerWeapons> playerWeaponsComponent;
};
