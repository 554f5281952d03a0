/*
 * Checks Transform against hand-computed poses, hierarchy edits and per-consumer change records.
 * Each test builds its own world with a small object tree, so no scene state carries over. Change
 * consumer ids outlive those worlds, so the last test drains both lists before it measures
 * anything.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

void expectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(CoreTransform, WorldPoseThroughParentAndReparenting) {
    test::World world;
    auto parent = world.spawnObject("Parent");
    Transform& p = parent->transform();
    p.setPosition({10, 0, 0});
    p.setEuler({0, 90, 0});  // +Z turns to +X
    p.setLocalScale({2, 2, 2});
    auto child = SceneObject::create("Child", *parent);
    Transform& c = child->transform();
    c.setLocalPosition({0, 0, 1});
    // Scale, then rotation, then position: (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0),
    // then adds (10, 0, 0).
    expectNear(c.position(), {12, 0, 0});
    expectNear(c.forward(), {1, 0, 0});
    expectNear(c.lossyScale(), {2, 2, 2});
    expectNear(p.inverseTransformPoint(c.position()), {0, 0, 1});

    // Keeping the world pose (default) rewrites the local values...
    c.setParent(nullptr);
    expectNear(c.position(), {12, 0, 0});
    expectNear(c.localScale(), {2, 2, 2});
    // ...otherwise the local values stay and the world pose follows the new parent.
    c.setParent(&p, false);
    expectNear(c.localPosition(), {12, 0, 0});
    // Local (12, 0, 0) doubles to (24, 0, 0), the 90 degree turn takes +X to -Z, and adding (10,
    // 0, 0) leaves z at -24.
    expectNear(c.position(), {10, 0, -24});
}

TEST(CoreTransform, HierarchyOrderFindAndRefusedCycles) {
    test::World world;
    auto root = world.spawnObject("Root");
    auto a = SceneObject::create("A", *root);
    auto b = SceneObject::create("B", *root);
    auto deep = SceneObject::create("Deep", *b);
    Transform& r = root->transform();
    EXPECT_EQ(r.find("B/Deep"), &deep->transform());
    // A bare name matches direct children only, and this one is a grandchild.
    EXPECT_EQ(r.find("Deep"), nullptr);
    b->transform().setAsFirstSibling();
    EXPECT_EQ(&r.child(0), &b->transform());
    EXPECT_EQ(a->transform().siblingIndex(), 1);
    EXPECT_EQ(&deep->transform().root(), &r);
    r.setParent(&deep->transform());  // a cycle: refused
    EXPECT_EQ(r.parent(), nullptr);
    r.detachChildren();
    EXPECT_EQ(r.childCount(), 0u);
    EXPECT_EQ(b->scene(), root->scene());
}

TEST(CoreTransform, ChangeConsumersSeeWritesButNotTheirOwn) {
    test::World world;
    // Static, so repeating the test in one process does not use up more of the 32 consumers.
    static const Transform::ConsumerId physics = Transform::registerChangeConsumer();
    static const Transform::ConsumerId nav = Transform::registerChangeConsumer();
    auto parent = world.spawnObject("Parent");
    auto child = SceneObject::create("Child", *parent);
    std::vector<Transform*> changed;
    Transform::drainChanges(physics, changed);
    Transform::drainChanges(nav, changed);

    parent->transform().setPosition({1, 2, 3});
    parent->transform().setPosition({1, 2, 4});  // listed once
    Transform::drainChanges(physics, changed);
    // The child was not written but moves with its parent; comparing vectors also fixes the order,
    // parent first.
    EXPECT_EQ(changed, (std::vector<Transform*>{&parent->transform(), &child->transform()}));
    Transform::drainChanges(physics, changed);
    EXPECT_TRUE(changed.empty());
    {
        Transform::ConsumerWriteScope own(physics);
        child->transform().setLocalPosition({0, 1, 0});
    }
    Transform::drainChanges(physics, changed);
    EXPECT_TRUE(changed.empty());
    // This consumer has not drained since the setup, so it still holds the parent's move; the
    // scope hid the child's write from the other one alone.
    Transform::drainChanges(nav, changed);
    EXPECT_EQ(changed, (std::vector<Transform*>{&parent->transform(), &child->transform()}));
}

}  // namespace
