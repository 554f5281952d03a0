#include "missions/coverplayer/AutoCoverDetector.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/testing/world.h"

namespace auto_cover_detector_test {

// Counts the detections it is bound to, as a scripted cover would receive them.
class DetectionCounter : public engine::Behaviour {
    ENGINE_COMPONENT(DetectionCounter, engine::Behaviour)

public:
    void Detected() { ++detections; }
    int detections = 0;
};

}  // namespace auto_cover_detector_test

ENGINE_METHODS(auto_cover_detector_test::DetectionCounter, Detected)

namespace {

using auto_cover_detector_test::DetectionCounter;
using engine::Ref;
using engine::SceneObject;

struct DetectorRange {
    DetectorRange() {
        Ref<SceneObject> zone = world.spawnObject("AutoCoverZone");
        auto& box = zone->add<engine::BoxCollider>();
        box.setSize({2.0f, 2.0f, 2.0f});
        box.setTrigger(true);
        detector = zone->add<AutoCoverDetector>();
        counter = world.spawn<DetectionCounter>("ScriptedCover");
        detector->onPlayerDetection.bind(*counter, "Detected");
    }
    // A kinematic body tagged `tag`, away from the zone until moved in.
    Ref<SceneObject> walker(const char* name, const char* tag) {
        Ref<SceneObject> o = world.spawnObject(name);
        o->setTag(tag);
        o->transform().setPosition({10.0f, 0.0f, 0.0f});
        o->add<engine::SphereCollider>();
        o->add<engine::RigidBody>().setKinematic(true);
        return o;
    }
    void moveTo(SceneObject& o, float x) {
        o.transform().setPosition({x, 0.0f, 0.0f});
        world.runFrames(3);
    }

    engine::test::World world;
    Ref<AutoCoverDetector> detector;
    Ref<DetectionCounter> counter;
};

// The first player entry raises the detection once; other objects and every later entry of the
// player change nothing.
TEST(AutoCoverDetector, FiresOnceAtTheFirstPlayerEntry) {
    DetectorRange range;
    Ref<SceneObject> crate = range.walker("Crate", "Untagged");
    Ref<SceneObject> player = range.walker("Player", "Player");
    range.world.runFrames(2);

    range.moveTo(*crate, 0.0f);
    EXPECT_FALSE(range.detector->collided);
    EXPECT_EQ(range.counter->detections, 0);

    range.moveTo(*player, 0.0f);
    EXPECT_TRUE(range.detector->collided);
    EXPECT_EQ(range.counter->detections, 1);

    range.moveTo(*player, 10.0f);
    range.moveTo(*player, 0.0f);
    range.moveTo(*crate, 10.0f);
    range.moveTo(*crate, 0.0f);
    EXPECT_EQ(range.counter->detections, 1);
}

// Without listeners the detection is still marked, so a later binding never fires late.
TEST(AutoCoverDetector, UnboundDetectorStillMarksTheDetection) {
    DetectorRange range;
    range.detector->onPlayerDetection = {};
    Ref<SceneObject> player = range.walker("Player", "Player");
    range.world.runFrames(2);
    range.moveTo(*player, 0.0f);
    EXPECT_TRUE(range.detector->collided);
    range.detector->onPlayerDetection.bind(*range.counter, "Detected");
    range.moveTo(*player, 10.0f);
    range.moveTo(*player, 0.0f);
    EXPECT_EQ(range.counter->detections, 0);
}

}  // namespace
