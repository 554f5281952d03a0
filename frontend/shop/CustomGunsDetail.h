#pragma once
// One weapon's designer data and the gateway to its stored state: ownership (bought, free, or
// unlocked by videos for this run), the menu's equipped flag, the star level, and the effective
// statistics a drawn weapon and the weapon screen use (base + stored upgrade + bonuses of the
// stars earned). Keys begin with the weapon's value name; no write saves the store.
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

// One statistic of a weapon, as the upgrade operations and the weapon screen's rows name it.
enum class UpdateComponentType { Ammo = 0, Zoom = 1, Damage = 2, BulletsPerClip = 3, FireRate = 4, Stability = 5, None = 6 };
ENUM_NAMES(UpdateComponentType, Ammo, Zoom, Damage, BulletsPerClip, FireRate, Stability, None)

struct CustomGunsDetail {
    // Ownership: free, or the stored N is 1, or unlocked by videos in this run.
    bool HasGun() const;
    // N = 1 and one more "guns_Unlocked" for the achievements (again on a second call).
    void PurchaseGun() const;
    // Owned until the process ends; nothing is stored.
    void PurchaseGunTemporary() const;
    bool HasGunTemporary() const;
    static int GetTemporaryUnlockCount();
    bool CanPurchaseGun(int userCash) const { return userCash >= weaponPrice; }
    // N + "Equipped": the menu's equipped weapon.
    void SetEquipped(int status) const;
    bool isEquipped() const;

    // Effective statistics, read from the store at every call
    int Getdamage() const;
    int GetBuleltsPerClip() const;
    float GetStability() const;
    float GetZoom() const;
    // The stored star level, clamped to 0..3 (a damaged store cannot reach past the three stars).
    int GetStarLevel() const;
    void SetStarLevel(int level) const;   // stored clamped to 0..3
    bool CanUpgradeStar() const { return HasGun() && GetStarLevel() < 3; }
    // One star more, up to the third; charges nothing (the caller does).
    void UpgradeToNextStar() const;
    int GetStarDamageBonus() const;
    int GetStarClipBonus() const;
    float GetStarStabilityBonus() const;
    // The next star's prices and bonuses; 0 once the third star is earned.
    int GetNextStarPrice() const;
    int GetNextStarDiamondPrice() const;
    int GetNextStarDamageBonus() const;
    int GetNextStarClipBonus() const;
    float GetNextStarStabilityBonus() const;

    // Fields
    int MinRankRequired = 0;   // rank gate, a 0-based rank index; 0 = no gate
    std::string WeaponSprite;  // sprite name; empty when the weapon has no icon
    WeaponName weaponName = WeaponName::G36;
    int watchVideos = 0;       // rewarded videos that unlock it for the run
    bool IsVipWeapon = false;
    bool isFree = false;
    int weaponPrice = 0;       // coins
    std::string weaponDisplayName;   // shown by the rank-reward preview
    bool isStreakWeapon = false;
    float FOV = 0.0f;
    float maxFOV = 0.0f;
    int damage = 0;
    int maxdamage = 0;         // also the scale of the damage row
    int bulletsPerClip = 0;
    int maxBulletsPerClip = 0; // also the scale of the clip row
    float stability = 0.0f;    // sway; lower is steadier
    float maxStabilityAmount = 0.0f;
    float updatedFovAmount = 0.0f;
    int star1_DamageBonus = 0, star1_ClipBonus = 0;
    float star1_StabilityBonus = 0.0f;
    int star1_Price = 0, star1_DiamondPrice = 0;
    int star2_DamageBonus = 0, star2_ClipBonus = 0;
    float star2_StabilityBonus = 0.0f;
    int star2_Price = 0, star2_DiamondPrice = 0;
    int star3_DamageBonus = 0, star3_ClipBonus = 0;
    float star3_StabilityBonus = 0.0f;
    int star3_Price = 0, star3_DiamondPrice = 0;
};
JSON_RECORD(CustomGunsDetail, MinRankRequired, WeaponSprite, weaponName, watchVideos, IsVipWeapon, isFree,
            weaponPrice, weaponDisplayName, isStreakWeapon, FOV, maxFOV, damage, maxdamage, bulletsPerClip,
            maxBulletsPerClip, stability, maxStabilityAmount, updatedFovAmount, star1_DamageBonus, star1_ClipBonus,
            star1_StabilityBonus, star1_Price, star1_DiamondPrice, star2_DamageBonus, star2_ClipBonus,
            star2_StabilityBonus, star2_Price, star2_DiamondPrice, star3_DamageBonus, star3_ClipBonus,
            star3_StabilityBonus, star3_Price, star3_DiamondPrice);
// Damage, clip sizes, bonuses, prices, video counts and the rank gate are never negative.
void engineContentRules(const CustomGunsDetail& gun, const engine::ContentRules& rules);
ENGINE_ASSET(CustomGunsDetail, "CustomGunsDetail");
