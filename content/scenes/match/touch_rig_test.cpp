// The controller scene's touch controls reach the named inputs the player's input hub reads.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/testing/world.h"
#include "engine/ui/ui_rect.h"

namespace {
engine::Vector2 centreOf(const char* name) {
    for (size_t s = 0; s < engine::Scenes::count(); ++s)
        for (size_t i = 0; i < engine::Scenes::at(s).rootCount(); ++i)
            if (engine::Transform* t = engine::Scenes::at(s).root(i).transform().find(name)) {
                const auto corners = t->object().find<engine::UiRect>()->worldCorners();
                return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
            }
    ADD_FAILURE() << "no control " << name;
    return {};
}
}  // namespace

TEST(ControllerSceneTouchRig, ButtonsAndStickFeedThePlayersInputs) {
    engine::test::World world;
    engine::Scenes::load("ControllerSceneMiddleEast");
    world.runFrames(2);

    const engine::Vector2 fire = centreOf("FireBtn");
    engine::Input::source().touch(1, fire, engine::TouchPhase::Began);
    world.frame();
    EXPECT_TRUE(engine::Input::button("Fire"));
    EXPECT_FALSE(engine::Input::button("Jump"));
    engine::Input::source().touch(1, fire, engine::TouchPhase::Ended);
    world.frame();
    EXPECT_FALSE(engine::Input::button("Fire"));

    const engine::Vector2 stick = centreOf("MoveStick");
    engine::Input::source().touch(2, stick, engine::TouchPhase::Began);
    world.frame();
    engine::Input::source().touch(2, {stick.x + 150.0f, stick.y}, engine::TouchPhase::Moved);
    world.frame();
    EXPECT_NEAR(engine::Input::axis("Joystick Move X"), 1.0f, 1e-4f);
    EXPECT_NEAR(engine::Input::axis("Joystick Move Y"), 0.0f, 1e-4f);
}
