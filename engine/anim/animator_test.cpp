/*
 * Drives Animator components through their public calls in a small test world and checks the state
 * that comes back. Apart from the bone lookup test, each test parses a controller from inline
 * JSON, attaches it to a spawned object, steps frames and then compares times, parameters or
 * transforms. The expected numbers rest on the world's timing: the first frame lasts 0 and later
 * ones 1/60 s, so 60 more make one second. A helper builds a three-bone humanoid for the bone,
 * target matching and IK tests, and two small components receive the root motion and IK callbacks.
 */
#include "engine/anim/animator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_controller.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// Builds a controller from inline clip and controller documents.
std::shared_ptr<const AnimControllerDef> inlineController(std::vector<std::pair<const char*, const char*>> clips,
                                                    const std::string& json) {
    // The library is local, so the returned controller outlives it. Clips must be added before
    // parseController, which is handed the library together with the controller text.
    ClipLibrary lib;
    std::string err;
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function with a
    // result can't do. A bad document is reported with the parser's message and the test carries
    // on.
    for (const auto& [name, text] : clips) EXPECT_TRUE(lib.addJson(name, text, err)) << err;
    auto def = parseController("Test", json, lib, err);
    EXPECT_TRUE(def) << err;
    return def;
}

// Compares axis by axis, so a failure shows which axis is off and the tolerance holds for each
// component, not for the distance. Tests that sum sixty root motion steps pass a looser 1e-3.
void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// ---------------------------------------------------------------- clocks and speed

TEST(AnimAnimator, SpeedAndClockScaleTheAdvance) {
    // The clip is 2 s long, so the expected time after one second is speed / 2, times the time
    // scale when the clock is Scaled. Speed 1.6 gives 0.8; a time scale of 0.0001 gives 0.00005,
    // but leaves the Unscaled row at 0.5.
    struct Row {
        const char* name;
        float speed;
        AnimatorClock clock;
        float timeScale;
        float ntAfterOneSecond;
    };
    const Row rows[] = {
        {"speed 1", 1.0f, AnimatorClock::Scaled, 1.0f, 0.5f},
        {"speed 1.6", 1.6f, AnimatorClock::Scaled, 1.0f, 0.8f},
        {"scaled at time scale 0.0001 barely moves", 1.0f, AnimatorClock::Scaled, 0.0001f, 0.00005f},
        {"unscaled at time scale 0.0001 plays on", 1.0f, AnimatorClock::Unscaled, 0.0001f, 0.5f},
    };
    const auto def = inlineController({{"Slow", R"({"length":2,"loop":true})"}},
                                R"({"layers":[{"name":"Base","states":[{"name":"S","clip":"Slow"}]}]})");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::World world;
        auto anim = world.spawn<Animator>("Close-up");
        anim->setController(def);
        anim->speed = r.speed;
        anim->clock = r.clock;
        // Set for every row, at 1 as well, so no row depends on the scale the row before it used.
        setTimeScale(r.timeScale);
        world.frame();   // the first frame lasts 0
        EXPECT_TRUE(anim->bound());
        world.runFrames(60);
        EXPECT_NEAR(anim->currentState().normalizedTime, r.ntAfterOneSecond, 1e-4f);
    }
}

// Binding needs both a controller and an evaluation on an active object. The first check has
// neither a controller nor a frame, the second has a controller and three frames but an inactive
// object, and the last needs just one frame after activation.
TEST(AnimAnimator, NotBoundUntilItEvaluatesOnAnActiveObject) {
    test::World world;
    auto anim = world.spawn<Animator>("Npc");
    EXPECT_FALSE(anim->bound());
    anim->object().setActive(false);
    anim->setController(inlineController({{"C", R"({"length":1})"}}, R"({"layers":[{"name":"B","states":[{"name":"S","clip":"C"}]}]})"));
    world.runFrames(3);
    EXPECT_FALSE(anim->bound());
    anim->object().setActive(true);
    world.frame();
    EXPECT_TRUE(anim->bound());
}

// ---------------------------------------------------------------- parameters

