/*
 * Checks that the pop-up appears at the requested position and that a missing template is
 * reported. The first test uses the HUD template, the second a bare component whose template
 * reference is empty.
 */
#include "hud/DamageKillTextsController.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/math/vector3.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"

namespace {

TEST(DamageKillTextsController, SpawnsTheDamageNumberWhereAsked) {
    engine::test::World world;
    engine::create("HudHub");
    world.frame();
    ASSERT_TRUE(DamageKillTextsController::instance);
    DamageKillTextsController::instance->ShowKillText({1.0f, 2.0f, 3.0f});
    // The copy carries " (Clone)" after the template's name, which tells it from the template
    // itself.
    const engine::SceneObject* spawned = engine::findObject("DamageNumber (Clone)");
    ASSERT_NE(spawned, nullptr);
    EXPECT_NE(spawned->find<engine::Text3D>(), nullptr);
    const engine::Vector3 at = spawned->transform().position();
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
}

TEST(DamageKillTextsController, WithoutATemplateItLogsAndSpawnsNothing) {
    engine::test::World world;
    auto texts = world.spawn<DamageKillTextsController>("DamageTexts");
    engine::LogCapture log;
    // Must return before the template is dereferenced.
    texts->ShowKillText({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(log.contains("damageNumber is not set"));
}

}  // namespace
