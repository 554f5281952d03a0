#include "missions/coverplayer/MoveToLocation.h"

#include <gtest/gtest.h>

#include "content/scenes/greybox.h"
#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/testing/world.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CoverSystemControl.h"

namespace move_to_location_test {

// Counts the walk's start and end events.
class WalkEventCounter : public engine::Behaviour {
    ENGINE_COMPONENT(WalkEventCounter, engine::Behaviour)

public:
    void Started() { ++starts; }
    void Ended() { ++ends; }
    int starts = 0, ends = 0;
};

}  // namespace move_to_location_test

ENGINE_METHODS(move_to_location_test::WalkEventCounter, Started, Ended)

// A walkable floor, a walker with its agent (off until the walk switches it on), the state hub
// and a cover system, and the walk to a point 6 m ahead.
ENGINE_SCENE(ScriptedWalkTest) {
    greybox::solid("WalkFloor", {0.0f, -0.5f, 0.0f}, {30.0f, 1.0f, 30.0f}, 0, "WalkFloor", {0.5f, 0.5f, 0.5f, 1.0f});
    engine::Ref<engine::SceneObject> walker = engine::SceneObject::create("Walker");
    auto& agent = walker->add<engine::NavAgent>();
    agent.stoppingDistance = 0.2f;
    agent.setEnabled(false);
    auto& states = walker->add<AnimStates>();
    auto& cover = walker->add<CoverSystemControl>();
    cover.setEnabled(false);
    engine::Ref<engine::SceneObject> target = engine::SceneObject::create("WalkTarget");
    target->transform().setPosition({0.0f, 0.0f, 6.0f});
    engine::Ref<engine::SceneObject> walkObject = engine::SceneObject::create("ScriptedWalk");
    auto& walk = walkObject->add<MoveToLocation>();
    walk.navMeshAgent = agent;
    walk.animationStateSscript = states;
    walk.playerCoverSystem = cover;
    walk.targetTransform = target->transform();
    auto& counter = walkObject->add<move_to_location_test::WalkEventCounter>();
    walk.onMovementStartEvent.bind(counter, "Started");
    walk.onMovementEndEvent.bind(counter, "Ended");
}

namespace move_to_location_test {

struct WalkScene {
    explicit WalkScene(bool exitedFromCover) {
        engine::Scenes::load("ScriptedWalkTest");
        world.frame();
        walk = engine::findFirstOfType<MoveToLocation>();
        walk->playerCoverSystem->exitedFromCover = exitedFromCover;
        counter = walk->find<WalkEventCounter>();
    }
    engine::test::World world;
    engine::Ref<MoveToLocation> walk;
    engine::Ref<WalkEventCounter> counter;
};

// The walk switches the agent on and walks to the target, its speed growing by the frame time
// each frame; on arrival the speed is 0, the end event comes once, the agent is off and the
// walk's object gone.
TEST(MoveToLocation, WalksToTheTargetAndEndsThere) {
    WalkScene s(true);
    MoveToLocation& walk = *s.walk;
    engine::NavAgent& agent = *walk.navMeshAgent;
    s.world.frame();
    EXPECT_TRUE(walk.movingToLocatoin);
    EXPECT_NEAR(walk.animationStateSscript->Speed, engine::frameTime() * walk.moveSpeed, 1e-5f);
    s.world.runFrames(3);
    EXPECT_TRUE(agent.enabled());
    EXPECT_GT(s.counter->starts, 0);
    for (int i = 0; i < 600 && walk.object().activeSelf(); ++i) s.world.frame();
    EXPECT_FALSE(walk.object().activeSelf());
    EXPECT_FALSE(walk.movingToLocatoin);
    EXPECT_FALSE(agent.enabled());
    EXPECT_FLOAT_EQ(walk.animationStateSscript->Speed, 0.0f);
    EXPECT_EQ(s.counter->ends, 1);
    EXPECT_LT((agent.transform().position() - engine::Vector3{0.0f, 0.0f, 6.0f}).magnitude(), 0.5f);
}

// While the player is still leaving a scripted cover the walk does not start.
TEST(MoveToLocation, WaitsForTheCoverExit) {
    WalkScene s(false);
    MoveToLocation& walk = *s.walk;
    s.world.runFrames(30);
    EXPECT_FALSE(walk.movingToLocatoin);
    EXPECT_FALSE(walk.navMeshAgent->enabled());
    EXPECT_EQ(s.counter->starts, 0);
    EXPECT_FLOAT_EQ(walk.animationStateSscript->Speed, 0.0f);
    walk.playerCoverSystem->exitedFromCover = true;
    s.world.runFrames(3);
    EXPECT_TRUE(walk.movingToLocatoin);
    EXPECT_TRUE(walk.navMeshAgent->enabled());
}

// A new target from scene data replaces the old one.
TEST(MoveToLocation, UpdateNewTargetTakesTheTransform) {
    WalkScene s(false);
    engine::Ref<engine::SceneObject> other = s.world.spawnObject("Other");
    s.walk->UpdateNewTarget(other->transform());
    EXPECT_EQ(s.walk->targetTransform.get(), &other->transform());
}

}  // namespace move_to_location_test
