// Animation events and curve bindings reaching components through their method and field tables.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_content.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/animator.h"
#include "engine/anim/clip_player.h"
#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// Registers the clips before parsing, because parseController looks them up by name in the same
// library. EXPECT is used since gtest's ASSERT macros need a function returning void. A failed
// parse still returns null to the caller.
std::shared_ptr<const AnimControllerDef> controller(std::vector<std::pair<const char*, const char*>> clips,
                                                    const std::string& json) {
    std::string err;
    for (const auto& [name, text] : clips) EXPECT_TRUE(AnimContent::clips().addJson(name, text, err)) << err;
    auto def = parseController("Test", json, AnimContent::clips(), err);
    EXPECT_TRUE(def) << err;
    return def;
}

// Records each call with its argument, so one comparison checks which methods ran, in what order
// and with what value. The methods take no argument, an int or a float.
class Receiver : public Component {
    ENGINE_COMPONENT(Receiver, Component)
public:
    std::vector<std::string> calls;
    void OnSpawnCompleted() { calls.push_back("OnSpawnCompleted"); }
    void ReloadSFX(int which) { calls.push_back("ReloadSFX " + std::to_string(which)); }
    void ShowLogo() { calls.push_back("ShowLogo"); }
    // std::to_string prints a float with six decimals, so 0.5 is recorded as "0.500000".
    void DoFinish(float delay) { calls.push_back("DoFinish " + std::to_string(delay)); }
};
ENGINE_METHODS(Receiver, OnSpawnCompleted, ReloadSFX, ShowLogo, DoFinish)

class Bobbed : public Component {
    ENGINE_COMPONENT(Bobbed, Component)
public:
    // These starting values differ from what the curves below write, so a restored default can be
    // told from a curve value.
    Vector3 camPosAnim{7, 8, 9};
    float fov = 60.0f;
};
ENGINE_FIELDS(Bobbed, camPosAnim, fov)

TEST(AnimEventDispatch, CallsEveryReceiverWithItsArgument) {
    test::World world;
    auto anim = world.spawn<Animator>("Zombie");
    auto& a = anim->object().add<Receiver>();
    auto& b = anim->object().add<Receiver>();
    anim->setController(controller(
        {{"Spawn", R"({"length":1,"events":[{"time":0,"method":"OnSpawnCompleted"},{"time":0.5,"method":"ReloadSFX","int":2}]})"}},
        R"({"layers":[{"name":"B","states":[{"name":"S","clip":"Spawn"}]}]})"));
    // The first frame has zero length, yet the event at time 0 fires: entering a state leaves its
    // entry events due for the next advance.
    world.frame();
    EXPECT_EQ(a.calls, std::vector<std::string>{"OnSpawnCompleted"});
    // Thirty steps of 1/60 s add up to 0.5, exactly the time of the second event. The runtime's
    // time slack keeps rounding from delaying it by a frame.
    world.runFrames(30);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"OnSpawnCompleted", "ReloadSFX 2"}));
    EXPECT_EQ(b.calls, a.calls);
}

TEST(AnimEventDispatch, WithoutAReceiverLogsTheEventAndTheObject) {
    test::World world;
    auto anim = world.spawn<Animator>("Soldier");
    anim->setController(controller({{"Reload", R"({"length":0.5,"events":[{"time":0.25,"method":"UnloadSFX"}]})"}},
                                   R"({"layers":[{"name":"B","states":[{"name":"S","clip":"Reload"}]}]})"));
    LogCapture log;
    // Nineteen timed steps bring the 0.5 s clip to about 0.63 of its length, past the event but
    // short of the end, so one error is due.
    world.runFrames(20);
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    // One line must hold both names; finding them in two separate lines does not count.
    bool named = false;
    for (const LogLine& l : log.lines())
        named = named || (l.text.find("UnloadSFX") != std::string::npos && l.text.find("Soldier") != std::string::npos);
    EXPECT_TRUE(named);
}

TEST(AnimCurveBindings, DriveAVector3FieldAndRestoreItsDefault) {
    test::World world;
    auto anim = world.spawn<Animator>("Camera");
    auto& bob = anim->object().add<Bobbed>();
    anim->setController(controller(
        {{"Bob", R"({"length":1,"loop":true,"curves":{":Bobbed.camPosAnim.x":[[0,0],[1,1]],":Bobbed.camPosAnim.y":[[0,2]],
                     ":Bobbed.camPosAnim.z":[[0,-1],[1,1]]}})"},
         {"Still", R"({"length":1,"loop":true})"}},
        R"({"parameters":[{"name":"Stop","kind":"bool"}],"layers":[{"name":"B","states":[{"name":"Bob","clip":"Bob"},
            {"name":"Still","clip":"Still"}],"transitions":[{"from":"Bob","to":"Still","conditions":[{"parameter":"Stop"}]}]}]})"));
    world.frame();
    world.runFrames(15);   // nt 0.25
    // At a quarter of the clip, x runs from 0 to 1 and gives 0.25, y has a single key and stays 2,
    // and z runs from -1 to 1 and gives -0.5.
    EXPECT_NEAR(bob.camPosAnim.x, 0.25f, 1e-4f);
    EXPECT_NEAR(bob.camPosAnim.y, 2.0f, 1e-6f);
    EXPECT_NEAR(bob.camPosAnim.z, -0.5f, 1e-4f);
    bob.camPosAnim.x = 100.0f;   // a game write is overwritten by the next evaluation
    world.frame();
    EXPECT_NEAR(bob.camPosAnim.x, 16.0f / 60.0f, 1e-4f);
    // The transition has no duration, so it switches within this frame, and the curves are
    // evaluated afterwards with the new state.
    anim->set("Stop", true);
    world.frame();
    // Still lacks the curves: the values the field had when the controller was bound.
    EXPECT_FLOAT_EQ(bob.camPosAnim.x, 7.0f);
    EXPECT_FLOAT_EQ(bob.camPosAnim.y, 8.0f);
    EXPECT_FLOAT_EQ(bob.camPosAnim.z, 9.0f);
}

