#include "frontend/shop/CustomGunsDetail.h"

#include <algorithm>

#include "engine/data/prefs.h"

namespace {
std::string key(const CustomGunsDetail& gun, const char* suffix) { return engine::enumName(gun.weaponName) + suffix; }

// The bonuses of the stars earned, out of the three levels' bonuses.
int earnedStarBonus(int stars, int first, int second, int third) {
    return (stars >= 1 ? first : 0) + (stars >= 2 ? second : 0) + (stars >= 3 ? third : 0);
}
}  // namespace

bool CustomGunsDetail::HasGun() const {
    return isFree || engine::Prefs::getInt(engine::enumName(weaponName)) == 1 || temporaryUnlockedWeapons.count(weaponName) > 0;
}

int CustomGunsDetail::GetStarLevel() const {
    return std::clamp(engine::Prefs::getInt(key(*this, "_StarLevel")), 0, 3);
}

int CustomGunsDetail::GetStarDamageBonus() const {
    return earnedStarBonus(GetStarLevel(), star1_DamageBonus, star2_DamageBonus, star3_DamageBonus);
}

int CustomGunsDetail::GetStarClipBonus() const {
    return earnedStarBonus(GetStarLevel(), star1_ClipBonus, star2_ClipBonus, star3_ClipBonus);
}

int CustomGunsDetail::Getdamage() const {
    return damage + engine::Prefs::getInt(key(*this, "UpdatedDamage")) + GetStarDamageBonus();
}

int CustomGunsDetail::GetBuleltsPerClip() const {
    return bulletsPerClip + engine::Prefs::getInt(key(*this, "UpdatedBulletsPerCLip")) + GetStarClipBonus();
}

void engineContentRules(const CustomGunsDetail& gun, const engine::ContentRules& rules) {
    rules.atLeast("MinRankRequired", gun.MinRankRequired, 0);
    rules.atLeast("damage", gun.damage, 0);
    rules.atLeast("bulletsPerClip", gun.bulletsPerClip, 0);
    rules.atLeast("star1_DamageBonus", gun.star1_DamageBonus, 0);
    rules.atLeast("star1_ClipBonus", gun.star1_ClipBonus, 0);
    rules.atLeast("star2_DamageBonus", gun.star2_DamageBonus, 0);
    rules.atLeast("star2_ClipBonus", gun.star2_ClipBonus, 0);
    rules.atLeast("star3_DamageBonus", gun.star3_DamageBonus, 0);
    rules.atLeast("star3_ClipBonus", gun.star3_ClipBonus, 0);
}
