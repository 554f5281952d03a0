#pragma once
// What one rank unlocks, as the rank-reward preview lists it: the weapons and skins gated at the
// rank and the coin amounts shown (nothing pays them). The stored mark "RankedItemsDisplay" +
// `RankNo` (1 = shown) keeps a rank's preview from being offered twice.
#include <string>
#include <vector>

#include "engine/data/assets.h"

struct CustomGunsDetail;
struct RanksProfiles;
struct SkinsAssetFile;

struct RankedRewardItemsBlock {
    // Whether this rank's preview has been shown: the stored mark equals 1.
    bool HasItemsDisplayedAlready() const;
    // Writes the mark (scene bindings may; no code does).
    void SetItemsDisplayedAlready() const;
    // Not shown yet and the player's current rank is this block's; never without a rank table.
    bool HasItemsReadyToDisplay() const;

    int RankNo = 0;   // the rank index the block belongs to (its place in the handler's array)
    engine::AssetRef<RanksProfiles> PlayerRankProfile;
    std::vector<engine::AssetRef<CustomGunsDetail>> WeaponsToUnlock;
    std::vector<engine::AssetRef<SkinsAssetFile>> SkinsToUnlock;
    std::string GoldSprite;             // sprite of the coin rows
    std::vector<int> CurrencyRewards;   // coin amounts shown
    // Designer data that nothing reads.
    std::string MedicSprite;
    int RewardedMedics = 0;
    std::string GunnerSprite;
    int RewardedGunnerStreaks = 0;
    std::string RocketSprite;
    int RewardedRocketStreaks = 0;
    std::string GrenadeSprite;
    int RewardedGrenades = 0;
    std::string MacheteSprite;
    int RewardedSwordStreaks = 0;

private:
    std::string DisplayedKey() const;
};
