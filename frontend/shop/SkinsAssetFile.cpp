#include "frontend/shop/SkinsAssetFile.h"

#include "engine/data/prefs.h"

bool SkinsAssetFile::IsEquipped() const { return engine::Prefs::getInt(EquippedKey()) == 1; }

bool engineAssetLoaded(SkinsAssetFile& skin, std::string_view name, std::string& /*why*/) {
    skin.assetName = std::string(name);
    return true;
}