TEST(AnimCurveBindings, UnresolvablePathsAreEngineErrorsAtBind) {
    // In order: a missing child, a missing component, a missing field, an axis on a single float,
    // a vector without an axis, and the same for a Transform property.
    const char* const paths[] = {"Missing/Child:Bobbed.fov", ":Nothing.fov", ":Bobbed.nope", ":Bobbed.fov.x",
                                 ":Bobbed.camPosAnim", ":Transform.localPosition"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        test::World world;
        auto anim = world.spawn<Animator>("Camera");
        anim->object().add<Bobbed>();
        // Held in a named string because controller() takes plain character pointers, which must
        // stay valid during the call.
        const std::string clip = std::string(R"({"length":1,"curves":{")") + path + R"(":[[0,1]]}})";
        anim->setController(controller({{"C", clip.c_str()}}, R"({"layers":[{"name":"B","states":[{"name":"S","clip":"C"}]}]})"));
        // Taken after the controller is set and before the frame, so the difference covers just
        // what the frame adds, which is where binding happens.
        const int before = engineErrorCount();
        world.frame();
        EXPECT_EQ(engineErrorCount(), before + 1);
    }
}

TEST(AnimClipPlayerComponent, PlaysASequenceWithEventsAndTransformCurves) {
    test::World world;
    std::string err;
    ASSERT_TRUE(AnimContent::clips().addJson("Intro", R"({"length":2,"events":[{"time":0.25,"method":"ShowLogo"},
        {"time":1,"method":"DoFinish","float":0.5}],"curves":{"Logo:Transform.localScale.y":[[0,0],[0.5,2]],
        "Logo:Bobbed.fov":[[0,30],[1,90]]}})", err)) << err;
    Ref<SceneObject> root = world.spawnObject("Intro");
    Ref<SceneObject> logo = SceneObject::create("Logo", *root);
    auto& fov = logo->add<Bobbed>();
    auto& receiver = root->add<Receiver>();
    // The object is inactive while the player is added, so its clip names and default clip are set
    // before enabling starts playback.
    root->setActive(false);
    auto& player = root->add<ClipPlayer>();
    player.clipNames = {"Intro"};
    player.defaultClip = "Intro";
    root->setActive(true);   // play-on-enable
    EXPECT_TRUE(player.isPlaying("Intro"));
    world.runFrames(31);   // 0.5 s of the 2 s clip (the first frame lasts 0)
    EXPECT_EQ(receiver.calls, std::vector<std::string>{"ShowLogo"});
    // Half a second is 0.25 of the 2 s clip, and curve keys use that normalised time: halfway to
    // the key at 0.5 the scale is 1, and the field is 30 + 60 * 0.25 = 45.
    EXPECT_NEAR(logo->transform().localScale().y, 1.0f, 1e-3f);
    EXPECT_NEAR(fov.fov, 45.0f, 0.1f);
    // With these frames 2.5 s have passed, beyond the end of the clip, so the event at the very
    // end has fired and the field holds its last key, 90.
    world.runFrames(120);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"ShowLogo", "DoFinish 0.500000"}));
    EXPECT_FALSE(player.isPlaying());   // wrap mode once
    EXPECT_NEAR(fov.fov, 90.0f, 1e-3f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(AnimClipPlayerComponent, UnscaledPlayersIgnoreTheTimeScale) {
    // Both settings run the same steps, so the flag is the sole difference between the two
    // results.
    for (const bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled);
        test::World world;
        std::string err;
        ASSERT_TRUE(AnimContent::clips().addJson("Pulse", R"({"length":1,"curves":{":Transform.localPosition.x":[[0,0],[1,4]]}})", err));
        Ref<SceneObject> o = world.spawnObject("Pulse");
        auto& player = o->add<ClipPlayer>();
        player.clipNames = {"Pulse"};
        player.unscaled = unscaled;
        player.wrapMode = WrapMode::ClampForever;
        setTimeScale(0.0f);
        ASSERT_TRUE(player.play("Pulse"));
        world.runFrames(16);   // 0.25 s of real time after the zero-length first frame
        // With the time scale at 0 the scaled player stays on the first key, 0. The unscaled one
        // reaches 0.25 of the way to 4, which is 1.
        EXPECT_NEAR(o->transform().localPosition().x, unscaled ? 1.0f : 0.0f, 1e-3f);
        // A name the player does not have is reported through the return value.
        EXPECT_FALSE(player.play("Missing"));
    }
}

}  // namespace
}  // namespace engine