TEST(AnimAnimator, MisusedParametersWarnOncePerName) {
    test::World world;
    auto anim = world.spawn<Animator>("Player");
    anim->setController(inlineController({{"Fire", R"({"length":1,"loop":true,"curves":{"FireFree":[[0,1]]}})"}},
                                   R"({"parameters":[{"name":"FireFree"},{"name":"Mode","kind":"int","default":2}],
                                       "layers":[{"name":"B","states":[{"name":"S","clip":"Fire"}]}]})"));
    // One frame has to run first, so that the clip's curve has written 1 to FireFree before the
    // test tries to overwrite it.
    world.frame();
    // Capture starts after the setup, so only warnings from the loop below are counted.
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        anim->set("FireFree", 0.0f);   // curve-driven
        anim->set("Missing", 1.0f);
        anim->set("Mode", true);       // kind mismatch
    }
    // Nine bad calls over three names leave three warnings, one for each name. The count is taken
    // before the reads below, so it says nothing about whether reading an unknown name warns.
    EXPECT_EQ(log.count(LogLevel::Warning), 3);
    // None of the refused calls changed a value: the curve's 1 and the default 2 are still there,
    // and an unknown float reads as 0.
    EXPECT_EQ(anim->getFloat("FireFree"), 1.0f);
    EXPECT_EQ(anim->getInt("Mode"), 2);
    EXPECT_EQ(anim->getFloat("Missing"), 0.0f);
    // Mode has already been warned about, yet a value of the right kind goes through, here by
    // hash. The once-only rule silences repeated warnings; it doesn't block the parameter.
    anim->set(Animator::param("Mode"), 5);
    EXPECT_EQ(anim->getInt("Mode"), 5);
}

// ---------------------------------------------------------------- root motion

struct MotionHook : Component {
    // Having this component on the object is enough to stop the Animator from moving the transform
    // itself. The callback reads deltaPosition() while it runs, which shows that the frame's delta
    // is ready before receivers are called.
    ENGINE_COMPONENT(MotionHook, Component)
public:
    int calls = 0;
    Vector3 lastDelta;
    void onRootMotion() override {
        ++calls;
        lastDelta = find<Animator>()->deltaPosition();
    }
};

