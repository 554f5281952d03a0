/*
 * Drives the input hub through a running cover scene, one frame of 1/60 s at a time, and compares
 * what comes out: its own flags, AnimStates, the body's yaw, the scope camera and the zoom events.
 * A test sets the state by hand, presses keys or touches controls, steps frames and then reads the
 * results. Frame order matters throughout: the hub runs before the weapon hub and the health, so
 * what those change reaches it one frame later, while zoom events follow in the late part of the
 * same frame. Further tests take links or content away and count the error lines. The stance tests
 * rely on scaled time, the steady-frame tests on allocation counts.
 */
#include "missions/coverplayer/InputControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "content/scenes/CoverInputTest.h"
#include "content/templates/CoverRig.h"
#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/input/input.h"
#include "engine/ui/ui_rect.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CoverSystemControl.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/LadderControl.h"
#include "missions/coverplayer/MoveToLocation.h"
#include "missions/coverplayer/Limiter.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/testing/CoverContentRoot.h"
#include "missions/testing/CoverScene.h"

namespace {

using cover_test::CoverScene;
using engine::Key;

// One row of a table: the state before, this frame's input and what follows.
struct Row {
    // Shown by the scoped trace, so a failed check tells which row it came from.
    const char* name;
    // Does its own setup, frames and checks; runRows adds the new scene before it and the error
    // count after it.
    std::function<void(CoverScene&)> run;
};

// A row gets a scene and a log capture of its own, so keys and flags set by one row are not the
// next one's starting state. The capture begins after the scene is built, so just the errors
// logged while the row runs make it fail.
void runRows(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CoverScene scene;
        engine::LogCapture log;
        row.run(scene);
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    }
}

// Enters the test controller's parkour state, in which "ParkourState" is 1 for a second.
void startParkour(CoverScene& s) {
    // The trigger needs a frame before the animator is in the state and the float reads 1.
    s.animator().fire("TestParkour");
    s.frame();
    ASSERT_EQ(s.animator().getFloat("ParkourState"), 1.0f);
}

