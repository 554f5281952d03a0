#pragma once
// One character skin's designer data. The skin's stored ownership keys are built from the asset's
// name, not from `Name`.
#include <string>
#include <string_view>

#include "engine/data/assets.h"

struct SkinsAssetFile {
    std::string Name;            // display name, also the analytics name
    std::string RenderSprite;    // sprite name of the picture reward and lobby screens show
    int MinRequiredRank = 2;     // 0-based rank index needed before it can be had

    // The stored "<asset name>Character Selection-Equipped" is 1.
    bool IsEquipped() const;
    std::string EquippedKey() const { return assetName + "Character Selection-Equipped"; }

    std::string assetName;       // the asset's own name, taken when it loads (not stored in it)
};
JSON_RECORD(SkinsAssetFile, Name, RenderSprite, MinRequiredRank);
bool engineAssetLoaded(SkinsAssetFile& skin, std::string_view name, std::string& why);
ENGINE_ASSET(SkinsAssetFile, "SkinsAssetFile");
