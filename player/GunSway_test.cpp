#include "player/GunSway.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/testing/CameraRig.h"

namespace gun_sway_test {

using engine::Quaternion;
using engine::Vector3;
using player_test::CameraRig;

// The camera rig without the aim assist (the player aims only when a test says so), the rifle in
// the hands and the look turned by hand: the look component stays off.
struct SwayRig : CameraRig {
    SwayRig() : CameraRig(Options{true, false}) {
        look->setEnabled(false);
        frames(30);
    }
    WeaponBehavior& held() const { return *player->WeaponBehaviorComponent; }
    // The look object turned by (pitch, yaw) degrees each frame for `count` frames.
    void turn(float pitch, float yaw, int count) {
        for (int i = 0; i < count; ++i) {
            const Vector3 e = lookObj->transform().euler();
            lookObj->transform().setRotation(Quaternion::fromEuler(e.x + pitch, e.y + yaw, 0.0f));
            frames(1);
        }
    }
};

// The roll of a rotation in -180..180.
float rollOf(const Quaternion& q) { return engine::mathf::deltaAngle(0.0f, q.eulerAngles().z); }

TEST(GunSway, TheTurnSwingsTheWeaponWithinTheStanceLimitByTable) {
    struct SwayCase {
        const char* name;
        bool aimed, reloading, melee, running;
        float amt, speed;  // swing limit and gain
    };
    // Zoomed factor 3, unzoomed 2; aiming halves the sway.
    const SwayCase cases[] = {
        {"hip", false, false, false, false, 0.035f * 2, 0.00015f * 2},
        {"aimed", true, false, false, false, 0.025f * 0.5f * 3, 0.0001f * 0.5f * 3},
        {"aimed during a reload sways as at the hip", true, true, false, false, 0.035f * 0.5f * 2,
         0.00015f * 0.5f * 2},
        {"aimed melee sways as at the hip", true, false, true, false, 0.035f * 0.5f * 2, 0.00015f * 0.5f * 2},
        {"running", false, false, false, true, 0.02f * 2, 0.000025f * 2},
        {"running aimed", true, false, false, true, 0.02f * 0.5f * 2, 0.000025f * 0.5f * 2},
    };
    for (const SwayCase& c : cases) {
        SCOPED_TRACE(c.name);
        SwayRig rig;
        WeaponBehavior& w = rig.held();
        w.swayAmountZoomed = 3.0f;
        w.swayAmountUnzoomed = 2.0f;
        if (c.melee) w.meleeSwingDelay = 0.3f;
        rig.player->zoomed = c.aimed;
        rig.sights->reloading = c.reloading;
        rig.walker->canRun = c.running;
        // A slow pitch down: the swing is the turn rate times the gain, within the limit.
        rig.turn(0.2f, 0.0f, 10);
        EXPECT_NEAR(rig.sway->swingAmt, c.amt, 1e-7f);
        EXPECT_NEAR(rig.sway->swingSpeed, c.speed, 1e-9f);
        const float rate = 0.2f / engine::frameTime();
        EXPECT_NEAR(rig.sway->localRaise, c.speed * rate, 0.2f * c.speed * rate);
        EXPECT_FLOAT_EQ(rig.sights->raise, rig.sway->localRaise);
        EXPECT_NEAR(rig.sway->localSide, 0.0f, 1e-6f);
        // A fast turn to the right swings the weapon left, held at the limit.
        rig.turn(0.0f, 20.0f, 3);
        EXPECT_LT(rig.sway->localSide, -c.amt);
        EXPECT_FLOAT_EQ(rig.sights->side, -c.amt);
        // Still again: the swing settles back to the middle.
        rig.frames(5);
        EXPECT_NEAR(rig.sights->side, 0.0f, 1e-6f);
        EXPECT_NEAR(rig.sights->raise, 0.0f, 1e-6f);
    }
}

TEST(GunSway, DeadZoneAimingSwingsByTheLookInputAndATeleportHoldsTheSwing) {
    SwayRig rig;
    rig.sway->dzAiming = true;
    rig.input->lookX = 2.0f;
    rig.input->lookY = -1.0f;
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.sway->localSide, -0.004f);
    EXPECT_FLOAT_EQ(rig.sway->localRaise, 0.002f);
    EXPECT_FLOAT_EQ(rig.sights->side, -0.004f);
    rig.input->lookX = 30.0f;
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.sights->side, -rig.sway->swingAmt) << "clamped as ever";

    // Right after a teleport the swing keeps its value for 0.2 s, however the view jumps.
    rig.sway->dzAiming = false;
    rig.input->lookX = rig.input->lookY = 0.0f;
    rig.frames(2);
    const float held = rig.sway->localSide;
    rig.look->playerMovedTime = engine::time();
    rig.turn(0.0f, 30.0f, 6);
    EXPECT_FLOAT_EQ(rig.sway->localSide, held);
    rig.turn(0.0f, 0.0f, 8);
    rig.turn(0.0f, 1.0f, 1);
    EXPECT_LT(rig.sway->localSide, 0.0f) << "swinging again after 0.2 s";
}

TEST(GunSway, TheWeaponTakesTheViewAnglesWithTheKickRollAndLeansAgainstTheLean) {
    SwayRig rig;
    rig.lookObj->transform().setRotation(Quaternion::fromEuler(10.0f, 30.0f, 0.0f));
    WeaponBehavior& w = rig.held();
    w.randZkick = 6.0f;
    rig.walker->leanPos = 0.5f;
    for (int i = 0; i < 60; ++i) {  // a string of shots
        w.shooting = true;
        w.shootStartTime = engine::time();
        rig.frames(1);
    }
    EXPECT_NEAR(rig.sway->zDamp, 6.0f, 0.01f);
    const engine::Transform& holder = rig.weaponObj->transform();
    const float camRoll = engine::mathf::deltaAngle(0.0f, rig.cam->transform().localEuler().z);
    const Quaternion expected = Quaternion::fromEuler(10.0f, 30.0f, 6.0f + camRoll - 5.0f);
    EXPECT_GT(std::abs(Quaternion::dot(holder.rotation(), expected)), 0.99999f);
    // Not shooting: the roll returns.
    w.shooting = false;
    rig.frames(60);
    EXPECT_NEAR(rig.sway->zDamp, 0.0f, 0.01f);
    EXPECT_NEAR(rollOf(holder.rotation()), camRoll - 5.0f, 0.05f);

    // Paused, the sway holds: the holder keeps its turn within the view.
    const Quaternion before = holder.localRotation();
    const float side = rig.sights->side;
    engine::setTimeScale(0.0f);
    rig.lookObj->transform().setRotation(Quaternion::fromEuler(0.0f, 90.0f, 0.0f));
    rig.frames(5);
    engine::setTimeScale(1.0f);
    EXPECT_TRUE(holder.localRotation() == before);
    EXPECT_EQ(rig.sights->side, side);
}

}  // namespace gun_sway_test
