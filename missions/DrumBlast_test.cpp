#include "missions/DrumBlast.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/tags.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/core/log.h"
#include "engine/testing/world.h"
#include "missions/CannonProjectile.h"
#include "missions/CharacterHealth.h"

namespace drum_blast_test {

using engine::Vector3;

CharacterHealth& drumCharacter(engine::test::World& world, Vector3 at, int health, bool secondCollider, int layer = 0) {
    engine::Ref<engine::SceneObject> o = world.spawnObject("Character");
    o->transform().setPosition(at);
    o->setLayer(layer);
    o->add<engine::BoxCollider>().setSize({0.5f, 1.8f, 0.5f});
    auto& character = o->add<CharacterHealth>();
    character.Health = health;
    if (secondCollider) {
        engine::Ref<engine::SceneObject> part = engine::SceneObject::create("Arm", *o);
        part->setLayer(layer);
        part->add<engine::BoxCollider>().setSize({0.2f, 0.2f, 0.2f});
    }
    return character;
}

// The blast damages the characters within its radius on its layers, once per collider: a
// character's own collider through its health, a part's collider through its parent's.
TEST(DrumBlast, DamagesEveryColliderWithinTheRadiusOnItsLayers) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> drumObject = world.spawnObject("Drum");
    auto& drum = drumObject->add<DrumBlast>();
    drum.DoPlayEffect = false;
    drum.layerToDamage = engine::LayerMask::of(0);
    CharacterHealth& twoColliders = drumCharacter(world, {3.0f, 0.9f, 0.0f}, 100, true);
    CharacterHealth& one = drumCharacter(world, {0.0f, 0.9f, -4.0f}, 100, false);
    CharacterHealth& outside = drumCharacter(world, {0.0f, 0.9f, 6.0f}, 100, false);
    CharacterHealth& otherLayer = drumCharacter(world, {-2.0f, 0.9f, 0.0f}, 100, false, 10);
    world.frame();
    drum.blast();
    EXPECT_EQ(twoColliders.Health, 90);
    EXPECT_EQ(one.Health, 95);
    EXPECT_EQ(outside.Health, 100);
    EXPECT_EQ(otherLayer.Health, 100);
    EXPECT_EQ(drum.damageColliers.size(), 3u);
}

// The shell flies towards a target above it; a target at or below it gives no flight time, so
// the shell stays at rest and says so.
TEST(CannonProjectile, LaunchesTowardsATargetAbove) {
    for (const bool above : {true, false}) {
        SCOPED_TRACE(above ? "target above" : "target below");
        engine::test::World world;
        engine::Ref<engine::SceneObject> target = world.spawnObject("Target");
        target->transform().setPosition(above ? Vector3{6.0f, 5.0f, 8.0f} : Vector3{6.0f, -1.0f, 8.0f});
        engine::Ref<engine::SceneObject> shell = world.spawnObject("Shell");
        auto& body = shell->add<engine::RigidBody>();
        body.setUseGravity(false);
        shell->add<engine::SphereCollider>().setRadius(0.1f);
        auto& cannon = shell->add<CannonProjectile>();
        cannon.target = target->transform();
        engine::LogCapture log;
        world.frame();
        if (!above) {
            EXPECT_LT(body.velocity().magnitude(), 1e-4f);
            EXPECT_TRUE(log.contains("no launch"));
            continue;
        }
        const float g = std::fabs(engine::Physics::gravity().y);
        const float t = std::sqrt(2.0f * 5.0f / g);
        const Vector3 h = Vector3{6.0f, 0.0f, 8.0f}.normalized();
        // Turned by -45 degrees about the shell's right axis (world x, the shell is unturned).
        const Vector3 v = engine::Quaternion::angleAxis(-45.0f, Vector3::right()) * Vector3{h.x * 10.0f, g * t, h.z * 10.0f};
        EXPECT_LT((body.velocity() - v * 10.0f).magnitude(), 1e-2f);
    }
}

}  // namespace drum_blast_test
