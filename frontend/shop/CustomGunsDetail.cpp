/*
 * Answers what a player owns and how strong each weapon is by combining the designer's fields with
 * values read from the preferences store. Each query goes back to the store, so a purchase or
 * upgrade shows at the next call with no refresh step. Star reads and writes pass through one
 * clamped accessor pair, and the bonus and next-star queries build on it. Unlocks by video live
 * apart from the store, in one process-wide set shared by all instances and looked up by weapon
 * name.
 */
#include "frontend/shop/CustomGunsDetail.h"

#include <algorithm>
#include <set>

#include "engine/core/reset.h"
#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "frontend/achievements/AchievementTracker.h"

namespace {
// The suffix is joined with no separator, so AK47 with "Equipped" gives "AK47Equipped" while
// "_StarLevel" brings its own underscore. Changing a suffix orphans the values players have
// already stored.
std::string key(const CustomGunsDetail& gun, const char* suffix) { return engine::enumName(gun.weaponName) + suffix; }

// The bonuses of the stars earned, out of the three levels' bonuses.
template <class V>
V earnedStarBonus(int stars, V first, V second, V third) {
    // Stars add up instead of replacing each other: with bonuses 1, 10 and 100, level 2 gives 1 +
    // 10 + 0 = 11. V{} is zero for both int and float.
    return (stars >= 1 ? first : V{}) + (stars >= 2 ? second : V{}) + (stars >= 3 ? third : V{});
}

// The next star's value out of the three: star 1 at level 0, ..., nothing past the third.
template <class V>
V nextStarValue(int stars, V first, V second, V third) {
    switch (stars) {
        case 0: return first;
        case 1: return second;
        case 2: return third;
        // Levels come in clamped to 0..3, so this is the case of level 3, where no star is left.
        default: return V{};
    }
}

// Weapons unlocked by rewarded videos: kept for the process, never stored.
std::set<WeaponName>& temporaryUnlockedWeapons() {
    // A local static is built on first use, so the set exists whenever a caller first needs it.
    // Being a set, it counts a weapon unlocked twice once.
    static std::set<WeaponName> unlocked;
    return unlocked;
}
}  // namespace

// A test's engine reset stands for the process end.
ON_ENGINE_RESET([] { temporaryUnlockedWeapons().clear(); })

bool CustomGunsDetail::HasGun() const {
    // The bare weapon name is the ownership key and only the exact value 1 counts as bought. The
    // temporary set is consulted last, so a free or bought weapon never depends on it.
    return isFree || engine::Prefs::getInt(engine::enumName(weaponName)) == 1 || HasGunTemporary();
}

// Checks and deducts no money; the price test is the separate CanPurchaseGun.
void CustomGunsDetail::PurchaseGun() const {
    engine::Prefs::setInt(engine::enumName(weaponName), 1);
    AchievementTracker::TrackGunsUnlocked(1);
}

void CustomGunsDetail::PurchaseGunTemporary() const {
    temporaryUnlockedWeapons().insert(weaponName);
    engine::logInfo("[CustomGunsDetail] Temporary unlock (HashSet): " + engine::enumName(weaponName) +
                    " | Total temp unlocks: " + std::to_string(GetTemporaryUnlockCount()));
}

bool CustomGunsDetail::HasGunTemporary() const { return temporaryUnlockedWeapons().count(weaponName) != 0; }

int CustomGunsDetail::GetTemporaryUnlockCount() { return static_cast<int>(temporaryUnlockedWeapons().size()); }

// Writes this weapon's flag only and leaves the flags of other weapons as they are. Of the values
// stored here, isEquipped accepts just 1.
void CustomGunsDetail::SetEquipped(int status) const { engine::Prefs::setInt(key(*this, "Equipped"), status); }

bool CustomGunsDetail::isEquipped() const { return engine::Prefs::getInt(key(*this, "Equipped")) == 1; }

int CustomGunsDetail::GetStarLevel() const {
    // Clamping on read as well as on write covers values that did not come through SetStarLevel: a
    // stored 7 reads as 3 and a stored -1 as 0.
    return std::clamp(engine::Prefs::getInt(key(*this, "_StarLevel")), 0, 3);
}

void CustomGunsDetail::SetStarLevel(int level) const {
    engine::Prefs::setInt(key(*this, "_StarLevel"), std::clamp(level, 0, 3));
}

void CustomGunsDetail::UpgradeToNextStar() const {
    // The step starts from the clamped level, so a stored -1 counts as 0 and becomes 1. At level 3
    // nothing is written.
    const int level = GetStarLevel();
    if (level < 3) SetStarLevel(level + 1);
}

