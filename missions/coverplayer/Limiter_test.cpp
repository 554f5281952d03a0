/*
 * Checks the limiter's angle and the fire permission drawn from it, with the camera set by hand in
 * a cover scene. Permission uses the angle of the frame before, so the tests run one frame to get
 * the angle and a second to see its effect. The special cases are being out of cover, stopped time
 * and a camera without a diagonal.
 */
#include "missions/coverplayer/Limiter.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/testing/CoverScene.h"

namespace {

using cover_test::CoverScene;

struct LimiterCase {
    const char* name;
    float cameraYaw, cameraPitch;
    float turn;
    bool allowed;  // on the next frame
};

// The body faces +Z in cover; the camera's diagonal (right + forward) lies 45° right of its yaw.
TEST(Limiter, TurnAndFireWindowFromTheCameraDiagonal) {
    // Yaw -60 puts the diagonal at -60 + 45 = -15, inside the window of -20 to 120. Pitched 30
    // degrees, the diagonal is (1, -0.5, 0.866) with length 1.414, and acos(0.866 / 1.414) gives
    // 52.24.
    for (const LimiterCase& c : {
             LimiterCase{"camera straight ahead", 0.0f, 0.0f, 45.0f, true},
             LimiterCase{"looking left, inside the window", -60.0f, 0.0f, -15.0f, true},
             LimiterCase{"looking further left, outside", -70.0f, 0.0f, -25.0f, false},
             LimiterCase{"looking right, inside", 60.0f, 0.0f, 105.0f, true},
             LimiterCase{"looking further right, outside", 90.0f, 0.0f, 135.0f, false},
             LimiterCase{"diagonal along the body", -45.0f, 0.0f, 0.0f, true},
             LimiterCase{"diagonal 4 degrees off counts as aligned", -41.0f, 0.0f, 0.0f, true},
             LimiterCase{"diagonal 7 degrees off does not", -38.0f, 0.0f, 7.0f, true},
             LimiterCase{"pitched 30 degrees down", 0.0f, 30.0f, 52.24f, true},
         }) {
        SCOPED_TRACE(c.name);
        CoverScene scene;
        scene.coverByHand();
        scene.states().InCover = true;
        scene.camera().transform().setRotation(engine::Quaternion::fromEuler(c.cameraPitch, c.cameraYaw, 0.0f));
        scene.frame();
        EXPECT_NEAR(scene.limiter().Turn, c.turn, 0.05f);
        scene.frame();
        EXPECT_EQ(scene.states().allowFire, c.allowed);
    }
}

TEST(Limiter, OutOfCoverFireIsAlwaysAllowed) {
    CoverScene scene;
    scene.camera().transform().setRotation(engine::Quaternion::fromEuler(0.0f, 90.0f, 0.0f));
    scene.frames(2);
    // 90 + 45 = 135 lies outside the window, so only being out of cover can allow the fire here.
    EXPECT_NEAR(scene.limiter().Turn, 135.0f, 0.05f);
    EXPECT_TRUE(scene.states().allowFire);
}

TEST(Limiter, NoAngleWhileTimeStands) {
    CoverScene scene;
    scene.coverByHand();
    scene.states().InCover = true;
    // With a frame time of 0 the blend stays at the body's rotation, which counts as aligned
    // although the diagonal is not.
    engine::setTimeScale(0.0f);
    scene.frame();
    EXPECT_EQ(scene.limiter().Turn, 0.0f);
}

// A rotation that is no unit quaternion turns right and forward into opposite vectors, so the
// diagonal vanishes.
TEST(Limiter, NoAngleWithoutADiagonal) {
    CoverScene scene;
    scene.coverByHand();
    scene.states().InCover = true;
    scene.camera().transform().setRotation(engine::Quaternion{0.0f, 0.70710678f, 0.0f, 0.0f});
    const engine::Transform& camera = scene.camera().transform();
    // Confirms the premise first, so that the 0 below stands for a vanished diagonal.
    ASSERT_LT((camera.right() + camera.forward()).sqrMagnitude(), 1e-12f);
    scene.frame();
    EXPECT_EQ(scene.limiter().Turn, 0.0f);
}

}  // namespace