TEST(AnimAnimator, RootMotionMovesTheTransformUnlessHookedOrOff) {
    const auto def = inlineController(
        {{"Walk", R"({"length":1,"loop":true,"rootMotion":{"velocity":[0,0,2],"yawRate":90,"scale":{"z":"SPD","yaw":"Turn"}}})"}},
        R"({"parameters":[{"name":"SPD","default":1},{"name":"Turn"}],"layers":[{"name":"B","states":[{"name":"W","clip":"Walk"}]}]})");
    // SPD scales the 2 m/s forward velocity and Turn scales the 90 degrees per second of yaw. Over
    // one second, SPD 0.5 gives 1 m, and SPD 0 with Turn 1 gives a quarter turn without travel.
    struct Row {
        const char* name;
        bool rootMotion;
        bool hook;
        float spd, turn;
        Vector3 endPosition;
        float endYaw;
    };
    const Row rows[] = {
        {"straight, 1 s at 2 m/s", true, false, 1.0f, 0.0f, {0, 0, 2}, 0.0f},
        {"half speed", true, false, 0.5f, 0.0f, {0, 0, 1}, 0.0f},
        {"turning on the spot", true, false, 0.0f, 1.0f, {0, 0, 0}, 90.0f},
        {"root motion off", false, false, 1.0f, 1.0f, {0, 0, 0}, 0.0f},
        {"a hook takes over", true, true, 1.0f, 0.0f, {0, 0, 0}, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::World world;
        auto anim = world.spawn<Animator>("Walker");
        // Stays null in the rows without a hook, which also skips the call count checks at the end
        // of the loop.
        MotionHook* hook = r.hook ? &anim->object().add<MotionHook>() : nullptr;
        anim->setController(def);
        anim->setRootMotion(r.rootMotion);
        // Both parameters are set before the first frame, so the whole second plays at the row's
        // values and none of it at the defaults.
        anim->set("SPD", r.spd);
        anim->set("Turn", r.turn);
        world.frame();
        world.runFrames(60);
        expectNear(anim->transform().position(), r.endPosition, 1e-3f);
        EXPECT_NEAR(anim->transform().euler().y, r.endYaw, 1e-2f);
        // The deltas are computed either way.
        EXPECT_NEAR(anim->deltaPosition().magnitude(), r.spd * 2.0f / 60.0f, 1e-4f);
        if (hook) {
            // 60 timed frames plus the first one: a frame of length 0 still calls the hook.
            EXPECT_EQ(hook->calls, 61);
            EXPECT_NEAR(hook->lastDelta.z, 2.0f / 60.0f, 1e-5f);
        }
    }
}

TEST(AnimAnimator, WalkingAroundTurnsTheVelocityIntoTheWorld) {
    test::World world;
    auto anim = world.spawn<Animator>("Walker");
    anim->setController(inlineController({{"Walk", R"({"length":1,"loop":true,"rootMotion":{"velocity":[0,0,1]}})"}},
                                   R"({"layers":[{"name":"B","states":[{"name":"W","clip":"Walk"}]}]})"));
    anim->setRootMotion(true);
    // A yaw of 90 degrees turns the clip's local +z into world +x. If the delta were added without
    // the object's rotation, the walker would end at (0, 0, 1) and not at (1, 0, 0).
    anim->transform().setEuler({0, 90, 0});   // facing +x
    world.frame();
    world.runFrames(60);
    expectNear(anim->transform().position(), {1, 0, 0}, 1e-3f);
}

// ---------------------------------------------------------------- target matching, IK, bones

// A small humanoid: Hips at 1 m, a left hand 0.5 m left of and 0.4 m above the hips, a head.
Ref<Animator> humanoid(test::World& world) {
    // The offsets add up through the parents: the hand starts at (-0.5, 1.4, 0) and the head at
    // (0, 1.7, 0) in the world. The IK and target matching tests take their numbers from these
    // positions.
    auto anim = world.spawn<Animator>("Hero");
    SceneObject& root = anim->object();
    Ref<SceneObject> hips = SceneObject::create("Hips", root);
    hips->transform().setLocalPosition({0, 1, 0});
    Ref<SceneObject> hand = SceneObject::create("LeftHand", *hips);
    hand->transform().setLocalPosition({-0.5f, 0.4f, 0});
    Ref<SceneObject> head = SceneObject::create("Head", *hips);
    head->transform().setLocalPosition({0, 0.7f, 0});
    // Paths start below the Animator's own object and are indexed by the HumanBone value. Only
    // three bones get a path, which leaves the others to test the unmapped case.
    BoneMap map;
    map.paths[static_cast<std::size_t>(HumanBone::Hips)] = "Hips";
    map.paths[static_cast<std::size_t>(HumanBone::LeftHand)] = "Hips/LeftHand";
    map.paths[static_cast<std::size_t>(HumanBone::Head)] = "Hips/Head";
    anim->setBoneMap(map);
    return anim;
}

// Covers the two ways to get null: a humanoid whose map has no path for the bone, and an object
// that never received a bone map.
TEST(AnimAnimator, BonesComeFromTheBoneMap) {
    test::World world;
    auto hero = humanoid(world);
    ASSERT_TRUE(hero->bone(HumanBone::LeftHand));
    EXPECT_EQ(hero->bone(HumanBone::LeftHand)->object().name(), "LeftHand");
    EXPECT_EQ(hero->bone(HumanBone::UpperChest), nullptr);   // unmapped
    auto prop = world.spawn<Animator>("Crate");
    EXPECT_FALSE(prop->isHuman());
    EXPECT_EQ(prop->bone(HumanBone::Head), nullptr);
}

TEST(AnimAnimator, TargetMatchingLandsTheHandAtTheEndOfTheWindow) {
    const auto def = inlineController({{"Vault", R"({"length":1,"loop":false})"}},
                                R"({"layers":[{"name":"B","states":[{"name":"V","clip":"Vault"}]}]})");
    // The second set of weights leaves out y, so the hand must reach the ledge in x and z while it
    // keeps its starting height.
    for (const Vector3 weights : {Vector3{1, 1, 1}, Vector3{1, 0, 1}}) {
        SCOPED_TRACE(weights.y);
        test::World world;
        auto hero = humanoid(world);
        hero->setController(def);
        // The match window is measured on layer 0's current state, so the controller gets one
        // frame to enter that state before alignPart is called. This frame lasts 0 and uses up
        // none of the window.
        world.frame();
        const Vector3 ledge{1.0f, 2.0f, 3.0f};
        // On a 1 s clip the window from 0.05 to 0.2 covers frames 3 to 12. The hand has to travel
        // (1.5, 0.6, 3), about 3.41 m, when all axes count.
        hero->alignPart(ledge, Quaternion::identity(), HumanBone::LeftHand, weights, 0.0f, 0.05f, 0.2f);
        EXPECT_TRUE(hero->isAligning());
        const Vector3 start = hero->bone(HumanBone::LeftHand)->position();
        // Negative means not sampled yet. The first frame at or past 0.1 fills it in, and if none
        // did, the check against 0.5 below would fail.
        float midwayDistance = -1.0f;
        // The loop stops 1e-3 short of the window's end, because twelve additions of 1/60 may land
        // just under 0.2. The extra frame after the loop then carries the time past the end, where
        // aligning must be over.
        while (hero->currentState().normalizedTime < 0.2f - 1e-3f) {
            world.frame();
            const float nt = hero->currentState().normalizedTime;
            const Vector3 hand = hero->bone(HumanBone::LeftHand)->position();
            if (nt < 0.05f) expectNear(hand, start);   // nothing moves before the window
            if (nt >= 0.1f && midwayDistance < 0.0f) midwayDistance = (hand - ledge).magnitude();
        }
        world.frame();
        const Vector3 hand = hero->bone(HumanBone::LeftHand)->position();
        EXPECT_GT(midwayDistance, 0.5f);   // it walks there over the window, not at once
        EXPECT_FALSE(hero->isAligning());
        EXPECT_NEAR(hand.x, ledge.x, 1e-4f);
        EXPECT_NEAR(hand.z, ledge.z, 1e-4f);
        // With the y weight at 0 the height is compared with the start, 1.4, and otherwise with
        // the ledge, 2.0.
        EXPECT_NEAR(hand.y, weights.y > 0 ? ledge.y : start.y, 1e-4f);
    }
}

// Sets the same goals on every pass and records the layer it was called for, so the test can count
// the passes and see which layers asked for one.
struct IkDriver : Component {
    ENGINE_COMPONENT(IkDriver, Component)
public:
    float weight = 0.0f;
    float lookClamp = 0.0f;
    std::vector<int> layers;
    void onIkPass(int layer) override {
        layers.push_back(layer);
        Animator* a = find<Animator>();
        // This target is 1 m above and 1 m in front of the resting hand, so a weight w should put
        // the hand at (-0.5, 1.4 + w, w).
        a->setIkPosition(IkGoal::LeftHand, {-0.5f, 2.4f, 1.0f});
        a->setIkPositionWeight(IkGoal::LeftHand, weight);
        // The target is at the head's own height, so the turn is purely horizontal and its angle
        // can be compared directly.
        a->setLookAtPosition({10, 1.7f, 0});   // 90° to the right of the head
        a->setLookAtWeight(1.0f, 0.0f, 1.0f, 0.0f, lookClamp);
    }
};

TEST(AnimAnimator, IkGoalsMoveBonesAfterThePass) {
    // Only the second layer asks for an IK pass, so the driver should hear about layer 1 and never
    // about layer 0.
    const auto def = inlineController({{"Idle", R"({"length":1,"loop":true})"}},
                                R"({"layers":[{"name":"Base","states":[{"name":"I","clip":"Idle"}]},
                                              {"name":"Hands","ikPass":true,"states":[{"name":"I","clip":"Idle"}]}]})");
    // handZ equals the weight because the target is 1 m ahead. The head turns fit a limit of 180 *
    // (1 - clamp) degrees: clamps 0 and 0.5 allow the full 90, while 0.75 stops at 45.
    struct Row {
        float weight;
        float handZ;
        float lookClamp;
        float headTurn;
    };
    for (const Row& r : {Row{0.0f, 0.0f, 0.0f, 90.0f}, Row{0.5f, 0.5f, 0.5f, 90.0f}, Row{1.0f, 1.0f, 0.75f, 45.0f}}) {
        SCOPED_TRACE(r.weight);
        test::World world;
        auto hero = humanoid(world);
        auto& driver = hero->object().add<IkDriver>();
        driver.weight = r.weight;
        driver.lookClamp = r.lookClamp;
        hero->setController(def);
        // Three frames are needed to show creep: at weight 0.5, blending from the previous result
        // each time would bring the hand 0.875 of the way, not the 0.5 that is expected.
        world.runFrames(3);   // goals applied from the authored pose every frame: no creep
        EXPECT_EQ(driver.layers, (std::vector<int>{1, 1, 1}));
        // Read after the frames and outside the callback, so this also checks that goals persist.
        EXPECT_EQ(hero->ikPositionWeight(IkGoal::LeftHand), r.weight);
        expectNear(hero->ikPosition(IkGoal::LeftHand), {-0.5f, 2.4f, 1.0f});
        expectNear(hero->bone(HumanBone::LeftHand)->position(), {-0.5f, 1.4f + r.weight, r.handZ});
        EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), hero->bone(HumanBone::Head)->rotation()), r.headTurn, 0.05f);
    }
}

