#include "missions/coverplayer/GrenadeBlast.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "missions/CharacterHealth.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/testing/CoverScene.h"

namespace grenade_blast_test {

using cover_test::CoverScene;
using engine::Vector3;

class GrenadeDeathCounter : public engine::Behaviour {
    ENGINE_COMPONENT(GrenadeDeathCounter, engine::Behaviour)

public:
    void Died() { ++deaths; }
    int deaths = 0;
};

}  // namespace grenade_blast_test

ENGINE_METHODS(grenade_blast_test::GrenadeDeathCounter, Died)

namespace grenade_blast_test {

// A mission character standing at `at`: a health with a box collider, and optionally a second
// collider on a child (tagged as asked).
CharacterHealth& blastCharacter(CoverScene& s, const char* name, Vector3 at, int health, const char* childTag = nullptr) {
    engine::Ref<engine::SceneObject> o = s.world.spawnObject(name);
    o->transform().setPosition(at);
    o->add<engine::BoxCollider>().setSize({0.5f, 1.8f, 0.5f});
    auto& character = o->add<CharacterHealth>();
    character.Health = health;
    if (childTag) {
        engine::Ref<engine::SceneObject> part = engine::SceneObject::create("Part", *o);
        part->transform().setLocalPosition({0.0f, 0.5f, 0.0f});
        part->add<engine::BoxCollider>().setSize({0.3f, 0.3f, 0.3f});
        if (*childTag) part->setTag(childTag);
    }
    return character;
}

engine::Ref<engine::SceneObject> dropGrenade(Vector3 at) {
    return engine::create("CoverGrenade", at, engine::Quaternion::identity());
}

// A grenade dropped on the floor bounces and goes off 3 s after its first contact, once: the
// effect stays behind, the grenade goes, the player's camera shakes.
TEST(GrenadeBlast, ExplodesThreeSecondsAfterTheFirstContactOnce) {
    CoverScene s;
    engine::Ref<engine::SceneObject> grenade = dropGrenade({3.0f, 1.5f, 3.0f});
    GrenadeBlast& blast = *grenade->find<GrenadeBlast>();
    engine::Ref<engine::SceneObject> effect = blast.explosionEffect;
    float contact = -1.0f;
    for (int i = 0; i < 120 && contact < 0.0f; ++i) {
        s.frame();
        if (blast.isPending("Explode")) contact = engine::time();
    }
    ASSERT_GE(contact, 0.0f) << "it landed";
    while (engine::time() < contact + 2.9f) s.frame();
    ASSERT_TRUE(grenade);
    EXPECT_FALSE(blast.hasExploded);
    while (engine::time() < contact + 3.05f) s.frame();
    s.frame();
    EXPECT_FALSE(grenade) << "gone with the blast";
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(effect->transform().parent(), nullptr);
    EXPECT_TRUE(s.weapons().blastshake);
}

// The blast's flash and smoke go out a moment after the blast instead of hanging where it was.
TEST(GrenadeBlast, TheEffectGoesOutAMomentAfterTheBlast) {
    CoverScene s;
    engine::Ref<engine::SceneObject> grenade = dropGrenade({0.0f, 0.2f, 10.0f});
    grenade->find<engine::RigidBody>()->setKinematic(true);
    engine::Ref<engine::SceneObject> effect = grenade->find<GrenadeBlast>()->explosionEffect;
    s.frame();
    grenade->find<GrenadeBlast>()->Explode();
    s.frames(30);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->activeSelf()) << "shown at the blast";
    s.world.runUntil(engine::unscaledTime() + 3.0);
    EXPECT_FALSE(effect && effect->activeSelf()) << "gone out";
}

// Every mission character with a collider within 5 m takes the blast, once per collider; a
// collider tagged "invincible" spares its character; beyond 5 m nothing.
TEST(GrenadeBlast, DamagesEachColliderWithinTheRadius) {
    CoverScene s;
    CharacterHealth& near = blastCharacter(s, "Near", {4.0f, 0.9f, 10.0f}, 1200);
    CharacterHealth& twoParts = blastCharacter(s, "TwoParts", {0.0f, 0.9f, 13.0f}, 1200, "");
    CharacterHealth& shielded = blastCharacter(s, "Shielded", {-2.0f, 0.9f, 11.0f}, 1200, "invincible");
    CharacterHealth& far = blastCharacter(s, "Far", {6.0f, 0.9f, 10.0f}, 1200);
    s.frame();
    for (CharacterHealth* c : {&near, &twoParts, &shielded, &far}) {
        c->MaxHealth = 1200.0f;
        c->Health = 1200;
    }
    engine::Ref<engine::SceneObject> grenade = dropGrenade({0.0f, 0.2f, 10.0f});
    grenade->find<engine::RigidBody>()->setKinematic(true);
    grenade->find<GrenadeBlast>()->Explode();
    EXPECT_EQ(near.Health, 700);
    EXPECT_EQ(twoParts.Health, 200) << "two colliders, two hits";
    EXPECT_EQ(shielded.Health, 700) << "only its own collider";
    EXPECT_EQ(far.Health, 1200);
}

// A character already dead whose "invincible" collider is in the blast counts a grenade kill
// and raises its death event, but only on the final group's last enemy and for an external
// target.
TEST(GrenadeBlast, ADeadLastTargetRaisesItsDeathEvent) {
    struct Row {
        const char* name;
        bool lastMag, external;
        int deaths;
    };
    for (const Row& r : {Row{"last enemy, external target", true, true, 1}, Row{"not the last enemy", false, true, 0},
                         Row{"not an external target", true, false, 0}}) {
        SCOPED_TRACE(r.name);
        CoverScene s;
        GameEffectsController* director = engine::findFirstOfType<GameEffectsController>();
        ASSERT_NE(director, nullptr);
        director->playLastMagAnimation = r.lastMag;
        CharacterHealth& target = blastCharacter(s, "Target", {30.0f, 0.9f, 0.0f}, 1, "invincible");
        target.Health = 0;
        target.ExternalTarget = r.external;
        GrenadeDeathCounter& counter = s.world.spawnObject("Counter")->add<GrenadeDeathCounter>();
        target.onDieEvent.bind(counter, "Died");
        // Only the tagged part, raised above the body, lies in the blast.
        target.transform().find("Part")->setLocalPosition({0.0f, 3.0f, 0.0f});
        engine::Ref<engine::SceneObject> grenade = dropGrenade({30.0f, 8.5f, 0.0f});
        grenade->find<engine::RigidBody>()->setKinematic(true);
        grenade->find<GrenadeBlast>()->blastRadius = 4.9f;
        s.frame();
        grenade->find<GrenadeBlast>()->Explode();
        EXPECT_EQ(counter.deaths, r.deaths);
    }
}

}  // namespace grenade_blast_test
