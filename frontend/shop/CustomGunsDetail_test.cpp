/*
 * Checks how base values, stored upgrades and stars combine, and that each weapon reads only its
 * own keys. The tests write literal key strings to the store, so a renamed suffix or weapon value
 * fails here.
 */
#include "frontend/shop/CustomGunsDetail.h"

#include <gtest/gtest.h>

#include "engine/data/prefs.h"
#include "engine/testing/world.h"

TEST(CustomGunsDetail, EffectiveStatsAddStoredUpgradesAndEarnedStars) {
    struct Case {
        // A marker outside the tested levels, since 0 and -1 are both real cases.
        int storedStars;  // -100: absent
        int damage, clip;
    };
    // Base 30 / 20, stored upgrades +5 / +2, stars (1, 10, 100) damage and (1, 2, 4) clip.
    const Case cases[] = {
        {-100, 35, 22}, {0, 35, 22}, {1, 36, 23}, {2, 46, 25}, {3, 146, 29},
        {7, 146, 29},   // a damaged store cannot reach past the third star
        {-1, 35, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedStars);
        engine::test::World world;
        CustomGunsDetail gun;
        gun.weaponName = WeaponName::AK47;
        gun.damage = 30;
        gun.bulletsPerClip = 20;
        gun.star1_DamageBonus = 1, gun.star2_DamageBonus = 10, gun.star3_DamageBonus = 100;
        gun.star1_ClipBonus = 1, gun.star2_ClipBonus = 2, gun.star3_ClipBonus = 4;
        engine::Prefs::setInt("AK47UpdatedDamage", 5);
        engine::Prefs::setInt("AK47UpdatedBulletsPerCLip", 2);
        if (c.storedStars != -100) engine::Prefs::setInt("AK47_StarLevel", c.storedStars);
        EXPECT_EQ(gun.Getdamage(), c.damage);
        EXPECT_EQ(gun.GetBuleltsPerClip(), c.clip);
    }
}

TEST(CustomGunsDetail, KeysBeginWithTheWeaponsValueName) {
    engine::test::World world;
    CustomGunsDetail gun;
    gun.weaponName = WeaponName::KrissVector_3;
    gun.damage = 1;
    engine::Prefs::setInt("KrissVector_3UpdatedDamage", 4);
    // A large upgrade on another weapon would show in the sum if keys were mixed up; 1 + 4 = 5
    // proves it is ignored.
    engine::Prefs::setInt("G36UpdatedDamage", 100);
    EXPECT_EQ(gun.Getdamage(), 5);
    EXPECT_EQ(engine::enumName(WeaponName::KrissVector_3), "KrissVector_3");
    EXPECT_EQ(static_cast<int>(WeaponName::KrissVector_3), 55);
}
