#include "player/testing/FirstPersonRig.h"

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"

namespace first_person_rig_test {

struct BuiltRig : player_test::FirstPersonRig {
    engine::Ref<engine::SceneObject> holder;
    BuiltRig(bool active, bool colourFilter) {
        addFloor(20);
        holder = addPlayer({.active = active, .colourFilter = colourFilter});
    }
    void link(PlayerWeapons& weapons) { linkInventory(weapons); }
};

// The two choices the rigs make: the camera and look tests want everything running with the
// colour filter, the weapon tests start the player themselves.
TEST(FirstPersonRig, BuildsThePlayerLookAndHolderAsAsked) {
    struct RigCase {
        bool active, colourFilter;
    };
    for (const RigCase c : {RigCase{true, true}, RigCase{false, false}}) {
        SCOPED_TRACE(c.active);
        BuiltRig rig(c.active, c.colourFilter);
        EXPECT_EQ(rig.playerObj->activeSelf(), c.active);
        EXPECT_EQ(rig.lookObj->activeSelf(), c.active);
        EXPECT_EQ(static_cast<bool>(rig.filter), c.colourFilter);
        EXPECT_EQ(rig.look->cameraFilter.get(), rig.filter.get());
        // The holder rides on the main camera, below the look object.
        ASSERT_TRUE(rig.holder);
        EXPECT_EQ(rig.holder->transform().parent(), &rig.cam->transform());
        EXPECT_EQ(rig.cam->transform().parent(), &rig.lookObj->transform());
        EXPECT_EQ(rig.camera->weaponObj.get(), rig.holder.get());
        EXPECT_EQ(rig.camera->playerObj.get(), rig.playerObj.get());

        PlayerWeapons& weapons = rig.holder->add<PlayerWeapons>();
        rig.link(weapons);
        EXPECT_EQ(rig.player->mainCamObj.get(), rig.cam.get());
        EXPECT_EQ(rig.player->PlayerWeaponsComponent.get(), &weapons);
    }
}

}  // namespace first_person_rig_test
