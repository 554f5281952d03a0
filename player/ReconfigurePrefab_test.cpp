/*
 * Checks that the set-up component writes the right values for each camera arrangement, that it
 * writes them once per switch, and that it copes with a missing player camera. SetUpRig links
 * every target and runs one frame, so a test starts with its set-up already applied. The tests
 * then flip TwoCameraSetup, run frames and read the targets back.
 */
#include "player/ReconfigurePrefab.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/testing/CameraRig.h"

namespace {

using player_test::CameraRig;

// The rig with a weapon camera, a sphere collider on the player, a flashlight on the rifle and
// the set-up component over the rifle and the sniper.
struct SetUpRig : CameraRig {
    engine::Ref<engine::SceneObject> weaponCamera;
    engine::Ref<engine::SphereCollider> sphere;
    engine::Ref<engine::Light> light;
    engine::Ref<ReconfigurePrefab> setUp;

    explicit SetUpRig(bool twoCameras) : CameraRig(Options{false, true}) {
        weaponCamera = engine::SceneObject::create("WeaponCamera", *cam);
        weaponCamera->add<engine::Camera>();
        // The weapon camera starts in the opposite state to the one expected, so the activeSelf
        // check passes only if apply really switched it.
        weaponCamera->setActive(!twoCameras);
        sphere = playerObj->add<engine::SphereCollider>();
        walker->sphereCol = sphere;
        WeaponBehavior& rifle = weapon(player_test::Rifle);
        light = rifle.object().add<engine::Light>();
        rifle.point = light;
        setUp = playerObj->add<ReconfigurePrefab>();
        setUp->TwoCameraSetup = twoCameras;
        setUp->FPSPlayerComponent = player;
        setUp->WeaponCamera = weaponCamera;
        setUp->WeaponObj = weaponObj;
        setUp->WeaponBehaviorComponents = {rifle, weapon(player_test::Sniper)};
        // The two masks share no bits, so a mask taken from the wrong set-up cannot pass for the
        // right one.
        setUp->mainTwoCamMask = 0x0F;
        setUp->mainOneCamMask = 0xF0;
        // The links and masks must all be in place before this frame, since it applies the set-up
        // and later frames would not repeat it.
        frames(1);
    }
    engine::Camera& main() const { return *cam->find<engine::Camera>(); }
};

// Each case lists the values that must differ between the set-ups. The sniper has no light
// assigned here, so it also covers a weapon whose shading changes while its light is skipped.
TEST(ReconfigurePrefab, FirstFrameAppliesTheNamedSetUp) {
    struct Case { bool twoCameras; std::uint32_t mask; float near, scale, range; bool shade; };
    for (const Case& c : {Case{true, 0x0F, 0.22f, 20, 8, true}, Case{false, 0xF0, 0.02f, 1, 0.2f, false}}) {
        SCOPED_TRACE(c.twoCameras ? "two cameras" : "one camera");
        SetUpRig rig(c.twoCameras);
        EXPECT_EQ(rig.main().cullingMask, c.mask);
        EXPECT_FLOAT_EQ(rig.main().nearClip, c.near);
        EXPECT_TRUE(rig.weaponObj->transform().localScale() == engine::Vector3(c.scale, c.scale, c.scale));
        EXPECT_EQ(rig.sphere->enabled(), !c.twoCameras);
        EXPECT_FLOAT_EQ(rig.light->range, c.range);
        EXPECT_EQ(rig.weapon(player_test::Rifle).shadeWeapon, c.shade);
        EXPECT_EQ(rig.weapon(player_test::Sniper).shadeWeapon, c.shade);
        EXPECT_EQ(rig.weaponCamera->activeSelf(), c.twoCameras);
        if (c.twoCameras) {
            EXPECT_FLOAT_EQ(rig.weaponCamera->find<engine::Camera>()->nearClip, 0.45f);
        }
        EXPECT_EQ(rig.setUp->TwoCamState, c.twoCameras);
        EXPECT_EQ(rig.setUp->OneCamState, !c.twoCameras);
    }
}

TEST(ReconfigurePrefab, ASwitchAppliesOnceAndMasksWaitForTheNextApply) {
    SetUpRig rig(true);
    rig.setUp->TwoCameraSetup = false;
    rig.frames(1);
    EXPECT_EQ(rig.main().cullingMask, 0xF0u);
    EXPECT_TRUE(rig.weaponObj->transform().localScale() == engine::Vector3::one());
    EXPECT_TRUE(rig.sphere->enabled());
    EXPECT_FLOAT_EQ(rig.light->range, 0.2f);
    EXPECT_FALSE(rig.weaponCamera->activeSelf());

    // Once applied, the set-up is left alone: what others change stays changed.
    rig.main().nearClip = 0.5f;
    // Two cameras would disable the collider and one camera enables it, so a repeated apply during
    // the next three frames would turn it back on and fail the test.
    rig.sphere->setEnabled(false);
    rig.frames(3);
    EXPECT_FLOAT_EQ(rig.main().nearClip, 0.5f);
    EXPECT_FALSE(rig.sphere->enabled());

    rig.setUp->TwoCameraSetup = true;
    rig.frames(1);
    EXPECT_EQ(rig.main().cullingMask, 0x0Fu);
    // The two-camera state flag is already true, so this write alone triggers nothing: the camera
    // keeps 0x0F until the flag goes to one camera and back, and then gets 0x3C.
    rig.setUp->mainTwoCamMask = 0x3C;
    rig.frames(3);
    EXPECT_EQ(rig.main().cullingMask, 0x0Fu) << "not until the set-up is applied again";
    rig.setUp->TwoCameraSetup = false;
    rig.frames(1);
    rig.setUp->TwoCameraSetup = true;
    rig.frames(1);
    EXPECT_EQ(rig.main().cullingMask, 0x3Cu);
}

// With the tag removed and no FPSPlayerComponent linked, both ways of finding the camera control
// fail. The weapon still scales to 20, while the camera keeps its near plane of 0.3 instead of the
// 0.22 that apply would write.
TEST(ReconfigurePrefab, WithoutAPlayerCameraOnlyTheWeaponSideChanges) {
    CameraRig rig(CameraRig::Options{false, true});
    rig.cam->setTag("Untagged");
    engine::Ref<ReconfigurePrefab> setUp = rig.world.spawn<ReconfigurePrefab>("SetUp");
    setUp->WeaponObj = rig.weaponObj;
    engine::LogCapture log;
    rig.frames(2);
    EXPECT_TRUE(log.contains("no player camera on the main camera"));
    EXPECT_TRUE(rig.weaponObj->transform().localScale() == engine::Vector3(20, 20, 20));
    EXPECT_FLOAT_EQ(rig.cam->find<engine::Camera>()->nearClip, 0.3f);
}

}  // namespace
