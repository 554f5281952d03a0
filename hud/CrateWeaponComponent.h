#pragma once
// A weapon model that can stand on a weapon crate, with its weight in the crate draw. The
// battle royale's ground weapons carry one too and hand out its weapon asset.
#include <string>

#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "frontend/shop/CustomGunsDetail.h"

class CrateWeaponComponent : public engine::Behaviour {
    ENGINE_COMPONENT(CrateWeaponComponent, engine::Behaviour)

public:
    engine::AssetRef<CustomGunsDetail> weaponAssetFile;
    float appearChance = 0.0f;  // weight of this weapon in the draw
    float _weight = 0.0f;       // running sum of the weights up to this entry (written by the draw)
    std::string sprite;         // picture on the try-weapon button
    int rewardVideos = 0;       // videos to watch before the weapon is handed over
};
