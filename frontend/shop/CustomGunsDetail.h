#pragma once
// One weapon's designer data and the gateway to its stored upgrades and stars: the effective
// damage and clip size a drawn weapon uses (base + stored upgrade + bonuses of the stars earned).
#include <set>
#include <string>

#include "engine/core/enum_names.h"
#include "engine/data/assets.h"

// Stored data: every per-weapon key begins with the value name. Never renumber or rename.
enum class WeaponName {
    G36, G36_1, G36_2, AK47, N_AK47_1, N_AK47_2, N_AK47_3, AUGA3, AUGA3_2, AUGA3_3, FNSCAR_1, FNSCAR_2,
    FNSCAR_3, FamasF1, FamasF2, FamasF3, KrissVector_1, KrissVector_2, M16A4, M16A4_2, M16A4_3, M1911,
    AK47_2, GaliAr_1, GaliAr_2, Mp5_1, Mp5_2, Barret_1, Barret_2, MiniGunner, RPG, Machete, ShotGun,
    ElectricBeam, ElectricFireBall, ThunderStorm, PlasmaBeamer, Asval_1, Asval_2, Asval_3, Asval_4, Asval_5,
    G63_1, G63_2, G63_3, Madson_1, Madson_2, Mp5Pro_1, Mp5Pro_2, Mp5Pro_3, FamasF4, FNSCAR_4, G63_4, G63_5,
    M16A4_4, KrissVector_3
};
ENUM_NAMES(WeaponName, G36, G36_1, G36_2, AK47, N_AK47_1, N_AK47_2, N_AK47_3, AUGA3, AUGA3_2, AUGA3_3, FNSCAR_1,
           FNSCAR_2, FNSCAR_3, FamasF1, FamasF2, FamasF3, KrissVector_1, KrissVector_2, M16A4, M16A4_2, M16A4_3,
           M1911, AK47_2, GaliAr_1, GaliAr_2, Mp5_1, Mp5_2, Barret_1, Barret_2, MiniGunner, RPG, Machete, ShotGun,
           ElectricBeam, ElectricFireBall, ThunderStorm, PlasmaBeamer, Asval_1, Asval_2, Asval_3, Asval_4,
           Asval_5, G63_1, G63_2, G63_3, Madson_1, Madson_2, Mp5Pro_1, Mp5Pro_2, Mp5Pro_3, FamasF4, FNSCAR_4,
           G63_4, G63_5, M16A4_4, KrissVector_3)

struct CustomGunsDetail {
    // Owned: free, bought (the stored key of its name is 1), or unlocked for this run.
    bool HasGun() const;
    // The weapons unlocked for this run by rewarded videos; never stored.
    static inline std::set<WeaponName> temporaryUnlockedWeapons;

    // Effective statistics, read from the store at every call
    int Getdamage() const;
    int GetBuleltsPerClip() const;
    // The stored star level, clamped to 0..3 (a damaged store cannot reach past the three stars).
    int GetStarLevel() const;
    int GetStarDamageBonus() const;
    int GetStarClipBonus() const;

    // Fields
    int MinRankRequired = 0;   // rank gate, a 0-based rank index; 0 = no gate
    std::string WeaponSprite;  // sprite name; empty when the weapon has no icon
    WeaponName weaponName = WeaponName::G36;
    bool IsVipWeapon = false;
    bool isFree = false;
    std::string weaponDisplayName;   // shown by the rank-reward preview
    bool isStreakWeapon = false;
    int damage = 0;
    int bulletsPerClip = 0;
    int star1_DamageBonus = 0, star1_ClipBonus = 0;
    int star2_DamageBonus = 0, star2_ClipBonus = 0;
    int star3_DamageBonus = 0, star3_ClipBonus = 0;
};
JSON_RECORD(CustomGunsDetail, MinRankRequired, WeaponSprite, weaponName, IsVipWeapon, isFree, weaponDisplayName,
            isStreakWeapon, damage, bulletsPerClip, star1_DamageBonus, star1_ClipBonus, star2_DamageBonus,
            star2_ClipBonus, star3_DamageBonus, star3_ClipBonus);
// Damage, clip sizes, bonuses and the rank gate are never negative.
void engineContentRules(const CustomGunsDetail& gun, const engine::ContentRules& rules);
ENGINE_ASSET(CustomGunsDetail, "CustomGunsDetail");