// ---------------------------------------------------------------- reset on disable

TEST(AnimAnimator, DisablingResetsUnlessKeepingState) {
    const auto def = inlineController({{"Idle", R"({"length":1,"loop":true})"}, {"Die", R"({"length":1})"}},
                                R"({"parameters":[{"name":"Dead","kind":"bool"},{"name":"Hp","kind":"int","default":3}],
                                    "layers":[{"name":"B","states":[{"name":"Idle","clip":"Idle"},{"name":"Die","clip":"Die"}],
                                    "transitions":[{"from":"Idle","to":"Die","conditions":[{"parameter":"Dead"}]}]},
                                    {"name":"Upper","weight":0.3,"states":[{"name":"Idle","clip":"Idle"}]}]})");
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        test::World world;
        auto npc = world.spawn<Animator>("Npc");
        npc->setController(def);
        npc->keepStateWhenOff = keep;
        world.frame();
        npc->set("Dead", true);
        npc->set("Hp", 0);
        npc->setLayerWeight(1, 1.0f);
        world.runFrames(10);
        // Guards the test itself: if the transition to Die hadn't happened, finding Idle later
        // would prove nothing about the reset.
        ASSERT_TRUE(npc->currentState().isName("Die"));
        npc->object().setActive(false);   // back to the pool
        world.runFrames(2);
        // No frame runs between this and the checks, so the reset must already be visible when
        // setActive returns.
        npc->object().setActive(true);
        EXPECT_EQ(npc->currentState().isName("Idle"), !keep);
        EXPECT_EQ(npc->getBool("Dead"), keep);
        EXPECT_EQ(npc->getInt("Hp"), keep ? 0 : 3);
        EXPECT_FLOAT_EQ(npc->layerWeight(1), keep ? 1.0f : 0.3f);
    }
}