int CustomGunsDetail::GetStarDamageBonus() const {
    return earnedStarBonus(GetStarLevel(), star1_DamageBonus, star2_DamageBonus, star3_DamageBonus);
}

int CustomGunsDetail::GetStarClipBonus() const {
    return earnedStarBonus(GetStarLevel(), star1_ClipBonus, star2_ClipBonus, star3_ClipBonus);
}

float CustomGunsDetail::GetStarStabilityBonus() const {
    return earnedStarBonus(GetStarLevel(), star1_StabilityBonus, star2_StabilityBonus, star3_StabilityBonus);
}

// At level 1 this is star2_Price. A result of 0 can mean a star without a price or no star left;
// CanUpgradeStar tells the two apart.
int CustomGunsDetail::GetNextStarPrice() const {
    return nextStarValue(GetStarLevel(), star1_Price, star2_Price, star3_Price);
}

int CustomGunsDetail::GetNextStarDiamondPrice() const {
    return nextStarValue(GetStarLevel(), star1_DiamondPrice, star2_DiamondPrice, star3_DiamondPrice);
}

int CustomGunsDetail::GetNextStarDamageBonus() const {
    return nextStarValue(GetStarLevel(), star1_DamageBonus, star2_DamageBonus, star3_DamageBonus);
}

int CustomGunsDetail::GetNextStarClipBonus() const {
    return nextStarValue(GetStarLevel(), star1_ClipBonus, star2_ClipBonus, star3_ClipBonus);
}

float CustomGunsDetail::GetNextStarStabilityBonus() const {
    return nextStarValue(GetStarLevel(), star1_StabilityBonus, star2_StabilityBonus, star3_StabilityBonus);
}

int CustomGunsDetail::Getdamage() const {
    // With base 30, a stored upgrade of 5 and two stars worth 1 and 10, the result is 46. The
    // upgrade is stored as an amount to add, not as a new total.
    return damage + engine::Prefs::getInt(key(*this, "UpdatedDamage")) + GetStarDamageBonus();
}

int CustomGunsDetail::GetBuleltsPerClip() const {
    return bulletsPerClip + engine::Prefs::getInt(key(*this, "UpdatedBulletsPerCLip")) + GetStarClipBonus();
}

float CustomGunsDetail::GetStability() const {
    // Upgrades and stars are subtracted because a lower value is steadier: base 5 with a stored 1
    // and a star bonus of 0.5 gives 3.5.
    return stability - engine::Prefs::getFloat(key(*this, "Updatedstability")) - GetStarStabilityBonus();
}

// Stars carry no zoom bonus, so only the stored upgrade counts. It is subtracted because a
// narrower field of view magnifies more.
float CustomGunsDetail::GetZoom() const { return FOV - engine::Prefs::getFloat(key(*this, "UpdatedZoom")); }

// Zero is allowed throughout. A negative star bonus would make earning a star lower the statistic,
// and a rank gate of -1 would be labelled as level 0.
void engineContentRules(const CustomGunsDetail& gun, const engine::ContentRules& rules) {
    rules.atLeast("MinRankRequired", gun.MinRankRequired, 0);
    rules.atLeast("watchVideos", gun.watchVideos, 0);
    rules.atLeast("weaponPrice", gun.weaponPrice, 0);
    rules.atLeast("damage", gun.damage, 0);
    rules.atLeast("maxdamage", gun.maxdamage, 0);
    rules.atLeast("bulletsPerClip", gun.bulletsPerClip, 0);
    rules.atLeast("maxBulletsPerClip", gun.maxBulletsPerClip, 0);
    rules.atLeast("star1_DamageBonus", gun.star1_DamageBonus, 0);
    rules.atLeast("star1_ClipBonus", gun.star1_ClipBonus, 0);
    rules.atLeast("star1_Price", gun.star1_Price, 0);
    rules.atLeast("star1_DiamondPrice", gun.star1_DiamondPrice, 0);
    rules.atLeast("star2_DamageBonus", gun.star2_DamageBonus, 0);
    rules.atLeast("star2_ClipBonus", gun.star2_ClipBonus, 0);
    rules.atLeast("star2_Price", gun.star2_Price, 0);
    rules.atLeast("star2_DiamondPrice", gun.star2_DiamondPrice, 0);
    rules.atLeast("star3_DamageBonus", gun.star3_DamageBonus, 0);
    rules.atLeast("star3_ClipBonus", gun.star3_ClipBonus, 0);
    rules.atLeast("star3_Price", gun.star3_Price, 0);
    rules.atLeast("star3_DiamondPrice", gun.star3_DiamondPrice, 0);
}
