/*
 * Checks the gun kind taken from the selected level, both the value returned and the number of
 * warnings logged. The first test writes each `weaponType` into a loaded level; the second leaves
 * out the selection, then the level, and loads the scene again.
 */
#include "missions/LevelWeaponType.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"
#include "frontend/selection/MenueSelectionStats.h"

namespace {

using Kind = Enums::WeaponTypeCast;

TEST(LevelWeaponType, TheLevelsKindOrTheRifle) {
    struct Case {
        const char* name;
        int weaponType;
        Kind kind;
        bool warned;
    };
    // Kinds 0 to 3 pass straight through; 4 and -1 sit just past either end and fall back to the
    // rifle.
    for (const Case& c : {Case{"sniper", 0, Kind::Sniper, false}, Case{"machine gun", 1, Kind::MachineGun, false},
                          Case{"rifle", 2, Kind::Rifle, false}, Case{"rocket launcher", 3, Kind::RocketLauncher, false},
                          Case{"past the last kind", 4, Kind::Rifle, true}, Case{"negative", -1, Kind::Rifle, true}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::LogCapture log;
        const auto selection = MenueSelectionStats::Shared();
        selection->selectedLevel = engine::AssetRef<LevelDataFile>::load("CoverRifleLevel");
        selection->selectedLevel->weaponType = c.weaponType;
        EXPECT_EQ(LevelWeaponType(selection), c.kind);
        EXPECT_EQ(log.count(engine::LogLevel::Warning), c.warned ? 1 : 0);
        // The warning names the level, so a designer can find the value to correct.
        EXPECT_EQ(log.contains("CoverRifleLevel"), c.warned);
    }
}

TEST(LevelWeaponType, MissingSelectionOrLevelIsTheRifleWithOneWarningAScene) {
    engine::test::World world;
    engine::LogCapture log;
    engine::Scenes::load("CoverMissionMode");
    world.frame();
    EXPECT_EQ(LevelWeaponType({}), Kind::Rifle);
    EXPECT_EQ(LevelWeaponType(MenueSelectionStats::Shared()), Kind::Rifle);  // it names no level
    // Two fallbacks with different reasons in one scene still make a single line.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    engine::Scenes::load("CoverMissionMode");
    world.frame();
    EXPECT_EQ(LevelWeaponType({}), Kind::Rifle);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 2);  // the next scene hears it again
}

}  // namespace
