#pragma once
// One character skin's designer data and its stored state. The ownership and equipped keys are
// built from the asset's name, not from `Name`, so renaming the asset forgets them.
#include <string>
#include <string_view>

#include "engine/data/assets.h"

struct SkinsAssetFile {
    std::string Name;            // display name, also the analytics name
    bool IsDefault = false;      // owned without a key
    std::string RenderSprite;    // sprite name of the picture reward and lobby screens show
    int watchVideos = 0;         // videos that unlock it (the free-item counter reads it)
    // Stat bars, 0 to 100
    float PlayerArmour = 0.0f;
    float weaponDamgae = 0.0f;
    float ReloadSPeed = 0.0f;
    float Accuracry = 0.0f;
    float Critical = 0.0f;
    int MinRequiredRank = 2;     // 0-based rank index needed before it can be had

    // `IsDefault`, or the stored "<asset name>Character Selection" is 1.
    bool IsUnlocked() const;
    // One more unlocked skin for the achievements, then the owned key = 1.
    void SetUnLocked() const;
    // The stored "<asset name>Character Selection-Equipped" is 1.
    bool IsEquipped() const;
    void SetEquipped(bool equipped) const;
    std::string UnlockedKey() const { return assetName + "Character Selection"; }
    std::string EquippedKey() const { return assetName + "Character Selection-Equipped"; }

    std::string assetName;       // the asset's own name, taken when it loads (not stored in it)
};
JSON_RECORD(SkinsAssetFile, Name, IsDefault, RenderSprite, watchVideos, PlayerArmour, weaponDamgae, ReloadSPeed,
            Accuracry, Critical, MinRequiredRank);
bool engineAssetLoaded(SkinsAssetFile& skin, std::string_view name, std::string& why);
// Video counts and the rank gate are never negative; the stat bars stay within 0..100.
void engineContentRules(const SkinsAssetFile& skin, const engine::ContentRules& rules);
ENGINE_ASSET(SkinsAssetFile, "SkinsAssetFile");
