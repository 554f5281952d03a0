/*
 * Keeps a skin's owned and equipped state as integer flags in the preferences, under keys built
 * from `assetName`. `engineAssetLoaded` fills that name in, so it has to run before any of the
 * key-based methods; without it the keys are bare suffixes that different skins would share. The
 * content rules look only at the designer's numbers, not at the stored state.
 */
#include "frontend/shop/SkinsAssetFile.h"

#include "engine/data/content_read.h"
#include "engine/data/prefs.h"
#include "frontend/achievements/AchievementTracker.h"

bool SkinsAssetFile::IsUnlocked() const { return IsDefault || engine::Prefs::getInt(UnlockedKey()) == 1; }

void SkinsAssetFile::SetUnLocked() const {
    AchievementTracker::TrckSkinsUncloked(1);
    engine::Prefs::setInt(UnlockedKey(), 1);
}

bool SkinsAssetFile::IsEquipped() const { return engine::Prefs::getInt(EquippedKey()) == 1; }

// Touches this skin's flag alone: equipping one skin does not unequip another.
void SkinsAssetFile::SetEquipped(bool equipped) const { engine::Prefs::setInt(EquippedKey(), equipped ? 1 : 0); }

bool engineAssetLoaded(SkinsAssetFile& skin, std::string_view name, std::string& /*why*/) {
    skin.assetName = std::string(name);
    return true;
}

void engineContentRules(const SkinsAssetFile& skin, const engine::ContentRules& rules) {
    rules.atLeast("watchVideos", skin.watchVideos, 0);
    rules.atLeast("MinRequiredRank", skin.MinRequiredRank, 0);
    const struct {
        const char* field;
        float value;
    } bars[] = {{"PlayerArmour", skin.PlayerArmour}, {"weaponDamgae", skin.weaponDamgae}, {"ReloadSPeed", skin.ReloadSPeed},
                {"Accuracry", skin.Accuracry}, {"Critical", skin.Critical}};
    for (const auto& bar : bars) {
        rules.atLeast(bar.field, bar.value, 0.0);
        rules.notAbove(bar.field, bar.value, "the full bar", 100.0);
    }
}
