// The controller scene's touch controls (the HUD's rig, completed) reach the named inputs the
// player's input hub reads, every button above the look pad.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/testing/world.h"
#include "engine/ui/ui_rect.h"

namespace {
// Finds a control by name, which needs exactly one live rig. A miss is recorded as a failure
// without stopping the test, and the zero vector returned then is no real position.
engine::Vector2 rigControlCentre(const char* name) {
    const auto& rigs = engine::TouchRig::all();
    engine::TouchControl* control = rigs.size() == 1 ? rigs.front()->control(name) : nullptr;
    if (!control) {
        ADD_FAILURE() << "no control " << name << " in the scene's one touch rig";
        return {};
    }
    return control->object().find<engine::UiRect>()->worldCentre();
}
}  // namespace

TEST(ControllerSceneTouchRig, ButtonsAndStickFeedThePlayersInputs) {
    engine::test::World world;
    engine::Scenes::load("ControllerSceneMiddleEast");
    world.runFrames(2);

    const engine::Vector2 fire = rigControlCentre("FireBtn");
    engine::Input::source().touch(1, fire, engine::TouchPhase::Began);
    world.frame();
    EXPECT_TRUE(engine::Input::button("Fire"));
    EXPECT_FALSE(engine::Input::button("Jump"));
    engine::Input::source().touch(1, fire, engine::TouchPhase::Ended);
    world.frame();
    EXPECT_FALSE(engine::Input::button("Fire"));

    const engine::Vector2 stick = rigControlCentre("MoveStick");
    engine::Input::source().touch(2, stick, engine::TouchPhase::Began);
    world.frame();
    // The finger moves by 150, the stick's radius, straight to the right: 150 / 150 gives 1 on X
    // and leaves Y at 0.
    engine::Input::source().touch(2, {stick.x + 150.0f, stick.y}, engine::TouchPhase::Moved);
    world.frame();
    EXPECT_NEAR(engine::Input::axis("Joystick Move X"), 1.0f, 1e-4f);
    EXPECT_NEAR(engine::Input::axis("Joystick Move Y"), 0.0f, 1e-4f);

    // Finger 2 is still down on the stick here, so the buttons are tried with a second finger
    // while the player would be moving.
    for (const char* button :
         {"ZoomBtn", "JumpBtn", "CrouchBtn", "ReloadBtn", "UseBtn", "GrenadeBtn", "NextWeaponBtn"}) {
        SCOPED_TRACE(button);
        const engine::Vector2 at = rigControlCentre(button);
        engine::Input::source().touch(3, at, engine::TouchPhase::Began);
        world.frame();
        // The rig hands out the base type, and buttonName belongs to TouchButton. The assertion
        // ends the test before a null pointer could be read.
        const auto* control = dynamic_cast<engine::TouchButton*>(engine::TouchRig::all().front()->control(button));
        ASSERT_TRUE(control);
        EXPECT_TRUE(engine::Input::button(control->buttonName.id()));
        EXPECT_FALSE(engine::TouchRig::all().front()->control("TrackPad-0")->engaged());  // not under the pad
        // Finger 3 is lifted before the next round, which presses another button with the same
        // finger.
        engine::Input::source().touch(3, at, engine::TouchPhase::Ended);
        world.frame();
    }
}
