/*
 * Loads shipped scenes into a fresh test world, runs a fixed number of frames and judges the
 * result. One test queries the loaded components directly. The other lets an autopilot play the
 * scene and then reads only the captured log, so its checks depend on the exact wording of those
 * log lines. In both, the world and the log capture must exist before the scene loads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "player/WeaponEffects.h"

namespace {

// Every tracer emitter of the scenes with the player's shot effects holds no more particles than a
// tracer edit can read back.
TEST(ShippedShotEffects, TracerEmittersFitTheParticleBuffer) {
    for (const char* scene : {"WeaponEffectsTest", "WeaponRangeTest"}) {
        SCOPED_TRACE(scene);
        engine::test::World world;
        engine::LogCapture log;
        // A failed load returns from the whole test, so the scenes after it in the list are not
        // tried.
        ASSERT_TRUE(engine::Scenes::load(scene));
        world.runFrames(2);
        std::vector<WeaponEffects*> all;
        engine::findAllOfType(all, true);
        for (const WeaponEffects* effects : all) {
            std::string named;
            // Each name gets a leading space, so emitters A and B give " A B" and the message ends
            // in "particles: A B".
            for (const std::string& name : effects->OversizedTracerEmitters()) named += " " + name;
            EXPECT_TRUE(named.empty()) << "tracer emitters above " << WeaponEffects::particleBufferSize
                                       << " particles:" << named;
        }
    }
}

// The scene's run: arrows stick where they struck and come back when the enemy goes, marks stay
// off the surfaces that take none, the explosion plays.
TEST(WeaponEffectsScene, TheRunLeavesWhatEachShotShould) {
    engine::test::World world;
    engine::LogCapture log;
    std::unique_ptr<engine::Autopilot> pilot = engine::Autopilots::create("WeaponEffects");
    ASSERT_TRUE(engine::Scenes::load("WeaponEffectsTest"));
    engine::Engine::setAutopilot(pilot.get());
    world.runFrames(900);
    // The engine was given a raw pointer, so it is cleared before the unique_ptr destroys the
    // pilot at the end of the test.
    engine::Engine::setAutopilot(nullptr);
    const auto first = [&](const char* fragment) {
        const std::vector<std::string> texts = engine::test::textsWith(log, fragment);
        // With no matching line the result is an empty string, which makes the EXPECT_NE searches
        // below fail instead of reading a missing element.
        return texts.empty() ? std::string() : texts.front();
    };
    const std::string stuck = first("[WeaponEffects] arrows in the wall, the crate and the enemy:");
    EXPECT_NE(stuck.find("stuck in LooseCrate under ArrowHolder"), std::string::npos) << stuck;
    EXPECT_NE(stuck.find("stuck in EnemyBody under ArrowHolder"), std::string::npos) << stuck;
    const std::string dropped = first("[WeaponEffects] the enemy's colliders switched off:");
    EXPECT_NE(dropped.find("falling in EnemyBody under ObjectPool Usable"), std::string::npos) << dropped;
    const std::string marks = first("[WeaponEffects] marks after the rifle:");
    for (const char* unmarked : {"FleshBox", "WaterBox", "NoMarkBox", "PickUpBox", "UsableBox", "LayerNineBox",
                                 "EnemyBody"})
        EXPECT_EQ(marks.find(unmarked), std::string::npos) << unmarked << " in " << marks;
    // The count is exact: a second explosion fails here just as a missing one does.
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Playing Explosion Particle"), 1);
    EXPECT_EQ(engine::test::linesWith(log, "[WeaponEffects] explosion at 0.00,1.00,6.00, shown, playing"), 1);
}

}  // namespace
