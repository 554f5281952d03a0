#include "content/scenes/physics_playground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scenes.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

std::vector<std::string> runPlayground(int frames) {
    test::World world;
    Scenes::load("PhysicsPlayground");
    world.runFrames(frames);
    return playground::transcript();
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(PhysicsPlayground, RunsTheSameTwiceAndSettles) {
    std::vector<std::string> first = runPlayground(900);
    std::vector<std::string> second = runPlayground(900);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(contains(first, "ragdoll released at frame 120"));
    EXPECT_TRUE(contains(first, "explosion at frame 200 pushed"));
    EXPECT_FALSE(contains(first, "explosion at frame 200 pushed 0 "));
    EXPECT_TRUE(contains(first, "enter Walker")) << "the walker crosses the trigger";
    EXPECT_TRUE(contains(first, "exit Walker"));
    EXPECT_TRUE(contains(first, "frame 599: stack sleeping 20/20"));
    EXPECT_TRUE(contains(first, "frame 899: stack sleeping 20/20"));
}

TEST(PhysicsPlayground, SteadyFramesDoNotAllocate) {
    if (!test::MallocScope::watching()) GTEST_SKIP() << "counts allocations through the sanitizer's hooks";
    test::World world;
    Scenes::load("PhysicsPlayground");
    world.frame();  // the load happens at the frame's scene change
    Ref<SceneObject> probe = SceneObject::create("Probe");
    probe->transform().setPosition({20, 1, 20});
    CapsuleCollider& capsule = probe->add<CapsuleCollider>();
    world.runFrames(400);

    Hit hits[16];
    Collider* found[16];
    int checked = 0;
    // The first 30 frames of the workload warm up scratch buffers; the next 300 are counted.
    for (int frame = -30; frame < 300; ++frame) {
        std::size_t linesBefore = playground::transcript().size();
        long allocated = 0;
        {
            test::MallocScope mallocs;
            for (int i = 0; i < 100; ++i) {
                Hit h;
                Physics::castRay({float(i % 10) - 5.0f, 6, float(i / 10) - 5.0f}, {0.1f, -1, 0.05f}, h, 20);
            }
            for (int i = 0; i < 20; ++i) Physics::collidersInSphere({float(i) - 10.0f, 0.5f, 0}, 1.5f, found, 16);
            for (int i = 0; i < 10; ++i) Physics::castRayAll({-20, 0.5f + 0.3f * float(i), -12}, {1, 0, 0.2f}, hits, 16, 60);
            capsule.setHeight(2.0f + 0.5f * float(frame % 7));
            // The physics part of a frame (sync, step, write-back, calls); the frame loop itself
            // belongs to the core and is run uncounted below.
            PhysicsSystem::instance().physicsStep(fixedStep());
            allocated = mallocs.count();
        }
        world.frame();
        // Frames that logged a line (trigger enters, reports) format text; the rest must not allocate.
        if (frame < 0 || playground::transcript().size() != linesBefore) continue;
        ++checked;
        EXPECT_EQ(allocated, 0) << "frame " << frame;
    }
    EXPECT_GT(checked, 250);
}

}  // namespace
