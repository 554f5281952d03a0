/*
 * Drives the input component through whole frames of a test world and checks the fields it
 * publishes. Each case builds a rig, feeds keys or virtual axes, steps a frame and compares the
 * result. Input is reached through static calls and isn't owned by the rig, so a rig installs its
 * own map before it spawns the player, and tests build the rig before they feed anything.
 */
#include "player/InputControlFPS.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/testing/world.h"
#include "player/FPSPlayer.h"

namespace {

using engine::Input;
using engine::Key;

// Keys stand in for the on-screen buttons (they give real press and release edges); sticks are
// fed as engaged touch axes.
struct InputRig {
    // Declared first so that it is built before the two references into it and destroyed after
    // them.
    engine::test::World world;
    engine::Ref<FPSPlayer> player;
    engine::Ref<InputControlFPS> input;

    InputRig() {
        Input::loadMap();
        // Only six buttons are mapped. The test of names that no control provides relies on the
        // others staying out of this map.
        engine::InputMap map;
        auto button = [&](const char* name, Key key) { map.buttons.push_back({name, {key}, {}, {}}); };
        button("Left", Key::A);
        button("Right", Key::D);
        button("Forward", Key::W);
        button("Back", Key::S);
        button("Fire", Key::F);
        button("Jump", Key::Space);
        Input::state().setMap(map);
        auto o = world.spawnObject("Player");
        player = engine::Ref<FPSPlayer>(&o->add<FPSPlayer>());
        // It shares the object with the player because onStart looks the player up from there.
        // Without a player, onFrame would return before reading anything.
        input = engine::Ref<InputControlFPS>(&o->add<InputControlFPS>());
        world.runFrames(60);  // the smoothed frame time settles at 1/60 s
    }
    static void stick(const char* prefix, float x, float y) {
        // The prefix and suffix together must spell a name the component reads, such as Joystick
        // Move X.
        Input::state().setVirtualAxis(std::string(prefix) + " X", x, true);
        Input::state().setVirtualAxis(std::string(prefix) + " Y", y, true);
    }
};

float length(engine::Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

TEST(InputControlFPS, MoveStickRadialDeadzone) {
    struct Case { float x, y, length; };
    // The default dead zone of 0.2 applies. (0.36, 0.48) has length 0.6, so it must give 0.5 just
    // as (0, 0.6) does, which a per-axis dead zone would not.
    for (const Case& c : {Case{0.1f, 0.0f, 0.0f}, Case{1.0f, 0.0f, 1.0f}, Case{0.0f, 0.6f, 0.5f},
                          Case{0.36f, 0.48f, 0.5f}, Case{0.19f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        InputRig rig;
        InputRig::stick("Joystick Move", c.x, c.y);
        rig.world.frame();
        EXPECT_NEAR(length(rig.input->moveInput), c.length, 1e-5f);
        if (c.length > 0) {  // the direction is kept
            // Cross-multiplying compares directions without a division. For (0.36, 0.48) the
            // output x is 0.3, and 0.3 × 0.6 equals 0.36 × 0.5.
            EXPECT_NEAR(rig.input->moveInput.x * length({c.x, c.y}), c.x * c.length, 1e-5f);
        }
    }
}

TEST(InputControlFPS, ButtonsAndStickCombineClamped) {
    struct Case { Key key; float x, y, moveX, moveY; };
    // Left against a full right push is −1 + 1 = 0, and Forward with a full push is 2, clamped to
    // 1. The other two cases leave the stick centred to show the buttons alone.
    for (const Case& c : {Case{Key::A, 1.0f, 0.0f, 0.0f, 0.0f}, Case{Key::W, 0.0f, 1.0f, 0.0f, 1.0f},
                          Case{Key::D, 0.0f, 0.0f, 1.0f, 0.0f}, Case{Key::S, 0.0f, 0.0f, 0.0f, -1.0f}}) {
        InputRig rig;
        Input::source().keyDown(c.key);
        InputRig::stick("Joystick Move", c.x, c.y);
        rig.world.frame();
        EXPECT_FLOAT_EQ(rig.input->moveX, c.moveX);
        EXPECT_FLOAT_EQ(rig.input->moveY, c.moveY);
    }
}

TEST(InputControlFPS, OppositeButtonsCancel) {
    InputRig rig;
    Input::source().keyDown(Key::A);
    Input::source().keyDown(Key::D);
    Input::source().keyDown(Key::W);
    Input::source().keyDown(Key::S);
    rig.world.frame();
    // The hold flags must both stay true, because the cancelling happens only in the combined
    // axes.
    EXPECT_TRUE(rig.input->leftHold && rig.input->rightHold);
    EXPECT_EQ(rig.input->moveX, 0.0f);
    EXPECT_EQ(rig.input->moveY, 0.0f);
}

TEST(InputControlFPS, LookStickIsAcceleratedBeforeTheDeadzone) {
    InputRig rig;
    // The acceleration is multiplied by the frame time, so the numbers below hold only at 60
    // frames a second.
    ASSERT_NEAR(engine::smoothedFrameTime(), 1.0f / 60.0f, 1e-4f);
    InputRig::stick("Joystick Look", 0.5f, 0.0f);
    rig.world.frame();
    EXPECT_NEAR(rig.input->lookX, 0.0625f, 1e-3f);  // 0.5 × 0.5 = 0.25, then (0.25 − 0.2) / 0.8
    InputRig::stick("Joystick Look", 0.4f, 0.0f);    // 0.16 lies inside the dead zone
    rig.world.frame();
    EXPECT_EQ(rig.input->lookX, 0.0f);
}

TEST(InputControlFPS, DeadzoneOfTheWholeStickGivesZeroNotInfinity) {
    InputRig rig;
    // A full push has length 1, which is not below this dead zone, so only the check on the dead
    // zone itself prevents 0 / 0.
    rig.input->deadzone = 1.0f;
    InputRig::stick("Joystick Move", 1.0f, 0.0f);
    rig.world.frame();
    EXPECT_EQ(rig.input->moveInput.x, 0.0f);
    EXPECT_EQ(rig.input->moveX, 0.0f);
}

TEST(InputControlFPS, RestartingOnlyReleasesFire) {
    InputRig rig;
    Input::source().keyDown(Key::F);
    Input::source().keyDown(Key::Space);
    InputRig::stick("Joystick Move", 1.0f, 0.0f);
    rig.world.frame();
    ASSERT_TRUE(rig.input->fireHold);
    // Fire stays down while jump and the stick are let go. That way fireHold can fall only because
    // of the restart, and the other two would change if the frame were read normally.
    rig.player->restarting = true;
    Input::source().keyUp(Key::Space);
    InputRig::stick("Joystick Move", 0.0f, 0.0f);
    rig.world.frame();
    EXPECT_FALSE(rig.input->fireHold);
    EXPECT_TRUE(rig.input->jumpHold);  // last normal frame's value
    EXPECT_FLOAT_EQ(rig.input->moveX, 1.0f);
}

TEST(InputControlFPS, FireReleaseRaisesHoldUpUntilFireAgain) {
    InputRig rig;
    Input::source().keyDown(Key::F);
    rig.world.frame();
    EXPECT_TRUE(rig.input->firePress);
    EXPECT_FALSE(rig.input->fireHoldUp);
    Input::source().keyUp(Key::F);
    rig.world.frame();
    EXPECT_TRUE(rig.input->fireHoldUp);
    rig.world.frame();
    EXPECT_TRUE(rig.input->fireHoldUp);  // stays until fire is held again
    Input::source().keyDown(Key::F);
    rig.world.frame();
    EXPECT_FALSE(rig.input->fireHoldUp);
}

TEST(InputControlFPS, PadPressesLastOneFramePerPush) {
    InputRig rig;
    auto pad = [&](float x) {
        Input::state().setVirtualAxis("Xbox Dpad X", x, true);
        rig.world.frame();
    };
    struct Step { float x; bool left, right, leftPress, rightPress; };
    // The steps share one rig, so their order matters. The 0 near the end rearms the pad, which is
    // why the last push to the right is a press again.
    for (const Step& s : {Step{-1, true, false, true, false}, Step{-1, true, false, false, false},
                          Step{1, false, true, false, true},  // left straight to right: press at once
                          Step{1, false, true, false, false}, Step{0, false, false, false, false},
                          Step{1, false, true, false, true}}) {
        pad(s.x);
        EXPECT_EQ(rig.input->xboxDpadLeftHold, s.left);
        EXPECT_EQ(rig.input->xboxDpadRightHold, s.right);
        EXPECT_EQ(rig.input->xboxDpadLeftPress, s.leftPress);
        EXPECT_EQ(rig.input->xboxDpadRightPress, s.rightPress);
    }
}

TEST(InputControlFPS, NamesNoControlProvidesReadAsReleased) {
    InputRig rig;
    rig.world.frame();
    EXPECT_FALSE(rig.input->usePress || rig.input->proneHold || rig.input->bulletTimePress);
    EXPECT_EQ(rig.input->mouseWheel, 0.0f);
}

}  // namespace
