#pragma once
// One character skin's designer data. The skin's stored ownership keys are built from the asset's
// name, not from `Name`.
#include <string>

#include "engine/data/assets.h"

struct SkinsAssetFile {
    std::string Name;            // display name, also the analytics name
    std::string RenderSprite;    // sprite name of the picture reward and lobby screens show
    int MinRequiredRank = 2;     // 0-based rank index needed before it can be had
};
JSON_RECORD(SkinsAssetFile, Name, RenderSprite, MinRequiredRank);
ENGINE_ASSET(SkinsAssetFile, "SkinsAssetFile");