TEST(AnimAnimator, ClonesPlayTheSameControllerFromTheStart) {
    test::World world;
    auto anim = world.spawn<Animator>("Zombie");
    anim->setController(inlineController({{"Walk", R"({"length":1,"loop":true,"rootMotion":{"velocity":[0,0,1]}})"}},
                                   R"({"parameters":[{"name":"SPD","default":0.5}],
                                       "layers":[{"name":"B","states":[{"name":"W","clip":"Walk"}]}]})"));
    anim->setRootMotion(true);
    anim->speed = 2.0f;
    // 31 frames are 0.5 s, which at speed 2 plays the 1 s clip through once. The source is
    // therefore well away from 0 when it is cloned, and a copied play time would show.
    world.runFrames(31);
    Ref<SceneObject> copy = create(anim->object());
    Animator* cloned = copy->find<Animator>();
    ASSERT_TRUE(cloned);
    // Compares pointers: the clone shares the parsed controller, while its play time is its own.
    EXPECT_EQ(cloned->controller(), anim->controller());
    EXPECT_EQ(cloned->currentState().normalizedTime, 0.0f);
    EXPECT_TRUE(cloned->rootMotion());
    world.runFrames(30);
    // The world is already running, so all 30 frames count for the clone. The clip loops, yet the
    // time reads 1 and not 0: normalizedTime keeps counting past the end of a loop.
    EXPECT_NEAR(cloned->currentState().normalizedTime, 1.0f, 1e-3f);   // speed 2 for 0.5 s
    EXPECT_FLOAT_EQ(cloned->getFloat("SPD"), 0.5f);
}

TEST(AnimAnimator, ControllerSwappedAtRunTimeStartsFresh) {
    test::World world;
    auto anim = world.spawn<Animator>("Player");
    anim->setController(inlineController({{"A", R"({"length":1,"loop":true})"}},
                                   R"({"layers":[{"name":"B","states":[{"name":"A","clip":"A"}]}]})"));
    world.runFrames(30);
    anim->setController(inlineController({{"B", R"({"length":4,"loop":true})"}, {"Roar", R"({"length":2.5})"}},
                                   R"({"layers":[{"name":"B","states":[{"name":"B","clip":"B"},{"name":"R","clip":"Roar"}]}]})"));
    // Checked before the next frame: the swap itself clears bound() and the play time, and the
    // clip list already describes the new controller. Clip A is gone, so its length reads as 0.
    EXPECT_FALSE(anim->bound());
    EXPECT_EQ(anim->currentState().normalizedTime, 0.0f);
    EXPECT_FLOAT_EQ(anim->clipLength("Roar"), 2.5f);
    EXPECT_EQ(anim->clipLength("A"), 0.0f);
    ASSERT_EQ(anim->clips().size(), 2u);
    world.frame();
    EXPECT_TRUE(anim->bound());
}

}  // namespace
}  // namespace engine
