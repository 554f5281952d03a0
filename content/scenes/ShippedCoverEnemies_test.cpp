// Every cover enemy template stops its agent short of its destination (the motor's arrival test
// compares a straight distance with the stopping distance, so 0 would almost never arrive), and
// every firing point of a scene lies on the navigation mesh. A planted scene shows that a point
// off the mesh is found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_source.h"
#include "engine/physics/physics.h"
#include "engine/testing/world.h"
#include "enemies/DifficultyConfig.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/coverenemies/TargetSpot.h"

ENGINE_SCENE(OffMeshSpotTestScene) {
    engine::Ref<engine::SceneObject> floor = engine::SceneObject::create("Floor");
    floor->transform().setPosition({0.0f, -0.5f, 0.0f});
    floor->add<engine::BoxCollider>().setSize({10.0f, 1.0f, 10.0f});
    floor->add<engine::NavSource>().setBox({}, {10.0f, 1.0f, 10.0f});
    engine::SceneObject::create("OnTheFloor")->add<TargetSpot>();
    engine::Ref<engine::SceneObject> off = engine::SceneObject::create("BesideTheFloor");
    off->transform().setPosition({7.0f, 0.0f, 0.0f});
    off->add<TargetSpot>();
}

// A gun whose rate bounds are left at 0: the check below must name it.
ENGINE_TEMPLATE(ZeroRateCoverGunTest) { root.add<AIFireBrain>().minfireRate = 0.0f; }

namespace {

constexpr float onMesh = 0.1f;

TEST(ShippedCoverEnemies, EveryEnemyAgentHasAStoppingDistance) {
    engine::test::World world;
    int enemies = 0;
    std::vector<std::string> offenders;
    for (const std::string& name : engine::Templates::registeredNames()) {
        const engine::SceneObject* prototype = engine::Templates::get(name);
        if (!prototype) continue;
        std::vector<PlayerMovementController*> motors;
        prototype->findAllInChildren(motors, true);
        for (const PlayerMovementController* m : motors) {
            ++enemies;
            const engine::NavAgent* agent = m->object().find<engine::NavAgent>();
            if (!agent || agent->stoppingDistance < 0.1f) offenders.push_back(name + ": " + m->object().path());
        }
    }
    EXPECT_GE(enemies, 1);
    EXPECT_EQ(offenders, std::vector<std::string>{});
}

TEST(ShippedCoverEnemies, EveryFiringPointLiesOnTheMesh) {
    std::vector<std::string> offenders;
    for (const std::string& name : engine::Scenes::registeredNames()) {
        engine::test::World world;
        engine::Scenes::load(name);
        world.frame();  // the load applies at the end of this frame
        std::vector<engine::SceneObject*> all;
        engine::allObjects(all);
        for (const engine::SceneObject* o : all) {
            if (!o->find<TargetSpot>()) continue;
            if (!engine::Nav::nearestPoint(o->transform().position(), onMesh))
                offenders.push_back(name + ": " + o->path());
        }
    }
    EXPECT_EQ(offenders, std::vector<std::string>{"OffMeshSpotTestScene: BesideTheFloor"});
}

// A gun's drawn rate never reaches 0 under any tier of the shipped difficulty table (a rate of 0
// would fire every frame).
TEST(ShippedCoverEnemies, EveryGunKeepsAFireRateAtEveryTier) {
    engine::test::World world;
    const engine::AssetRef<DifficultyConfig> config = engine::AssetRef<DifficultyConfig>::load("Default");
    ASSERT_TRUE(config);
    ASSERT_FALSE(config->tiers.empty());
    int guns = 0;
    std::vector<std::string> offenders;
    for (const std::string& name : engine::Templates::registeredNames()) {
        const engine::SceneObject* prototype = engine::Templates::get(name);
        if (!prototype) continue;
        std::vector<AIFireBrain*> found;
        prototype->findAllInChildren(found, true);
        for (const AIFireBrain* gun : found) {
            ++guns;
            bool slow = false;
            for (const DifficultyTier& tier : config->tiers) slow |= !(gun->minfireRate * tier.fireRateMultiplier > 0.0f);
            if (slow) offenders.push_back(name);
        }
    }
    EXPECT_GE(guns, 3);
    EXPECT_EQ(offenders, std::vector<std::string>{"ZeroRateCoverGunTest"});
}

}  // namespace
