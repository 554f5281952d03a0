#include "missions/coverplayer/WeaponControl.h"

#include <gtest/gtest.h>

#include "missions/coverplayer/AnimStates.h"
#include "missions/testing/CoverScene.h"

namespace {

using cover_test::CoverScene;

TEST(WeaponControl, SwitchWeaponMovesTheSlot) {
    struct Case {
        const char* name;
        int slot, change;
        bool aiming;
        int expected;
        bool switched;
    };
    for (const Case& c : {Case{"down from the pistol gives the rifle", 0, -1, false, 1, true},
                          Case{"up from the rifle gives 2", 1, 1, false, 2, true},
                          Case{"down from the rifle gives the pistol", 1, -1, false, 0, true},
                          Case{"nothing while aiming", 1, 1, true, 1, false}}) {
        SCOPED_TRACE(c.name);
        CoverScene scene;
        scene.weapons().CurrentSlot = c.slot;
        scene.states().Aiming = c.aiming;
        scene.weapons().SwitchWeapon(c.change);
        EXPECT_EQ(scene.weapons().CurrentSlot, c.expected);
        scene.states().Aiming = false;
        scene.frame();  // the trigger takes the animator into its busy state
        EXPECT_EQ(scene.inState("Busy"), c.switched);
    }
}

}  // namespace
