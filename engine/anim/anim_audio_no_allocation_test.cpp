// Steady-state frames of many animators and voices allocate nothing.
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_content.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// Serves as both receiver and target of the clips below: Walk's curve writes offset.y, Aim's
// writes offset.x, and their events reach Step and Say by method name.
class StepCounter : public Component {
    ENGINE_COMPONENT(StepCounter, Component)
public:
    Vector3 offset;
    int steps = 0;
    void Step(int foot) { steps += foot; }
    // Only the length is added, 5 for "hello", so the receiver itself allocates nothing during the
    // measured frames.
    void Say(const std::string& line) { said += line.size(); }
    std::size_t said = 0;
};
ENGINE_METHODS(StepCounter, Step, Say)
ENGINE_FIELDS(StepCounter, offset)

// Restarts its source whenever it has finished.
class Replayer : public Component {
    ENGINE_COMPONENT(Replayer, Component)
protected:
    void onFrame() override {
        // The result is used without a null check, so a source has to be there already; the test
        // adds it before the Replayer.
        AudioSource* s = find<AudioSource>();
        if (!s->isPlaying()) s->play();
    }
};

// What the frame loop and the other areas' systems allocate on their own over 120 frames, so
// the test below measures what animation and audio add.
uint64_t baselineAllocations() {
    test::World world;
    world.runFrames(120);
    // Counting starts after 120 frames, which keeps first-use allocations out of the figure.
    test::AllocationScope scope;
    world.runFrames(120);
    return scope.count();
}

TEST(AnimAudioNoAllocation, TwoHundredAnimatorsAndSixtyFourVoices) {
    // Measured first, in a world that is destroyed on return, so the two worlds do not overlap.
    const uint64_t baseline = baselineAllocations();
    test::World world;
    std::string err;
    ClipLibrary& clips = AnimContent::clips();
    // Event and key times are fractions of the length: Step at 0.5 falls 0.2 s into this 0.4 s
    // clip at speed 1, just where offset.y peaks at 1.
    ASSERT_TRUE(clips.addJson("Walk", R"({"length":0.4,"loop":true,"events":[{"time":0.5,"method":"Step","int":1}],
        "curves":{"Blend":[[0,0],[1,1]],":StepCounter.offset.y":[[0,0],[0.5,1],[1,0]]},
        "rootMotion":{"velocity":[0,0,1],"scale":{"z":"SPD"}}})", err)) << err;
    ASSERT_TRUE(clips.addJson("Aim", R"({"length":0.3,"loop":true,"curves":{"Blend":[[0,1]],":StepCounter.offset.x":[[0,2]]},
        "events":[{"time":0.1,"method":"Step","int":2},{"time":0.6,"method":"Say","string":"hello"}]})", err)) << err;
    // In Base, Aim may leave at 0.5, before its Say event at 0.6. Upper has no transitions, so it
    // stays in Aim and loops past that mark.
    auto def = parseController("Crowd", R"({"parameters":[{"name":"SPD","default":1},{"name":"Blend"},{"name":"Go","kind":"trigger"}],
        "layers":[
          {"name":"Base","states":[{"name":"Walk","clip":"Walk"},{"name":"Aim","clip":"Aim"}],
           "transitions":[{"from":"Walk","to":"Aim","hasExitTime":true,"exitTime":0.9,"duration":0.1},
                          {"from":"Aim","to":"Walk","hasExitTime":true,"exitTime":0.5,"duration":0.05}]},
          {"name":"Upper","weight":0.5,"states":[{"name":"Aim","clip":"Aim"}]},
          {"name":"Face","weight":1,"states":[{"name":"Walk","clip":"Walk"}]}]})",
                               clips, err);
    ASSERT_TRUE(def) << err;
    std::vector<Ref<StepCounter>> counters;
    for (int i = 0; i < 200; ++i) {
        Ref<SceneObject> o = world.spawnObject("Npc");
        counters.push_back(Ref<StepCounter>(&o->add<StepCounter>()));
        Animator& a = o->add<Animator>();
        a.setController(def);
        a.setRootMotion(true);
        // Speeds run from 1.00 to 2.99, so the animators drift apart and their events and
        // transitions spread over different frames.
        a.speed = 1.0f + 0.01f * static_cast<float>(i);
    }
    Audio::addClip("Blip", {0.2f, 48000, 1});
    for (int i = 0; i < 64; ++i) {
        Ref<SceneObject> o = world.spawnObject("Voice");
        AudioSource& s = o->add<AudioSource>();
        s.clip = Audio::clip("Blip");
        // Twenty pitches from 0.5 to 1.45, so the voices finish, and are restarted, at different
        // times.
        s.setPitch(0.5f + 0.05f * static_cast<float>(i % 20));
        o->add<Replayer>();
    }
    world.runFrames(120);   // warm-up: buffers reach their working sizes
    const int stepsBefore = counters[0]->steps;
    test::AllocationScope scope;
    // The frame count has to match the one in baselineAllocations, because the two totals are
    // compared for equality.
    world.runFrames(120);
    EXPECT_EQ(scope.count(), baseline);
    EXPECT_GT(counters[0]->steps, stepsBefore);   // events kept firing
    EXPECT_NE(counters[0]->offset.y, 0.0f);
    EXPECT_GT(counters[0]->said, 0u);   // string arguments too
}

}  // namespace
}  // namespace engine