// Covers the two ways of linking: the static instance follows waking order, while the hub's own
// links come from find on its own object.
TEST(InputControl, InstanceIsTheLastHubWokenAndStartTakesItsOwnLinks) {
    engine::Ref<CoverSystemControl> decoy;
    // The function passed in runs before the rig starts, so the decoy is in place when onStart
    // assigns Cover_Script and has to give way to the player's own cover system.
    CoverScene scene("CoverRifleLevel", [&](CoverScene& s) {
        decoy = s.world.spawn<CoverSystemControl>("Decoy");
        s.input().Cover_Script = decoy;  // a designer value the start overwrites
    });
    EXPECT_EQ(scene.input().Cover_Script.get(), scene.player().find<CoverSystemControl>());
    EXPECT_EQ(WeaponControl::instance.get(), &scene.weapons());

    // The second rig wakes after the first, so both static instances move over to it.
    engine::Ref<engine::SceneObject> second = cover_content::createCoverRig({5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(second);
    EXPECT_EQ(InputControl::instance.get(), second->find<InputControl>());
    EXPECT_EQ(WeaponControl::instance.get(), second->find<WeaponControl>());
    // The frame after the destroy lets it go through before the instance is read.
    engine::destroy(*second);
    scene.frame();
    EXPECT_FALSE(InputControl::instance);  // no fallback to the first hub
}

// Each row checks one branch of ReadInput or one line of onFrame. The rifle level starts with the
// rifle in slot 1 and the pistol in slot 0, which the weapon rows count on.
TEST(InputControl, ReadingTable) {
    runRows({
        {"Vertical 0.5 in run mode reads 1",
         [](CoverScene& s) {
             // Set by hand before the frame, so the factor 2 already applies to this reading: 0.5
             // * 2 = 1, and Speed takes v as it is.
             s.states().ToggleRun = true;
             CoverScene::sticks(0.0f, 0.5f);
             s.frame();
             EXPECT_FLOAT_EQ(s.input().v, 1.0f);
             EXPECT_FLOAT_EQ(s.states().Speed, 1.0f);
         }},
        {"ToggleMovement doubles from the next frame",
         [](CoverScene& s) {
             CoverScene::sticks(0.0f, 0.5f);
             CoverScene::press(Key::LeftAlt);
             // ReadInput reads the stick before it handles the toggle, so the frame of the press
             // still uses factor 1 and gives 0.5. The next one uses 2 and gives 1. The key stays
             // down, but just the press counts, so run mode does not flip back.
             s.frame();
             EXPECT_TRUE(s.states().ToggleRun);
             EXPECT_FLOAT_EQ(s.input().v, 0.5f);
             s.frame();
             EXPECT_FLOAT_EQ(s.input().v, 1.0f);
         }},
        {"Sprint sprints and drops the stance",
         [](CoverScene& s) {
             // The sprint branch clears the stance ahead of the timer step, so this frame takes
             // the cancelling path there.
             s.states().Aggressive = true;
             CoverScene::press(Key::LeftShift);
             s.frame();
             EXPECT_TRUE(s.input().Sprint);
             EXPECT_TRUE(s.states().Sprint);
             EXPECT_FALSE(s.states().Aggressive);
         }},
        {"the scripted walk sprints forward and leaves the speed to the walk",
         [](CoverScene& s) {
             engine::findFirstOfType<MoveToLocation>()->movingToLocatoin = true;
             // A value that neither the idle stick (0) nor the forced v (1) would give, so finding
             // it again proves that onFrame left Speed alone.
             s.states().Speed = 0.3f;
             s.frame();
             EXPECT_TRUE(s.input().Sprint);
             EXPECT_FLOAT_EQ(s.input().v, 1.0f);
             EXPECT_FLOAT_EQ(s.states().Speed, 0.3f);
         }},
        {"Jump in cover rolls once and leaves cover",
         [](CoverScene& s) {
             s.coverByHand();
             s.cover().Cover = true;
             CoverScene::press(Key::Space);
             s.frame();
             EXPECT_FALSE(s.cover().Cover);
             EXPECT_TRUE(s.inState("Roll"));
             s.frames(40);  // held on: no second press, so no second roll
             // Forty frames are two thirds of a second, long enough for the roll to play out. A
             // roll fired again by the held key would still be showing here.
             EXPECT_TRUE(s.inState("Idle"));
         }},
        {"Jump during parkour does nothing",
         [](CoverScene& s) {
             // Comes first because ParkourState stays 1 for just a second; the row uses two frames
             // of it. Cover is set so that an accepted jump would show by clearing it.
             startParkour(s);
             s.coverByHand();
             s.cover().Cover = true;
             CoverScene::press(Key::Space);
             s.frame();
             EXPECT_TRUE(s.cover().Cover);
             EXPECT_TRUE(s.inState("Parkour"));
         }},
        {"Melee with the rifle strikes and switches to the pistol once",
         [](CoverScene& s) {
             s.states().Aggressive = true;
             CoverScene::press(Key::V);
             // The first of the five frames finds slot 1 and switches down to 0. The others find
             // slot 0 and skip the switch, although the button is still held.
             s.frames(5);
             EXPECT_TRUE(s.input().melee);
             EXPECT_TRUE(s.states().Fighting);
             EXPECT_FALSE(s.states().Aggressive);
             EXPECT_EQ(s.weapons().CurrentSlot, 0);
             CoverScene::release(Key::V);
             s.frame();
             EXPECT_FALSE(s.input().melee);
         }},
        {"Fire2 aims",
         [](CoverScene& s) {
             CoverScene::press(Key::Z);
             s.frame();
             EXPECT_TRUE(s.input().aim);
             EXPECT_TRUE(s.states().Aiming);
             // This level is no sniper level and Customaim is off, so the release alone clears
             // aim.
             CoverScene::release(Key::Z);
             s.frame();
             EXPECT_FALSE(s.input().aim);
         }},
        {"Fire2 during parkour does not aim",
         [](CoverScene& s) {
             startParkour(s);
             // With ParkourState at 1 the held button falls through to the else branch, which sets
             // aim to false here because nothing forces it on.
             CoverScene::press(Key::Z);
             s.frame();
             EXPECT_FALSE(s.input().aim);
         }},
        {"forced aiming stays when Fire2 is released",
         [](CoverScene& s) {
             s.input().AimState(true);
             // AimState does not start aiming, it just blocks the clearing step. The button must
             // be pressed once before there is an aim to keep.
             CoverScene::press(Key::Z);
             s.frame();
             CoverScene::release(Key::Z);
             s.frames(3);
             EXPECT_TRUE(s.input().aim);
         }},
        {"Fire1 out of cover without aiming raises the stance but does not fire",
         [](CoverScene& s) {
             // The stance is raised by the button itself, while fire also needs aim or cover, and
             // this row has neither.
             CoverScene::press(Key::LeftControl);
             s.frame();
             EXPECT_TRUE(s.states().Aggressive);
             EXPECT_FALSE(s.input().fire);
         }},
        {"Fire1 in cover fires blind",
         [](CoverScene& s) {
             s.coverByHand();
             // Blind fire looks at InCover in AnimStates, not at the cover system's Cover flag, so
             // this is the flag that has to be set.
             s.states().InCover = true;
             CoverScene::press(Key::LeftControl);
             s.frame();
             EXPECT_TRUE(s.input().fire);
             EXPECT_TRUE(s.states().Firing);
         }},
        {"Fire1 while aiming fires, and NextWeapon is ignored",
         [](CoverScene& s) {
             CoverScene::press(Key::Z);
             CoverScene::press(Key::LeftControl);
             CoverScene::press(Key::Tab);
             // One frame is enough for all three keys: aim is settled before Fire1 is looked at,
             // so the shot counts at once.
             s.frame();
             EXPECT_TRUE(s.input().fire);
             // ReadInput returns on aim before it reaches NextWeapon, so the rifle's slot stands.
             EXPECT_EQ(s.weapons().CurrentSlot, 1);
         }},
        {"NextWeapon switches up",
         [](CoverScene& s) {
             // Starts from the pistol so that one step up ends on the rifle's slot 1.
             s.weapons().CurrentSlot = 0;
             CoverScene::press(Key::Tab);
             s.frame();
             EXPECT_EQ(s.weapons().CurrentSlot, 1);
         }},
        {"scrolling down switches down",
         [](CoverScene& s) {
             CoverScene::scroll(-1.0f);  // -0.1 on the axis
             s.frame();
             EXPECT_EQ(s.weapons().CurrentSlot, 0);
         }},
        {"NextWeapon and scrolling down: up first, then down",
         [](CoverScene& s) {
             s.weapons().CurrentSlot = 0;  // down first would give 1, then 2
             CoverScene::press(Key::Tab);
             CoverScene::scroll(-1.0f);
             s.frame();
             // From 0 up to 1 and back down to 0. BZWep is read once ahead of both steps, so the
             // switch up does not block the one down in the same frame.
             EXPECT_EQ(s.weapons().CurrentSlot, 0);
         }},
        {"no switch while a weapon action plays",
         [](CoverScene& s) {
             // Goes from slot 1 to 0 and starts the weapon action. The frame after it lets the
             // animator reach Busy, without which the Tab below would be accepted and give slot 1.
             s.weapons().SwitchWeapon(-1);
             s.frame();
             ASSERT_TRUE(s.inState("Busy"));
             CoverScene::press(Key::Tab);
             s.frame();
             EXPECT_EQ(s.weapons().CurrentSlot, 0);
         }},
        {"T with the rifle taunts and switches to the pistol once",
         [](CoverScene& s) {
             CoverScene::press(Key::T);
             // As with melee, just the first frame finds the rifle's slot; the later ones set the
             // taunt again without switching.
             s.frames(5);
             EXPECT_TRUE(s.states().Taunting);
             EXPECT_EQ(s.weapons().CurrentSlot, 0);
         }},
        {"T while aiming does not taunt",
         [](CoverScene& s) {
             // Starts true so that false afterwards proves the flag was cleared, not merely left
             // unset. Aim is settled before T is looked at, so both keys can go down in one frame.
             s.states().Taunting = true;
             CoverScene::press(Key::Z);
             CoverScene::press(Key::T);
             s.frame();
             EXPECT_FALSE(s.states().Taunting);
             EXPECT_EQ(s.weapons().CurrentSlot, 1);
         }},
        {"T on a ladder keeps the taunt as it was",
         [](CoverScene& s) {
             // On a ladder the held key enters the outer branch but not the inner one, so Taunting
             // is neither set nor cleared. The row tries it from both starting values to tell
             // "kept" from "set to false".
             s.player().find<LadderControl>()->isClimbing = true;
             CoverScene::press(Key::T);
             s.frame();
             EXPECT_FALSE(s.states().Taunting);
             EXPECT_EQ(s.weapons().CurrentSlot, 1);
             s.states().Taunting = true;
             s.frame();
             EXPECT_TRUE(s.states().Taunting);
         }},
        {"without AssignInput nothing turns or moves, but the timer and the switches run",
         [](CoverScene& s) {
             // ReadInput still runs in full; onFrame returns right after it, before the turn and
             // the writes to Speed, Direction and Aiming.
             s.input().AssignInput = false;
             s.weapons().CurrentSlot = 0;
             // Speed and Direction get values that the sticks at 0.5 cannot produce, so a stray
             // write would show.
             s.states().Speed = 0.25f;
             s.states().Direction = -0.25f;
             const engine::Quaternion facing = s.player().transform().rotation();
             // The camera looks 90 degrees away from the body, so even one step of turning would
             // pull the dot product below 1.
             s.camera().transform().parent()->setRotation(engine::Quaternion::fromEuler(0.0f, 90.0f, 0.0f));
             CoverScene::sticks(0.5f, 0.5f);
             CoverScene::press(Key::LeftControl);  // raises the stance
             CoverScene::press(Key::Tab);
             // Two frames are needed for the timer: Fire1 raises the stance after the timer step
             // of the first, and the second finds it on and schedules the call.
             s.frames(2);
             EXPECT_FLOAT_EQ(s.states().Speed, 0.25f);
             EXPECT_FLOAT_EQ(s.states().Direction, -0.25f);
             EXPECT_NEAR(engine::Quaternion::dot(s.player().transform().rotation(), facing), 1.0f, 1e-6f);
             EXPECT_EQ(s.weapons().CurrentSlot, 1);
             EXPECT_TRUE(s.input().isPending("UnAgresive"));
             CoverScene::press(Key::Z);
             s.frame();
             EXPECT_TRUE(s.input().aim);
             // The hub's own flag follows the button, but its copy in AnimStates is made after the
             // early return.
             EXPECT_FALSE(s.states().Aiming);
         }},
        {"with reloadCancelsZoom, aiming shows only while the hands are on the gun",
         [](CoverScene& s) {
             s.weapons().reloadCancelsZoom = true;
             // Taking the hands off changes just what AnimStates is told. The hub's aim stays on,
             // so aiming shows again without a new press as soon as the hands are back.
             s.player().find<IKControl>()->ikActive = false;
             CoverScene::press(Key::Z);
             s.frame();
             EXPECT_TRUE(s.input().aim);
             EXPECT_FALSE(s.states().Aiming);
             s.player().find<IKControl>()->ikActive = true;
             s.frame();
             EXPECT_TRUE(s.states().Aiming);
         }},
    });
}

// Screen position for a touch on a control found by name. A missing control fails the test without
// stopping it, so the other controls are still tried.
engine::Vector2 centreOf(const char* control) {
    engine::SceneObject* o = engine::findObject(control);
    if (!o || !o->find<engine::UiRect>()) {
        ADD_FAILURE() << "no control " << control;
        return {};
    }
    return o->find<engine::UiRect>()->worldCentre();
}

// Goes through the touch rig instead of keys, to prove that its controls feed the same input names
// the hub reads.
TEST(InputControl, CoverTouchControlsDriveTheHub) {
    CoverScene scene;
    engine::InputSource& in = engine::Input::source();
    const engine::Vector2 stick = centreOf("MoveStick");
    // The finger rests on the stick for one frame before it moves, so the later 150 units count as
    // a drag from the centre and push the stick to its full 1.
    in.touch(1, stick, engine::TouchPhase::Began);
    scene.frame();
    in.touch(1, {stick.x, stick.y + 150.0f}, engine::TouchPhase::Moved);
    // Each finger has its own id, so moving, aiming and firing can be held together.
    in.touch(2, centreOf("AimBtn"), engine::TouchPhase::Began);
    in.touch(3, centreOf("FireBtn"), engine::TouchPhase::Began);
    scene.frame();
    EXPECT_NEAR(scene.input().v, 1.0f, 1e-4f);
    EXPECT_TRUE(scene.input().aim);
    EXPECT_TRUE(scene.input().fire);
    // All three fingers are lifted, with a frame to take it in, before the buttons are tried one
    // by one.
    for (int id = 1; id <= 3; ++id) in.touch(id, {}, engine::TouchPhase::Ended);
    scene.frame();

    // Pairs a control with the input name it must raise. The names are asked of the input layer
    // directly, since the hub itself does not read some of them, such as Fire4 or TakeCover.
    struct Button {
        const char* control;
        const char* input;
    };
    for (const Button& b : {Button{"SprintBtn", "Sprint"}, Button{"JumpBtn", "Jump"}, Button{"MeleeBtn", "Melee"},
                            Button{"ToggleMovementBtn", "ToggleMovement"}, Button{"NextWeaponBtn", "NextWeapon"},
                            Button{"ShoulderBtn", "Fire4"}, Button{"TakeCoverBtn", "TakeCover"},
                            Button{"ClimbBtn", "Climb"}, Button{"InteractBtn", "Interact"},
                            Button{"ReloadBtn", "Reload"}, Button{"GrenadeBtn", "g"}}) {
        SCOPED_TRACE(b.control);
        const engine::Vector2 at = centreOf(b.control);
        in.touch(4, at, engine::TouchPhase::Began);
        scene.frame();
        EXPECT_TRUE(engine::Input::buttonPressed(b.input));
        // Finger 4 is lifted for a frame of its own, so the next control gets a fresh press;
        // buttonPressed holds just for the frame in which a press begins.
        in.touch(4, at, engine::TouchPhase::Ended);
        scene.frame();
    }
}

// A sniper level blocks the clearing of aim but does not start it, hence the one press first.
// Thirty frames after the release the aim must still be there.
TEST(InputControl, SniperLevelKeepsAimingAfterTheButton) {
    CoverScene scene("CoverSniperLevel");
    CoverScene::press(Key::Z);
    scene.frame();
    CoverScene::release(Key::Z);
    scene.frames(30);
    EXPECT_TRUE(scene.input().aim);
}

TEST(InputControl, CoverSidewaysFollowsTheOpenEdge) {
    struct Case {
        const char* name;
        bool left, right;
        float horizontal;
        Key key;
        float sideways;
    };
    // Stick and key are held together with different values, so the result tells which axis was
    // read: 0.5 can come just from Horizontal, 1 from CoverRight on E, and -1 from CoverLeft on Q.
    for (const Case& c : {Case{"no edge open reads Horizontal", false, false, 0.5f, Key::E, 0.5f},
                          Case{"the left edge reads CoverRight", true, false, 0.5f, Key::E, 1.0f},
                          Case{"the right edge reads CoverLeft", false, true, 0.5f, Key::Q, -1.0f}}) {
        SCOPED_TRACE(c.name);
        CoverScene scene;
        scene.coverByHand();
        scene.cover().Cover = true;
        scene.cover().CoverOutLeft = c.left;
        scene.cover().CoverOutRight = c.right;
        scene.frame();  // the hub copies the edges at the end of its frame
        CoverScene::sticks(c.horizontal, 0.0f);
        CoverScene::press(c.key);
        scene.frame();
        EXPECT_FLOAT_EQ(scene.input().H, c.sideways);
        EXPECT_FLOAT_EQ(scene.states().Direction, c.sideways);
    }
}

// With both edges open ReadSideways returns H itself. Were the run factor applied to that as well,
// H would double each frame: 1, 2, 4 and so on.
TEST(InputControl, BothEdgesOpenKeepTheLastReadValueWithoutDoublingIt) {
    CoverScene scene;
    scene.coverByHand();
    scene.cover().Cover = true;
    scene.states().ToggleRun = true;
    CoverScene::sticks(0.5f, 0.0f);
    // No edge is open yet, so Horizontal is read: 0.5 * 2 = 1, the value to be kept.
    scene.frame();
    ASSERT_FLOAT_EQ(scene.input().H, 1.0f);
    scene.cover().CoverOutLeft = scene.cover().CoverOutRight = true;
    scene.frame();  // copied at the end of this frame: still read here
    // Both inputs now disagree with the kept value: Horizontal would give -1 and CoverRight 2.
    // Staying at 1 means neither is read.
    CoverScene::sticks(-0.5f, 0.0f);
    CoverScene::press(Key::E);
    for (int i = 0; i < 120; ++i) {
        scene.frame();
        ASSERT_FLOAT_EQ(scene.input().H, 1.0f) << "frame " << i;
    }
}

// onFrame copies the edges after ReadInput has used the old copies, so an edge opened between two
// frames is copied in the first and read in the second.
TEST(InputControl, EdgesAreCopiedOneFrameLate) {
    CoverScene scene;
    scene.coverByHand();
    scene.cover().Cover = true;
    CoverScene::sticks(0.5f, 0.0f);
    CoverScene::press(Key::E);
    scene.frame();
    scene.cover().CoverOutLeft = true;
    scene.frame();
    EXPECT_FLOAT_EQ(scene.input().H, 0.5f);  // the copy of the frame before: no edge open
    scene.frame();
    EXPECT_FLOAT_EQ(scene.input().H, 1.0f);
}

// Follows the player through life, death and back. The hub reacts one frame after each change of
// alive, because the health updates that flag after the hub's frame.
TEST(InputControl, DeadPlayerIsClearedAndReadsNothingUntilHealthIsBack) {
    CoverScene scene;
    engine::LogCapture log;
    CoverScene::sticks(0.5f, 0.5f);
    CoverScene::press(Key::Z);
    CoverScene::press(Key::LeftControl);
    CoverScene::press(Key::V);
    CoverScene::press(Key::LeftShift);
    scene.frame();
    // Makes sure there is something to clear; without it the checks after the death could pass on
    // flags that were never set.
    ASSERT_TRUE(scene.input().fire && scene.input().melee && scene.states().Sprint);
    scene.health().health = 0.0f;
    scene.frame();
    EXPECT_FALSE(scene.health().alive);
    scene.frame();  // the hub runs before the health: it sees the death on the next frame
    const AnimStates& s = scene.states();
    EXPECT_FALSE(s.Sprint || s.Aiming || s.Firing || s.Fighting);
    EXPECT_EQ(s.Speed, 0.0f);
    EXPECT_EQ(s.Direction, 0.0f);
    EXPECT_EQ(s.Turn, 0.0f);
    EXPECT_FALSE(scene.input().fire);
    EXPECT_FALSE(scene.input().melee);
    EXPECT_TRUE(scene.input().aim);  // kept, so a sniper's aim survives a respawn

    // These changes happen while the player is dead: Z up would end the aim, Space would roll and
    // leave cover, Tab would switch and T would taunt. None of it may be read.
    CoverScene::release(Key::Z);
    CoverScene::press(Key::Space);
    CoverScene::press(Key::Tab);
    CoverScene::press(Key::T);
    scene.coverByHand();
    scene.cover().Cover = true;
    scene.states().InCover = true;
    // Taken from the current state instead of written as 1, because the melee above already
    // switched the rifle away.
    const int slot = scene.weapons().CurrentSlot;
    scene.frame();
    EXPECT_TRUE(scene.cover().Cover);
    EXPECT_FALSE(scene.inState("Roll"));
    EXPECT_EQ(scene.weapons().CurrentSlot, slot);
    EXPECT_FALSE(scene.states().Taunting);
    EXPECT_TRUE(scene.input().aim);

    scene.health().health = 1.0f;
    scene.frame();  // the health comes back after the hub's frame
    EXPECT_TRUE(scene.health().alive);
    EXPECT_FALSE(scene.input().fire);
    // Fire1 has been held since before the death and is read again now. InCover makes it blind
    // fire, and the Z released during the death finally ends the aim.
    scene.frame();
    EXPECT_TRUE(scene.input().fire);  // in cover: blind fire
    EXPECT_FALSE(scene.input().aim);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// ------------------------------------------------------------------------------ stance timer

// Runs frames until `done` holds; the number of frames run, or -1 after `limit`.
int framesUntil(CoverScene& scene, const std::function<bool()>& done, int limit) {
    for (int i = 1; i <= limit; ++i) {
        scene.frame();
        // Checked after the frame, so the smallest result is 1, even if the condition held before
        // the call.
        if (done()) return i;
    }
    return -1;
}

// One short shot raises the stance and the next frame schedules its end. The frames after it add
// calls of their own, but the earliest one decides: 15 s * 60 = 900 frames, with the limit at
// 1200.
TEST(InputControl, StanceEndsFifteenSecondsAfterItWasFoundOn) {
    CoverScene scene;
    CoverScene::press(Key::LeftControl);
    scene.frame();
    CoverScene::release(Key::LeftControl);
    ASSERT_TRUE(scene.states().Aggressive);
    const int frames = framesUntil(scene, [&] { return !scene.states().Aggressive; }, 20 * 60);
    EXPECT_NEAR(frames, 15 * 60, 1);
}

TEST(InputControl, UnderContinuousFireTheStanceDropsAtFifteenSecondsAndReturns) {
    CoverScene scene;
    CoverScene::press(Key::LeftControl);
    scene.frame();
    // The drop can be seen between frames because the call runs after the hub's own step. If it
    // ran before, the held Fire1 would raise the stance again within the same frame.
    const int dropped = framesUntil(scene, [&] { return !scene.states().Aggressive; }, 20 * 60);
    EXPECT_NEAR(dropped, 15 * 60, 1);
    // This frame finds the stance off, cancels the remaining calls and then raises the stance anew
    // from the held button. The next frame starts a new count.
    scene.frame();
    EXPECT_TRUE(scene.states().Aggressive);
    // The frame that found it off cleared the pile; the stance lasts another 15 s.
    const int again = framesUntil(scene, [&] { return !scene.states().Aggressive; }, 20 * 60);
    EXPECT_NEAR(again, 15 * 60, 1);
}

// By 5 s about 300 calls are waiting, one for each frame that found the stance on. Sprint clears
// the stance before the timer step, so a single frame cancels them all.
TEST(InputControl, SprintClearsThePendingStanceTimers) {
    CoverScene scene;
    CoverScene::press(Key::LeftControl);
    scene.frame();
    CoverScene::release(Key::LeftControl);
    scene.world.runUntil(5.0);
    ASSERT_TRUE(scene.input().isPending("UnAgresive"));
    CoverScene::press(Key::LeftShift);
    scene.frame();
    EXPECT_FALSE(scene.input().isPending("UnAgresive"));
    EXPECT_FALSE(scene.states().Aggressive);
}

// At time scale 0 no scheduled call can fire; a call a frame would pile without bound. The
// engine's call list grows with every call added, so a pile growing would allocate.
TEST(InputControl, StanceTimerDoesNotPileWhileTimeStands) {
    // Fires for one second, stops time, and then checks that frames without progress add no calls.
    CoverScene scene;
    CoverScene::press(Key::LeftControl);
    scene.frames(60);
    engine::setTimeScale(0.0f);
    // Run before counting begins, so that whatever settles in the first stopped frames is not
    // mistaken for a growing list.
    scene.frames(60);
    {
        engine::test::AllocationScope allocations;
        scene.frames(3000);
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_TRUE(scene.states().Aggressive);
    CoverScene::release(Key::LeftControl);
    engine::setTimeScale(1.0f);
    // The stopped frames add nothing to scaled time. The first call was made at the start of the
    // second of fire, so 15 - 1 = 14 s remain, or 840 frames.
    const int frames = framesUntil(scene, [&] { return !scene.states().Aggressive; }, 20 * 60);
    EXPECT_NEAR(frames, 14 * 60, 4);  // a call from the first second of fire
}

// ------------------------------------------------------------------------------ turning

float yawOf(const engine::Quaternion& q) { return q.eulerAngles().y; }

// The body's yaw after one blend from facing +Z: the target is the look rotation towards the aim
// point with its x and z dropped, i.e. the yaw rotation of the aim point scaled by the cosine of
// half its pitch; the blend is normalised afterwards.
float expectedYaw(engine::Vector3 toAimPoint, float fraction) {
    // Measured from +Z towards +X, the way the body faces at yaw 0.
    const float yaw = std::atan2(toAimPoint.x, toAimPoint.z);
    // The minus sign makes looking down positive, as in the Euler angles used for the pivot.
    const float pitch = std::atan2(-toAimPoint.y, std::hypot(toAimPoint.x, toAimPoint.z));
    // A yaw combined with a pitch has y = cos(pitch/2) * sin(yaw/2) and w = cos(pitch/2) *
    // cos(yaw/2). With x and z dropped, these two are all that is left, shortened by k.
    const float k = std::cos(pitch / 2.0f);
    // The body starts at y = 0 and w = 1, so the blend adds to y just from the target, while w
    // also keeps the body's own share, 1 - fraction.
    const float y = fraction * k * std::sin(yaw / 2.0f);
    const float w = (1.0f - fraction) + fraction * k * std::cos(yaw / 2.0f);
    // The ratio of y to w gives the angle whatever their length, so no normalising is needed. For
    // yaw 90, pitch 30 and fraction 0.5: k = 0.966, y = 0.342, w = 0.842, which makes about 44.2
    // degrees. Without k it would be 45, a gap far wider than the tolerance of 0.02.
    return 2.0f * std::atan2(y, w) * 180.0f / 3.14159265f;
}

// A scene in which just the hub turns the body, from facing +Z towards a camera pivot looking to
// the side and downwards.
struct LookRig {
    CoverScene scene;
    // Must stay below scene: members are built in the order they are declared, and this one is
    // taken from the finished scene.
    engine::Transform& pivot = *scene.camera().transform().parent();
    LookRig() {
        scene.rigByHand();      // the pivot stays as turned here
        scene.compassByHand();  // the body turns only as the input hub turns it
        // The pitch of 30 is there on purpose. With a level camera, dropping x and z would change
        // nothing and the yaw-only rule would go untested.
        pivot.setRotation(engine::Quaternion::fromEuler(30.0f, 90.0f, 0.0f));
    }
    engine::Vector3 toAimPoint() const {
        // Builds the aim point as CharacterLook does. The 30 repeats the default lookDistance and
        // has to change along with it.
        return pivot.position() + pivot.forward() * 30.0f - scene.player().transform().position();
    }
    engine::Quaternion body() const { return scene.player().transform().rotation(); }
};

TEST(InputControl, CharacterLookTurnsTheBodyByItsYawOnly) {
    struct Case {
        const char* name;
        bool aiming;
        float fraction;
    };
    // The fraction is frame time times look speed: 10 / 60 = 1/6 for walking and 30 / 60 = 0.5 for
    // aiming.
    for (const Case& c : {Case{"walking", false, 1.0f / 6.0f}, Case{"aiming", true, 0.5f}}) {
        SCOPED_TRACE(c.name);
        LookRig rig;
        // Taken before the frame, so it describes the positions from which the hub's step starts.
        const engine::Vector3 toAim = rig.toAimPoint();
        if (c.aiming)
            CoverScene::press(Key::Z);
        else
            CoverScene::sticks(0.0f, 1.0f);
        rig.scene.frame();
        const engine::Vector3 euler = rig.body().eulerAngles();
        // The camera looks down at the target, so any pitch or roll taken over by the body would
        // show here.
        EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
        EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
        EXPECT_NEAR(euler.y, expectedYaw(toAim, c.fraction), 0.02f);
        EXPECT_FLOAT_EQ(rig.scene.input().other.lookSpeed, c.aiming ? 30.0f : 10.0f);
    }
}

// Two separate reasons to stand still: the Slide flag stops CharacterLook itself, while cover
// keeps onFrame from calling it for movement alone.
TEST(InputControl, CharacterLookHoldsStill) {
    struct Case {
        const char* name;
        std::function<void(CoverScene&)> setUp;
    };
    // On a slope tagged "Slide" (the floor, lying straight) the ground probe holds the body along it.
    for (const Case& c : {Case{"sliding",
                               [](CoverScene& s) {
                                   engine::findObject("Floor")->setTag("Slide");
                                   s.frame();  // the probe finds it
                               }},
                          Case{"moving in cover without aiming",
                               [](CoverScene& s) {
                                   s.coverByHand();
                                   s.states().InCover = true;
                               }}}) {
        SCOPED_TRACE(c.name);
        LookRig rig;
        c.setUp(rig.scene);
        CoverScene::sticks(0.0f, 1.0f);
        // Three frames with the stick pushed forward would otherwise turn the body by far more
        // than the tolerance.
        rig.scene.frames(3);
        EXPECT_NEAR(yawOf(rig.body()), 0.0f, 1e-4f);
    }
}

// Aiming calls CharacterLook without looking at InCover. One blend at fraction 0.5 goes well past
// 10 degrees.
TEST(InputControl, CharacterLookInCoverTurnsWhileAiming) {
    LookRig rig;
    rig.scene.coverByHand();
    rig.scene.states().InCover = true;
    CoverScene::press(Key::Z);
    rig.scene.frame();
    EXPECT_GT(yawOf(rig.body()), 10.0f);
}

// 0.1 s times a look speed of 30 gives a blend factor of 3, which has to act as 1. Without the
// limit the body would swing past the aim point instead of facing it exactly.
TEST(InputControl, CharacterLookBlendIsClampedAtTheFullTurn) {
    LookRig rig;
    const engine::Vector3 toAim = rig.toAimPoint();
    engine::setTimeScale(6.0f);  // frames of 0.1 s
    CoverScene::press(Key::Z);
    rig.scene.frame();
    EXPECT_NEAR(yawOf(rig.body()), std::atan2(toAim.x, toAim.z) * 180.0f / 3.14159265f, 0.02f);
}

// ------------------------------------------------------------------------------ scope camera

TEST(InputControl, ScopedCameraSitsAtTheCurrentGunsMuzzle) {
    CoverScene scene;
    engine::Transform* rifleMuzzle = scene.player().transform().find("Rifle/BulletSpawner/bulletspawn");
    engine::Transform* pistolMuzzle = scene.player().transform().find("Pistol/BulletSpawner/bulletspawn");
    ASSERT_TRUE(rifleMuzzle && pistolMuzzle);
    engine::Transform& camera = scene.camera().transform();
    // Set by hand, so the camera moves without going through the weapon's own scoping.
    scene.states().Scoped = true;
    scene.frame();
    EXPECT_LT(engine::Vector3::distance(camera.position(), rifleMuzzle->position()), 1e-5f);
    scene.weapons().CurrentSlot = 0;  // the weapon hub takes the pistol into the hands after the input hub's frame
    // In the first frame the hub still places the camera at the rifle, and only then are the guns
    // exchanged. The second frame finds the pistol as the current gun.
    scene.frames(2);
    EXPECT_LT(engine::Vector3::distance(camera.position(), pistolMuzzle->position()), 1e-5f);
    scene.states().Scoped = false;
    scene.frame();
    // Scoping sets a world position, so leaving it has to put the local one back to zero to return
    // the camera to its pivot.
    EXPECT_EQ(camera.localPosition(), engine::Vector3::zero());
}

// ------------------------------------------------------------------------------ zoom events

TEST(InputControl, ZoomEventsEveryLateFrameInOrder) {
    CoverScene scene;
    ZoomRecorder& zoom = scene.zoom();
    // Events are raised from the first frame on, aiming or not, so the test compares differences
    // rather than totals.
    const int ins = zoom.zoomIns, trues = zoom.zoomedTrue;
    CoverScene::press(Key::Z);
    scene.frames(10);
    // The key is read and the events are raised within one frame, so ten frames give exactly ten,
    // with no frame of delay.
    EXPECT_EQ(zoom.zoomIns - ins, 10);
    EXPECT_EQ(zoom.zoomedTrue - trues, 10);
    // The recorder's letters: in-list and then true while aiming, false and then out-list
    // otherwise. Listeners may count on this order.
    EXPECT_EQ(std::string(zoom.lastOrder), "it");
    CoverScene::release(Key::Z);
    const int outs = zoom.zoomOuts;
    scene.frames(4);
    EXPECT_EQ(zoom.zoomOuts - outs, 4);
    EXPECT_EQ(std::string(zoom.lastOrder), "fo");
}

TEST(InputControl, NoZoomEventsDuringTheFinalBullet) {
    CoverScene scene;
    ZoomRecorder& zoom = scene.zoom();
    CoverScene::press(Key::Z);
    scene.frame();
    GameEffectsController::isPlayingFinalBullet = true;
    // Counted after the frame that aimed normally, so from here on no counter may move.
    const int ins = zoom.zoomIns, outs = zoom.zoomOuts, trues = zoom.zoomedTrue, falses = zoom.zoomedFalse;
    scene.frames(5);
    // Letting go during the final bullet still clears the hub's aim, but no listener hears of it.
    // That is why lastZoomed remains true below.
    CoverScene::release(Key::Z);
    scene.frames(5);
    EXPECT_EQ(zoom.zoomIns, ins);
    EXPECT_EQ(zoom.zoomOuts, outs);
    EXPECT_EQ(zoom.zoomedTrue, trues);
    EXPECT_EQ(zoom.zoomedFalse, falses);
    EXPECT_TRUE(zoom.lastZoomed);  // listeners keep the state of the last raised frame
}

// Pins down the delay between hub and HUD as well as the length of both fades.
TEST(InputControl, HudShadeFollowsTheAim) {
    CoverScene scene;
    GamePlayUIController& hud = *GamePlayUIController::instance;
    // The hub's frame runs before the zoom events: each change shows from the next frame on.
    CoverScene::press(Key::Z);
    scene.frame();
    // The frame before merely raised the event. The fade in takes 10 frames of 1/60 s, so after
    // nine it is not yet full and the tenth completes it.
    scene.frames(9);
    EXPECT_LT(hud.currentValue, 0.95f);
    scene.frame();
    EXPECT_FLOAT_EQ(hud.currentValue, 1.0f);  // 1/6 s of shade in
    CoverScene::release(Key::Z);
    scene.frame();
    // The fade out takes twice as long, 20 frames, so one step still remains after these 19.
    scene.frames(19);
    EXPECT_GT(hud.currentValue, 0.01f);
    scene.frame();
    EXPECT_NEAR(hud.currentValue, 0.0f, 1e-5f);  // 1/3 s of shade out
}

TEST(InputControl, ListenerWhoseComponentIsGoneIsDropped) {
    CoverScene scene;
    engine::LogCapture log;
    auto& list = scene.input().onZoomedInOutDelegateEvents;
    const size_t before = list.listenerCount();
    ASSERT_EQ(before, 2u);  // the HUD hub and the recorder
    engine::destroy(scene.zoom().object());
    // Aim is off, yet the bool list is still raised in each of these frames, so the hub meets the
    // lost listener and must drop it without an error line.
    scene.frames(2);
    EXPECT_EQ(list.listenerCount(), before - 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// No frame is run between the raise and the checks, so the listeners must have been called within
// raise itself.
TEST(InputControl, OutsideRaiseReachesEveryListener) {
    CoverScene scene;
    const int trues = scene.zoom().zoomedTrue;
    scene.input().onZoomedInOutDelegateEvents.raise(true);
    EXPECT_EQ(scene.zoom().zoomedTrue, trues + 1);
    EXPECT_TRUE(GamePlayUIController::instance->currentShadeStatus);
}

// ------------------------------------------------------------------------------ steady frames

TEST(InputControl, SteadyFramesAllocateNothing) {
    {
        SCOPED_TRACE("walking and aiming");
        CoverScene scene;
        CoverScene::sticks(0.3f, 0.8f);
        CoverScene::press(Key::Z);
        // A second of the same input first, so that one-time allocations at the start are not
        // counted.
        scene.frames(60);
        engine::test::AllocationScope allocations;
        scene.frames(300);
        EXPECT_EQ(allocations.count(), 0u);
    }
    {
        SCOPED_TRACE("firing with the stance timers piled up");
        CoverScene scene;
        CoverScene::press(Key::Z);
        CoverScene::press(Key::LeftControl);
        // Passes the first drop at 15 s, when the pile is at its largest with about 900 calls, one
        // a frame. Afterwards the list merely fills up again to a size it has already had.
        scene.world.runUntil(16.0);
        engine::test::AllocationScope allocations;
        scene.frames(300);
        EXPECT_EQ(allocations.count(), 0u);
    }
}

}  // namespace

namespace {

// ------------------------------------------------------------------------------ missing links

template <class T>
void removeFrom(engine::SceneObject& o) {
    // Destroyed at once, not at some later point of the frame, because the component must be gone
    // when onStart looks for it. An object without one is left as it is.
    if (T* c = o.find<T>()) engine::destroyNow(*c);
}

// One optional link taken away, and what the hub must still do without it.
struct MissingCase {
    const char* name;
    std::function<void(CoverScene&)> remove;  // before the rig starts
    // Runs on the started scene, so it can press keys and step frames.
    std::function<void(CoverScene&)> check;
    // Counts the lines from building the scene as well as from the check; cases that leave it out
    // must log nothing.
    int errorLines = 0;
};

// Just a missing AnimStates is reported and stops the reading of input. The other links merely
// switch off the steps that need them.
TEST(InputControl, MissingLinksSkipTheirSteps) {
    const MissingCase cases[] = {
        {"no AnimStates: only the zoom events run",
         [](CoverScene& s) { removeFrom<AnimStates>(s.player()); },
         [](CoverScene& s) {
             // onFrame returns at once, but onLateFrame does not depend on AnimStates and goes on
             // reporting "not aiming", once for each of the three frames.
             const int falses = s.zoom().zoomedFalse;
             // An arbitrary mark that would be lost if the limiter wrote Turn.
             s.limiter().Turn = 7.0f;
             CoverScene::press(Key::Z);
             CoverScene::sticks(0.0f, 1.0f);
             s.frames(3);
             EXPECT_FALSE(s.input().aim);
             EXPECT_EQ(s.input().v, 0.0f);
             EXPECT_EQ(s.zoom().zoomedFalse - falses, 3);
             EXPECT_EQ(s.limiter().Turn, 7.0f);  // the limiter does nothing either
         },
         1},
        {"no cover system: out of cover with both edges closed",
         [](CoverScene& s) { removeFrom<CoverSystemControl>(s.player()); },
         [](CoverScene& s) {
             CoverScene::sticks(0.5f, 0.0f);
             // The jump also has to roll when there is no cover flag to clear.
             CoverScene::press(Key::Space);
             s.frame();
             EXPECT_FLOAT_EQ(s.input().H, 0.5f);
             EXPECT_FALSE(s.input().leftfree || s.input().Rightfree);
             EXPECT_TRUE(s.inState("Roll"));
         }},
        {"no weapon hub: no switch, aiming as aimed",
         [](CoverScene& s) { removeFrom<WeaponControl>(s.player()); },
         [](CoverScene& s) {
             // Both keys lead to SwitchWeapon, so this frame proves that the missing hub is
             // checked on each path.
             CoverScene::press(Key::V);
             CoverScene::press(Key::Tab);
             s.frame();
             CoverScene::press(Key::Z);
             s.frame();
             EXPECT_TRUE(s.states().Aiming);
         }},
        {"no health: alive",
         [](CoverScene& s) { removeFrom<Health>(s.player()); },
         [](CoverScene& s) {
             CoverScene::press(Key::Z);
             CoverScene::press(Key::LeftControl);
             s.frame();
             EXPECT_TRUE(s.input().fire);
         }},
        {"no hand IK: the hands count as on the gun",
         [](CoverScene& s) {
             removeFrom<IKControl>(s.player());
             // Without this flag the state of the hands is not consulted at all and the case would
             // prove nothing.
             s.player().find<WeaponControl>()->reloadCancelsZoom = true;
         },
         [](CoverScene& s) {
             CoverScene::press(Key::Z);
             s.frame();
             EXPECT_TRUE(s.states().Aiming);
         }},
        {"no animator: no parkour, no busy weapon, no slide, no roll",
         [](CoverScene& s) { removeFrom<engine::Animator>(s.player()); },
         [](CoverScene& s) {
             // Turned to the side so that the last check can see the body follow. Without an
             // animator the floats read as 0, which means no parkour and no busy weapon.
             s.camera().transform().parent()->setRotation(engine::Quaternion::fromEuler(0.0f, 90.0f, 0.0f));
             s.coverByHand();
             s.cover().Cover = true;
             CoverScene::press(Key::Space);
             s.frame();
             // The missing animator skips the roll alone; leaving cover is a separate step.
             EXPECT_FALSE(s.cover().Cover);
             s.weapons().CurrentSlot = 0;
             CoverScene::press(Key::Tab);
             s.frame();
             EXPECT_EQ(s.weapons().CurrentSlot, 1);
             CoverScene::press(Key::Z);
             s.frame();
             EXPECT_TRUE(s.input().aim);
             EXPECT_GT(yawOf(s.player().transform().rotation()), 10.0f);
         }},
        {"a camera without a parent is its own pivot",
         [](CoverScene& s) { s.camera().transform().setParent(nullptr); },
         [](CoverScene& s) {
             s.camera().transform().setRotation(engine::Quaternion::fromEuler(0.0f, -90.0f, 0.0f));
             CoverScene::press(Key::Z);
             s.frame();
             // Euler angles run from 0 to 360, so a turn to the left from 0 reads as a little
             // under 360, not as a negative number.
             EXPECT_GT(yawOf(s.player().transform().rotation()), 180.0f);  // turned left
         }},
        {"no GlobalVars: no turn, no scope move, and the limiter does nothing",
         [](CoverScene& s) { removeFrom<GlobalVars>(s.player()); },
         [](CoverScene& s) {
             s.camera().transform().parent()->setRotation(engine::Quaternion::fromEuler(0.0f, 90.0f, 0.0f));
             // An offset that the unscoped branch would reset to zero if it had a camera to work
             // on.
             s.camera().transform().setLocalPosition({0.1f, 0.0f, 0.0f});
             // Starts false, so that a change made by the limiter would show.
             s.states().allowFire = false;
             s.states().InCover = false;
             CoverScene::press(Key::Z);
             s.frames(2);
             EXPECT_NEAR(yawOf(s.player().transform().rotation()), 0.0f, 1e-4f);
             EXPECT_EQ(s.camera().transform().localPosition().x, 0.1f);
             EXPECT_FALSE(s.states().allowFire);
         }},
        {"no WeaponInfo on the gun: the scoped camera stays",
         [](CoverScene& s) { removeFrom<WeaponInfo>(s.player().transform().find("Rifle")->object()); },
         [](CoverScene& s) {
             s.states().Scoped = true;
             // Scoped skips the reset to zero, and a gun without WeaponInfo gives no muzzle, so
             // the offset has to survive both branches.
             s.camera().transform().setLocalPosition({0.1f, 0.0f, 0.0f});
             s.frame();
             EXPECT_EQ(s.camera().transform().localPosition().x, 0.1f);
         }},
        {"no scripted walk: the speed is the input",
         [](CoverScene& s) { s.input().MoveCustom_Script = nullptr; },
         [](CoverScene& s) {
             CoverScene::sticks(0.0f, 0.5f);
             s.frame();
             EXPECT_FLOAT_EQ(s.states().Speed, 0.5f);
             EXPECT_FALSE(s.input().Sprint);
         }},
        {"no selection: not a sniper level",
         [](CoverScene& s) { s.input().menueStats = {}; },
         [](CoverScene& s) {
             CoverScene::press(Key::Z);
             s.frame();
             // Without a selection IsSniperLevel is false, so the release clears the aim as in an
             // ordinary level.
             CoverScene::release(Key::Z);
             s.frame();
             EXPECT_FALSE(s.input().aim);
         }},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened before the scene, unlike in runRows, because the AnimStates error is logged while
        // the rig starts.
        engine::LogCapture log;
        CoverScene scene("CoverRifleLevel", c.remove);
        c.check(scene);
        EXPECT_EQ(log.count(engine::LogLevel::Error), c.errorLines);
    }
}

// ------------------------------------------------------------------------------ bad content

using InputControlContent = cover_test::CoverContentRoot;

// Takes one name out of the input content and checks that reading it frame after frame costs a
// single error line and a value of 0.
TEST_F(InputControlContent, UnknownInputNameIsTheInputLayersOneLine) {
    std::ifstream in(previousRoot_ + "/input.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    const std::string::size_type at = json.find("{\"name\": \"CoverLeft\"");
    ASSERT_NE(at, std::string::npos);
    // Removes the entry up to and including its line break, which relies on the entry standing on
    // a line of its own.
    json.erase(at, json.find('\n', at) - at + 1);
    // Has to happen before the scene is built, so that the scene runs on the changed content.
    copyContentWith("input.json", json);

    engine::LogCapture log;
    CoverScene scene;
    scene.coverByHand();
    scene.cover().Cover = true;
    // With just the right edge open ReadSideways asks for CoverLeft, the removed name. The first
    // frame still reads Horizontal, so the name is asked for in the 29 after it.
    scene.cover().CoverOutRight = true;
    CoverScene::press(Key::Z);
    scene.frames(30);
    EXPECT_EQ(scene.input().H, 0.0f);
    EXPECT_TRUE(scene.input().aim);  // the hub carries on
    EXPECT_EQ(engine::test::linesWith(log, "Input name \"CoverLeft\" is not set up"), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
}

TEST_F(InputControlContent, MalformedLevelIsNoSniperLevel) {
    // The text breaks off in the middle of a word, so it cannot be parsed and the level never
    // loads.
    copyContentWith("data/LevelDataFile/Broken.json", "{\"isSniperMode\": tru");
    engine::LogCapture log;
    CoverScene scene("Broken");
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("data asset 'Broken'"));
    // An empty selectedLevel is what IsSniperLevel takes as "no". The steps below confirm it
    // through the aim, which ends with the button.
    EXPECT_FALSE(MenueSelectionStats::Shared()->selectedLevel);
    CoverScene::press(Key::Z);
    scene.frame();
    CoverScene::release(Key::Z);
    scene.frame();
    EXPECT_FALSE(scene.input().aim);
}

}  // namespace
