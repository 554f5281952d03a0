#include "frontend/shop/CustomGunsDetail.h"

#include <algorithm>

#include "engine/data/prefs.h"

namespace {
std::string key(const CustomGunsDetail& gun, const char* suffix) { return engine::enumName(gun.weaponName) + suffix; }
}  // namespace

int CustomGunsDetail::GetStarLevel() const {
    return std::clamp(engine::Prefs::getInt(key(*this, "_StarLevel")), 0, 3);
}

int CustomGunsDetail::GetStarDamageBonus() const {
    const int stars = GetStarLevel();
    return (stars >= 1 ? star1_DamageBonus : 0) + (stars >= 2 ? star2_DamageBonus : 0) +
           (stars >= 3 ? star3_DamageBonus : 0);
}

int CustomGunsDetail::GetStarClipBonus() const {
    const int stars = GetStarLevel();
    return (stars >= 1 ? star1_ClipBonus : 0) + (stars >= 2 ? star2_ClipBonus : 0) + (stars >= 3 ? star3_ClipBonus : 0);
}

int CustomGunsDetail::Getdamage() const {
    return damage + engine::Prefs::getInt(key(*this, "UpdatedDamage")) + GetStarDamageBonus();
}

int CustomGunsDetail::GetBuleltsPerClip() const {
    return bulletsPerClip + engine::Prefs::getInt(key(*this, "UpdatedBulletsPerCLip")) + GetStarClipBonus();
}
