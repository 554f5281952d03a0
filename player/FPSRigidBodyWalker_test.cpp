/*
 * Drives the first-person walker through whole levels built in memory and checks speeds, heights,
 * flags, sounds and damage against worked numbers. A rig builds floor, camera, weapons, player and
 * lean body in dependency order, then tests press keys or move the stick, run frames, and read the
 * walker, its rigid body and its capsule. Animation entries are counted in the rig's own frame
 * function and sounds by the clips left on pooled objects. Level and tuning hooks are plain
 * function pointers, so values reach them through statics or template arguments. Keys stay down
 * until released, so tests let go of them before they end.
 */
#include "player/FPSRigidBodyWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/terrain.h"
#include "engine/data/terrain_data.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "player/Footsteps.h"
#include "player/InputControlFPS.h"
#include "player/EdgeClimbTrigger.h"
#include "player/Ladder.h"
#include "player/LeanColliderDamage.h"
#include "player/MovingPlatform.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"
#include "player/ZirObjectPool.h"

// Stands in for the first-person camera: the view eases to the walker's posture height with the
// walker's easing speed, as the camera control does.
class ViewHeightFollower : public engine::Behaviour {
    ENGINE_COMPONENT(ViewHeightFollower, engine::Behaviour)

public:
    // Both links are set by the rig after the component is added; until then the late frame
    // returns without touching the view.
    engine::Ref<FPSRigidBodyWalker> walker;
    engine::Ref<engine::Transform> look;
    // The view starts at the standing height, 0.89, so a fresh rig has nothing to ease. `velocity`
    // is the damping state that smoothDamp reads and writes, so it has to live from one frame to
    // the next.
    float dampOrg = 0.89f, velocity = 0.0f;

protected:
    // Runs in the late frame, after the walker's frame work has chosen `midPos`, so a posture
    // change begins to move the view in the same frame.
    void onLateFrame() override {
        if (!walker || !look) return;
        dampOrg = engine::mathf::smoothDamp(dampOrg, walker->midPos, velocity, walker->camDampSpeed,
                                            engine::frameTime());
        // Writes a world position straight above the body. It therefore gives the same view height
        // whether the look object is a root or has been parented to a moving platform.
        look->setPosition(walker->transform().position() + engine::Vector3::up() * dampOrg);
    }
};

// Carries its object along +x at `speed` m/s, one physics step at a time.
class TestShuttle : public engine::Behaviour {
    ENGINE_COMPONENT(TestShuttle, engine::Behaviour)

public:
    float speed = 1.0f;

protected:
    // Moves in the physics step, at the same rate as the walker's own movement. The distance is
    // speed times step time, so 1 m/s gives 3 m in 3 s whatever the frame rate is.
    void onPhysicsStep() override {
        transform().setPosition(transform().position() + engine::Vector3{speed * engine::frameTime(), 0, 0});
    }
};

// A one-shot audio object that keeps its clip after playing, so a test can count the plays.
ENGINE_TEMPLATE(WalkerTestAudio) {
    root.setActive(false);
    // Activating a pooled copy must not start a sound by itself. What counts is the clip the pool
    // leaves on the source, which `plays` reads later.
    root.add<engine::AudioSource>().playOnEnable = false;
}

namespace {

using engine::Input;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Builds a box collider without a rigid body, so it stands still as level geometry; callers that
// want a loose or kinematic body add one. The position is the middle of the box: a centre at y =
// -0.5 with height 1 puts the top surface at 0.
Ref<SceneObject> box(const char* name, Vector3 centre, Vector3 size, int layer = 0) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->setLayer(layer);
    o->transform().setPosition(centre);
    o->add<engine::BoxCollider>().setSize(size);
    return o;
}

// Leaves out the vertical part, so falling or climbing doesn't count. It also serves for
// displacements: metres covered in exactly one second are the speed in m/s.
float horizontalSpeed(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The movement rig on a 120 x 120 m floor (room for a whole sprint): the player (body, capsule, walker, input, player core)
// standing at the origin, the look object with the main camera (camera control and animator),
// an inventory with a rifle in the hands, the aim assist preferring first person, and the
// one-shot sound pool.
struct WalkerRig {
    // Declared first, so it is built before the references below and destroyed after them.
    engine::test::World world;
    Ref<SceneObject> floor, playerObj, look, cam;
    Ref<engine::RigidBody> body;
    Ref<engine::CapsuleCollider> capsule;
    Ref<FPSRigidBodyWalker> walker;
    Ref<InputControlFPS> input;
    Ref<FPSPlayer> player;
    Ref<SmoothMouseLook> mouseLook;
    Ref<PlayerCameraControl> camControl;
    Ref<engine::Animator> camAnimator, pivotAnimator;
    // Animation states entered so far, by name, on the camera and the weapon pivot.
    std::map<std::string, int> entered;
    // The counted state seen in the last frame for each animator, or empty when it was in none of
    // the four. `frame` compares against these to count entries and not frames.
    std::string camState, pivotState;
    Ref<AutoAssistController> assist;
    Ref<PlayerWeapons> weapons;
    Ref<WeaponBehavior> rifle;
    Ref<ZirObjectPool> pool;
    Ref<Footsteps> footsteps;
    Ref<SceneObject> leanObj;
    Ref<engine::CapsuleCollider> leanCol;
    Ref<LeanColliderDamage> leanDamage;

    // The two hooks are plain function pointers, so the lambdas given to them can't capture. A
    // test that needs a value inside one passes it through a static variable or a template
    // argument.
    struct Options {
        // A capsule 2 m tall has its middle 1 m above its bottom, so y = 1 stands it exactly on
        // the floor's top at y = 0.
        Vector3 start{0, 1, 0};
        void (*tune)(FPSRigidBodyWalker&) = nullptr;  // scene data set before the walker starts
        void (*build)() = nullptr;                    // more level, built with the floor
        bool settle = true;                           // run past the first half second
    };
    WalkerRig() : WalkerRig(Options{}) {}
    // The order of building matters: level first, then sound pool, camera, weapons and player,
    // with the weapons switched on once their links exist. No frame runs until the whole rig is
    // linked, except through `settle` at the very end.
    explicit WalkerRig(const Options& o) {
        Input::loadMap();
        // Comes after the map is loaded because it puts its own map in place; the other way round
        // the loaded one would replace these keys.
        bindKeys();
        floor = box("Floor", {0, -0.5f, 0}, {120, 1, 120});
        // The extra level is in place before the first physics step, so a player who starts on a
        // ramp, a platform or a ladder meets it at once.
        if (o.build) o.build();
        Ref<SceneObject> poolObj = world.spawnObject("ObjectPool");
        pool = poolObj->add<ZirObjectPool>();
        // One registry entry at index 0, the same index `plays` reads. The count there comes from
        // these 40 objects, so it can't go past 40.
        pool->objRegistry.resize(1);
        pool->objRegistry[0].prefab = engine::Templates::get("WalkerTestAudio");
        pool->objRegistry[0].poolSize = 40;

        look = world.spawnObject("CameraParent");
        // 0.89 above the player's middle is the standing view height, the same value the view
        // follower starts from.
        look->transform().setPosition(o.start + Vector3{0, 0.89f, 0});
        mouseLook = look->add<SmoothMouseLook>();
        cam = SceneObject::create("Main Camera", *look);
        // The walker's static lookups go through the scene's main camera, so ladders, edge climbs
        // and the lean body depend on this object to find the player.
        cam->setTag("MainCamera");
        cam->add<engine::Camera>();
        camAnimator = cam->add<engine::Animator>();
        camAnimator->setController("PlayerCamera");
        camControl = cam->add<PlayerCameraControl>();
        camControl->mainCameraTransform = cam->transform();

        Ref<SceneObject> pivotObj = SceneObject::create("WeaponPivot", *cam);
        pivotAnimator = pivotObj->add<engine::Animator>();
        pivotAnimator->setController("WeaponPivot");
        pivotObj->add<WeaponPivot>();
        Ref<SceneObject> holder = SceneObject::create("Weapons", *pivotObj);
        // The inventory is built inactive, so the weapons don't come alive while the weapon list
        // and the player's links are still empty. It is switched on after both are filled.
        holder->setActive(false);
        weapons = holder->add<PlayerWeapons>();
        for (const char* name : {"Hands", "Rifle"}) {
            Ref<SceneObject> w = SceneObject::create(name, *holder);
            auto& b = w->add<WeaponBehavior>();
            b.haveWeapon = true;
            // The comparison goes through string_view so that it compares the text; two `const
            // char*` values would compare addresses.
            b.unarmed = std::string_view(name) == "Hands";
            b.bulletsLeft = b.bulletsPerClip;  // a full magazine: no reload of its own
            w->setActive(false);
            // The order fixes the indices used below: 0 is the hands and 1 the rifle.
            weapons->weaponOrder.push_back(w);
        }
        rifle = weapons->weaponOrder[1]->find<WeaponBehavior>();
        // Index 1 in the weapon order, so the rifle is the one in the hands when the inventory
        // comes on.
        weapons->backupWeapon = 1;
        camControl->weaponObj = holder;

        playerObj = world.spawnObject("Player");
        playerObj->setLayer(11);
        playerObj->setTag("Player");
        playerObj->transform().setPosition(o.start);
        body = playerObj->add<engine::RigidBody>();
        // Drag would take a share of the velocity in each step and shift the steady speeds and
        // jump heights that the tests compare with worked numbers.
        body->setDrag(0.0f);
        capsule = playerObj->add<engine::CapsuleCollider>();
        // The geometry checks rest on this size: 0.4 × 0.9 gives the check radius of 0.36, and the
        // 0.4 itself is the distance kept between the body's middle and a wall.
        capsule->setRadius(0.4f);
        capsule->setHeight(2.0f);
        walker = playerObj->add<FPSRigidBodyWalker>();
        // Layer 11 carries the player and the lean body, and layer 2 the trigger volumes made by
        // `trigger`. Leaving them out keeps the walker from taking its own body or a ladder volume
        // for an obstacle.
        walker->clipMask = ~(engine::LayerMask::of(2) | engine::LayerMask::of(11) | engine::LayerMask::of(13));
        // Applied after the walker exists but before any frame has run, so the walker's start work
        // sees these values as if they were scene data.
        if (o.tune) o.tune(*walker);
        input = playerObj->add<InputControlFPS>();
        player = playerObj->add<FPSPlayer>();
        player->mainCamObj = cam;
        player->PlayerWeaponsComponent = weapons;
        player->jumpfx = engine::AudioClip::find("PlayerJump");
        player->catchBreath = engine::AudioClip::find("PlayerCatchBreath");
        player->gasp = engine::AudioClip::find("PlayerGasp");
        // The link by which the player is found from the main camera. Without it the ladders, edge
        // climbs and lean body would log their error and have no player.
        camControl->playerObj = playerObj;
        holder->setActive(true);
        footsteps = playerObj->add<Footsteps>();
        footsteps->dirtLand = engine::AudioClip::find("PlayerLandDirt");

        // The lean body hangs from the look object and not from the player, so it follows the
        // view's height and turn.
        leanObj = SceneObject::create("LeanBody", *look);
        leanObj->setLayer(11);
        leanObj->transform().setLocalPosition({0, -0.6f, 0});
        // Kinematic, so gravity and contacts don't move it; its place comes from its transform.
        leanObj->add<engine::RigidBody>().setKinematic(true);
        leanCol = leanObj->add<engine::CapsuleCollider>();
        // 1.5 m is the height expected for a standing lean; the crouched lean halves it to 0.75.
        leanCol->setHeight(1.5f);
        leanDamage = leanObj->add<LeanColliderDamage>();
        walker->leanObj = leanObj;

        auto& follower = cam->add<ViewHeightFollower>();
        follower.walker = walker;
        follower.look = look->transform();
        assist = world.spawn<AutoAssistController>("AimAssist");
        assist->IsFpsMode = true;
        // At 0.6 s the body has come to rest and the opening half second, in which leaning is
        // refused, is over.
        if (o.settle) world.runUntil(0.6);
    }

    // Keys stand in for the on-screen buttons: they give real press and release edges.
    static constexpr std::pair<const char*, engine::Key> keys[] = {
        {"Forward", engine::Key::W}, {"Back", engine::Key::S}, {"Left", engine::Key::A},
        {"Right", engine::Key::D}, {"Jump", engine::Key::Space}, {"Crouch", engine::Key::C},
        {"Prone", engine::Key::Z}, {"Sprint", engine::Key::LeftShift}, {"Fire", engine::Key::F},
        {"Zoom", engine::Key::X}, {"Lean Left", engine::Key::Q}, {"Lean Right", engine::Key::E},
        {"Reload", engine::Key::R}};
    // Replaces the whole button map with one key for each name in `keys`. A button missing from
    // that list can't be pressed by a test.
    static void bindKeys() {
        engine::InputMap map;
        for (const auto& [name, key] : keys) map.buttons.push_back({name, {key}, {}, {}});
        Input::state().setMap(map);
    }
    // Presses or releases the key behind a button name. The key stays down over any number of
    // frames until it is called again with false, which is why tests release what they held.
    static void hold(const char* button, bool held = true) {
        for (const auto& [name, key] : keys)
            if (std::string_view(name) == button) {
                if (held)
                    Input::source().keyDown(key);
                else
                    Input::source().keyUp(key);
                return;
            }
        // A misspelt name fails the test. If it were passed over in silence, tests that expect
        // nothing to happen would succeed without any press.
        ADD_FAILURE() << "no key for " << button;
    }
    // Sets analogue movement, which keys can't give. The value holds until it is set again, so
    // users put it back to 0, 0.
    static void stick(float x, float y) {
        Input::state().setVirtualAxis("Joystick Move X", x, true);
        Input::state().setVirtualAxis("Joystick Move Y", y, true);
    }
    // Advances through the rig's own `frame`, so animation entries are counted on the way. Running
    // the world directly with `runUntil` or `world.frame` skips that count; the tests use those
    // where no counted animation matters.
    void runFor(double seconds) {
        // The small margin in the loop below absorbs rounding in the summed times, which could
        // otherwise add one frame too many.
        const double until = engine::realTime() + seconds;
        while (engine::realTime() + 1e-9 < until) frame();
    }
    // Runs one frame of the world, then looks at both animators and counts a state when it differs
    // from the one seen a frame earlier. A state that lasts ten frames counts once, and a change
    // straight from CamJump to CamLand counts both.
    void frame() {
        world.frame();
        for (auto [animator, last] : {std::pair{camAnimator.get(), &camState}, std::pair{pivotAnimator.get(), &pivotState}}) {
            std::string now;
            for (const char* name : {"CamJump", "CamLand", "WeaponJump", "WeaponLand"})
                if (animator->currentState().isName(name)) now = name;
            // An empty name means none of the four states is playing. It isn't counted, but it is
            // still stored as the last state, so a second jump after an idle spell counts again.
            if (!now.empty() && now != *last) ++entered[now];
            *last = now;
        }
    }
    // Looks the name up without inserting it, as the method is const; a state that was not entered
    // gives 0.
    int times(const char* state) const {
        auto it = entered.find(state);
        return it == entered.end() ? 0 : it->second;
    }
    // One short press: held for three frames (so that a physics step sees it too), then let go
    // for three.
    void tap(const char* button) {
        // The held frames and the released frames both matter: a jump needs the button let go
        // before it can fire again, and a double tap needs two separate press edges.
        hold(button);
        for (int i = 0; i < 3; ++i) frame();
        hold(button, false);
        for (int i = 0; i < 3; ++i) frame();
    }
    Vector3 position() const { return playerObj->transform().position(); }
    // One-shot sounds played so far with this clip (each play takes the next pooled object).
    int plays(const char* clip) const {
        // Counts objects by the clip they carry, playing or finished, so a short sound isn't
        // missed. Empty pool slots and sources without a clip are passed over.
        int n = 0;
        for (const auto& o : pool->objRegistry[0].pooledObjs)
            if (o)
                if (auto* s = o->find<engine::AudioSource>(); s && s->clip && s->clip.name() == clip) ++n;
        return n;
    }
};

// ------------------------------------------------------------------ set-up

TEST(FPSRigidBodyWalker, StartDerivesItsGeometryFromTheCapsule) {
    WalkerRig rig;
    const FPSRigidBodyWalker& w = *rig.walker;
    EXPECT_FLOAT_EQ(rig.capsule->height(), 2.0f);
    // 2.0 - 2.24 = -0.24: the capsule is shorter than the height the constants were made for.
    EXPECT_NEAR(w.playerHeightMod, -0.24f, 1e-5f);
    EXPECT_NEAR(w.capsuleCheckRadius, 0.36f, 1e-5f);
    EXPECT_NEAR(w.capsuleCastHeight, 0.9f, 1e-5f);
    EXPECT_NEAR(w.rayCastHeight, 2.6f, 1e-5f);
    // The jump height is divided by 1 - (-0.24 / 2.0) = 1.12, so 4.0 becomes about 3.57.
    EXPECT_NEAR(w.jumpSpeed, 4.0f / 1.12f, 1e-4f);
    EXPECT_FLOAT_EQ(w.staminaForSprintAmt, 5.0f);
    // Masks out the other constraint bits, so the check asks for the three rotation locks together
    // and tolerates further constraints. Without them contacts could tip the capsule over.
    EXPECT_EQ(rig.body->constraints() & engine::phys::FreezeRotation, engine::phys::FreezeRotation);
    EXPECT_TRUE(rig.body->useGravity());
    EXPECT_TRUE(w.grounded);
    EXPECT_NEAR(rig.position().y, 1.0f, 0.02f);  // resting on the floor
}

TEST(FPSRigidBodyWalker, SprintTapLengthComesFromTheMode) {
    struct Case { int mode; float delay; };
    // Mode 0 has no tap length, so a release ends the sprint at once. With 999 s in mode 1 a
    // release practically never comes late enough to end it. Mode 2 separates taps from holds at
    // 0.4 s.
    for (const Case& c : {Case{0, 0.0f}, Case{1, 999.0f}, Case{2, 0.4f}}) {
        SCOPED_TRACE(c.mode);
        // The hook can't capture the loop variable, but a static local can be used in a lambda
        // without capturing.
        static int mode;
        mode = c.mode;
        // 7.0 is none of the three expected values, so a pass proves that the start work
        // overwrites the scene's number.
        WalkerRig rig({.tune = [](FPSRigidBodyWalker& w) { w.sprintMode = mode; w.sprintDelay = 7.0f; }});
        EXPECT_FLOAT_EQ(rig.walker->sprintDelay, c.delay);
    }
}

// Scene data that cannot work: one error line naming the object and the field, and a walker that
// still moves sanely.
TEST(FPSRigidBodyWalker, BadTuningIsReplacedWithOneErrorLine) {
    // Each case spoils one field, names the text the error has to contain, and checks the value
    // put in its place together with its effect on the body.
    struct Case {
        const char* name;
        void (*tune)(FPSRigidBodyWalker&);
        const char* field;
        bool (*check)(const WalkerRig&);
    };
    const Case cases[] = {
        {"sprint mode 5", [](FPSRigidBodyWalker& w) { w.sprintMode = 5; }, "sprintMode",
         [](const WalkerRig& r) { return r.walker->sprintMode == 2 && r.walker->sprintDelay == 0.4f; }},
        {"negative walking speed", [](FPSRigidBodyWalker& w) { w.walkSpeed = -1.0f; }, "walkSpeed",
         [](const WalkerRig& r) { return r.walker->walkSpeed == 0.0f && horizontalSpeed(r.body->velocity()) < 0.01f; }},
        {"negative jump", [](FPSRigidBodyWalker& w) { w.jumpSpeed = -4.0f; }, "jumpSpeed",
         [](const WalkerRig& r) { return r.walker->jumpSpeed == 0.0f; }},
        {"negative fall damage", [](FPSRigidBodyWalker& w) { w.fallDamageMultiplier = -2.0f; }, "fallDamageMultiplier",
         [](const WalkerRig& r) { return r.walker->fallDamageMultiplier == 0.0f; }},
        {"capsule shorter than its width", [](FPSRigidBodyWalker& w) { w.standingCapsuleheight = 0.5f; },
         "standingCapsuleheight", [](const WalkerRig& r) { return r.capsule->height() == 2.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture is made before the rig, because the errors appear while the walker starts
        // inside the rig's constructor.
        engine::LogCapture log;
        // Carries the case's function into the hook, which can't capture. It is assigned anew for
        // each case before the rig is built.
        static void (*tune)(FPSRigidBodyWalker&);
        tune = c.tune;
        WalkerRig rig({.tune = [](FPSRigidBodyWalker& w) { tune(w); }});
        WalkerRig::hold("Forward");
        // A second of walking shows that the replaced value works in motion. It also gives an
        // error repeated on each frame the time to show up as more than one line.
        rig.runFor(1.0);
        const std::vector<std::string> lines =
            engine::test::textsWith(log, engine::LogLevel::Error, "FPSRigidBodyWalker on Player");
        // Stops here on a wrong count, since the next check reads the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.field), std::string::npos) << lines[0];
        EXPECT_TRUE(c.check(rig));
        const Vector3 v = rig.body->velocity();
        // A bad height or speed can enter a division or a root; NaN would then spread into the
        // velocity and the position.
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
        WalkerRig::hold("Forward", false);
    }
}

TEST(FPSRigidBodyWalker, WithoutItsBodyItSaysSoAndStaysStill) {
    engine::test::World world;
    engine::LogCapture log;
    Ref<SceneObject> o = world.spawnObject("Player");
    o->add<FPSRigidBodyWalker>();
    o->add<InputControlFPS>();
    o->add<FPSPlayer>();
    // Thirty frames, so that one line in the log means the error is not repeated on each frame.
    world.runFrames(30);
    EXPECT_EQ(engine::test::linesWith(log, "FPSRigidBodyWalker on Player"), 1);
    EXPECT_TRUE(log.contains("FPSRigidBodyWalker on Player: needs a rigid body"));
    // Neither gravity nor input moves an object without a body: it stays exactly where it was
    // created.
    EXPECT_EQ(o->transform().position(), Vector3{});
}

// ------------------------------------------------------------------ locomotion

struct SpeedCase {
    // One steady speed to measure: the stick held, an optional preparation run before the stick
    // moves, and the expected speed in m/s.
    const char* name;
    float stickX, stickY;
    void (*prepare)(WalkerRig&);
    float speed;
};

void expectSteadySpeed(const SpeedCase& c) {
    SCOPED_TRACE(c.name);
    WalkerRig rig;
    if (c.prepare) c.prepare(rig);
    WalkerRig::stick(c.stickX, c.stickY);
    // Two seconds let the smoothed input and the eased speed factors reach their targets, so that
    // the next second measures the steady value.
    rig.runFor(2.0);
    const Vector3 from = rig.position();
    // Exactly one second, so the distance in metres can be compared directly with a speed in m/s.
    rig.runFor(1.0);
    const Vector3 moved = rig.position() - from;
    EXPECT_NEAR(horizontalSpeed(moved), c.speed, 0.1f);
    // With both axes pushed equally the path has to keep to 45 degrees. A sideways factor applied
    // to one axis alone would bend it.
    if (c.speed > 0.0f && c.stickX != 0.0f && c.stickY != 0.0f) {
        EXPECT_NEAR(moved.x, moved.z, 0.02f);  // along the diagonal
    }
    WalkerRig::stick(0, 0);
}

TEST(FPSRigidBodyWalker, WalkingSpeeds) {
    for (const SpeedCase& c : {
             SpeedCase{"forward", 0, 1, nullptr, 4.0f},
             SpeedCase{"back", 0, -1, nullptr, 2.4f},
             SpeedCase{"strafe", 1, 0, nullptr, 3.2f},
             SpeedCase{"stick to the corner", 1, 1, nullptr, 4.0f},
             SpeedCase{"aiming", 0, 1, [](WalkerRig& r) { r.walker->zoomSpeed = true; }, 2.4f},
             SpeedCase{"bullet time's double speed", 0, 1, [](WalkerRig& r) { r.walker->moveSpeedMult = 2.0f; }, 8.0f},
             SpeedCase{"crouched", 0, 1, [](WalkerRig& r) { r.tap("Crouch"); }, 2.2f},
             SpeedCase{"prone", 0, 1, [](WalkerRig& r) { r.tap("Prone"); }, 0.99f},
             SpeedCase{"sprinting", 0, 1, [](WalkerRig& r) {
                 // Sprinting needs movement input, and the stick moves only after the preparation,
                 // so the key supplies it. The three seconds that follow stay inside the five
                 // seconds of stamina.
                 WalkerRig::hold("Forward");
                 r.tap("Sprint");
                 r.tap("Sprint");
             }, 9.0f},
             SpeedCase{"restarting", 0, 1, [](WalkerRig& r) { r.player->restarting = true; }, 0.0f},
             SpeedCase{"dead at half a hit point", 0, 1, [](WalkerRig& r) { r.player->hitPoints = 0.5f; }, 0.0f},
             SpeedCase{"alive at exactly one hit point", 0, 1, [](WalkerRig& r) { r.player->hitPoints = 1.0f; }, 4.0f},
         })
        expectSteadySpeed(c);
}

TEST(FPSRigidBodyWalker, TurnsWithTheLookAndWalksWhereItFaces) {
    WalkerRig rig;
    // A yaw of 90 degrees turns forward from +z to +x, so walking has to show up in x and leave z
    // near 0.
    rig.mouseLook->rotationX = 90.0f;
    WalkerRig::hold("Forward");
    rig.runFor(1.5);
    EXPECT_NEAR(rig.playerObj->transform().euler().y, rig.look->transform().euler().y, 0.01f);
    EXPECT_NEAR(rig.playerObj->transform().euler().y, 90.0f, 0.5f);
    EXPECT_GT(rig.body->velocity().x, 3.9f);
    EXPECT_NEAR(rig.body->velocity().z, 0.0f, 0.05f);
    WalkerRig::hold("Forward", false);
}

TEST(FPSRigidBodyWalker, FrictionDropsWhileMovingAndHoldsWhenStill) {
    WalkerRig rig;
    // At rest the larger friction of the two touching surfaces counts, so the body holds its place
    // even on a slippery floor.
    EXPECT_EQ(rig.capsule->material().frictionCombine, engine::Combine::Maximum);
    EXPECT_FLOAT_EQ(rig.capsule->material().staticFriction, 1.0f);
    WalkerRig::hold("Forward");
    rig.runFor(0.3);
    EXPECT_TRUE(rig.walker->moving);
    // While moving the smaller value counts, so the walker's 0.01 wins against whatever floor it
    // is on and the contact hardly brakes the velocity changes.
    EXPECT_EQ(rig.capsule->material().frictionCombine, engine::Combine::Minimum);
    EXPECT_FLOAT_EQ(rig.capsule->material().dynamicFriction, 0.01f);
    WalkerRig::hold("Forward", false);
    rig.runFor(0.5);
    EXPECT_FALSE(rig.walker->moving);
    EXPECT_EQ(rig.capsule->material().frictionCombine, engine::Combine::Maximum);
    // With the input gone the body has to be held within half a second and must not glide on.
    EXPECT_LT(horizontalSpeed(rig.body->velocity()), 0.05f);
}

// A wall ahead stops forward input in the very step the sweep meets it; backing off still works,
// and a loose crate is pushed instead.
TEST(FPSRigidBodyWalker, WallsCutForwardInputButNotBackwardOrLooseBodies) {
    {
        SCOPED_TRACE("wall");
        WalkerRig rig;
        // The near face is at z = 3 - 0.25 = 2.75. The capsule reaches 0.4 ahead of its middle,
        // which is the sum checked below.
        box("Wall", {0, 1, 3}, {10, 2, 0.5f});
        WalkerRig::hold("Forward");
        rig.runFor(0.1);
        // Shows that the input was at full before the wall came into reach, so that a later zero
        // is the wall's doing.
        ASSERT_EQ(rig.walker->inputY, 1.0f);
        float lastInput = 1.0f;
        // Stops at the first frame with the input cut, so the checks after it see the walker in
        // that very state. The limit of 120 frames keeps a failure from looping forever.
        for (int i = 0; i < 120 && lastInput != 0.0f; ++i) {
            rig.world.frame();
            lastInput = rig.walker->inputY;
        }
        EXPECT_EQ(lastInput, 0.0f);
        EXPECT_EQ(rig.walker->inputYSmoothed, 0.0f);  // at once, not eased
        EXPECT_LT(rig.position().z + 0.4f, 2.75f);  // never into the wall
        // The easing is raised from 12 to 128 at the wall, so the smoothed value can't lag behind
        // the cut input and go on pushing.
        EXPECT_EQ(rig.walker->InputYLerpSpeed, 128.0f);
        WalkerRig::hold("Forward", false);
        // Pressed while still against the wall: the cut must apply to the forward direction only,
        // or the player would be stuck there.
        WalkerRig::hold("Back");
        rig.runFor(0.5);
        EXPECT_EQ(rig.walker->inputY, -1.0f);
        EXPECT_LT(rig.body->velocity().z, -1.0f);
        WalkerRig::hold("Back", false);
    }
    {
        SCOPED_TRACE("crate");
        WalkerRig rig;
        Ref<SceneObject> crate = box("Crate", {0, 0.25f, 2}, {0.5f, 0.5f, 0.5f});
        // The rigid body makes the difference from the wall: the forward sweep meets this box too,
        // but must not cut the input for it.
        crate->add<engine::RigidBody>().setMass(2.0f);
        WalkerRig::hold("Forward");
        rig.runFor(0.1);
        bool cut = false;
        for (int i = 0; i < 90; ++i) {
            rig.world.frame();
            // Remembers a cut in any of the 90 frames; looking at the last frame alone would miss
            // a short one.
            cut = cut || rig.walker->inputY == 0.0f;
        }
        EXPECT_FALSE(cut);
        EXPECT_GT(crate->transform().position().z, 2.5f);  // pushed along
        WalkerRig::hold("Forward", false);
    }
}

// The rig's order: input first, then the walker, then the player core; the walker acts on a
// press in the frame it happens.
TEST(FPSRigidBodyWalker, ActsOnInputInTheFrameItArrives) {
    // A lower order runs earlier. If the walker came before the input it would see each press a
    // frame late.
    EXPECT_LT(InputControlFPS::staticType().order, FPSRigidBodyWalker::staticType().order);
    EXPECT_LT(FPSRigidBodyWalker::staticType().order, FPSPlayer::staticType().order);
    WalkerRig rig;
    WalkerRig::hold("Crouch");
    // A single frame, unlike `tap`, so a delay of even one frame between press and posture fails
    // the test.
    rig.world.frame();
    EXPECT_TRUE(rig.input->crouchHold);
    EXPECT_TRUE(rig.walker->crouched);
    WalkerRig::hold("Crouch", false);
}

// ------------------------------------------------------------------ ground, jumps and falls

// A ramp rising towards +z at `degrees`, its top surface through `centre`.
Ref<SceneObject> ramp(const char* name, Vector3 centre, float degrees) {
    Ref<SceneObject> o = SceneObject::create(name);
    // A negative turn about x lifts the +z end, so walking forward goes uphill.
    const engine::Quaternion tilt = engine::Quaternion::fromEuler(-degrees, 0, 0);
    // The box is 0.2 thick. Moving its middle back by 0.1 along the tilted normal, and not
    // straight down, puts the top surface exactly through `centre` at any angle.
    o->transform().setPositionAndRotation(centre - tilt * Vector3{0, 0.1f, 0}, tilt);
    o->add<engine::BoxCollider>().setSize({4, 0.2f, 12});
    return o;
}

// The rig standing on a ramp's middle, ready to walk up it.
template <int Degrees>
WalkerRig::Options onRamp() {
    // The angle is a template argument because the build hook can't capture; each angle gets a
    // function of its own.
    WalkerRig::Options o;
    // An upright capsule on a slope has its middle 0.6 + 0.4 / cos(angle) above the surface point
    // below it. That is about 1.22 at 50 degrees and 1.06 at 30, so 4.2 over a surface at 3.0
    // starts close to contact on both.
    o.start = {0, 4.2f, 10};
    o.build = [] { ramp("Ramp", {0, 3.0f, 10}, static_cast<float>(Degrees)); };
    return o;
}

TEST(FPSRigidBodyWalker, AJumpRisesToItsHeightWithEachEffectOnce) {
    WalkerRig rig;
    // Measured and not assumed to be 1.0, because the body may rest slightly off that height.
    const float ground = rig.position().y;
    rig.tap("Jump");
    float apex = ground;
    for (int i = 0; i < 120; ++i) {
        rig.frame();
        // The figures fit a launch of √(2 × 3.57 × 9.81) ≈ 8.4 m/s, below the cap of 9. With
        // gravity doubled during the jump the rise is half of the 3.57 m jump height.
        apex = std::max(apex, rig.position().y);
    }
    // 1.79 m for a continuous rise at twice the gravity; stepped at 50 Hz the body gives up
    // half a step of the launch speed.
    EXPECT_NEAR(apex - ground, 1.72f, 0.05f);
    EXPECT_FALSE(rig.walker->jumping);
    EXPECT_TRUE(rig.walker->grounded);
    EXPECT_EQ(rig.plays("PlayerJump"), 1);
    // A jump's landing sounds although the drop is below the 2 m at which a plain fall begins to
    // sound.
    EXPECT_EQ(rig.plays("PlayerLandDirt"), 1);
    // Exactly one entry each: two would mean that a bounce or a second ground contact had set off
    // the effect again.
    for (const char* state : {"CamJump", "CamLand", "WeaponJump", "WeaponLand"}) EXPECT_EQ(rig.times(state), 1) << state;
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);
}

TEST(FPSRigidBodyWalker, WhenAJumpIsRefused) {
    // A case without a place uses the flat floor. `jumps` and `standsUp` are separate outcomes,
    // since the same button can do the one, the other or neither.
    struct Case {
        const char* name;
        WalkerRig::Options (*where)();
        void (*prepare)(WalkerRig&);
        bool jumps;
        bool standsUp;
    };
    const Case cases[] = {
        {"aiming a weapon that cannot jump aimed", nullptr,
         [](WalkerRig& r) { r.rifle->canJumpZoom = false; WalkerRig::hold("Zoom"); r.runFor(0.1); }, false, false},
        {"aiming a weapon that can", nullptr, [](WalkerRig& r) { WalkerRig::hold("Zoom"); r.runFor(0.1); }, true, false},
        {"crouched: stands up instead", nullptr, [](WalkerRig& r) { r.tap("Crouch"); r.runFor(0.8); }, false, true},
        {"climbing", nullptr, [](WalkerRig& r) { r.walker->climbing = true; }, false, false},
        {"on a 50 degree ramp", onRamp<50>, [](WalkerRig&) {}, false, false},
        {"on a 50 degree ramp in water", onRamp<50>, [](WalkerRig& r) { r.walker->inWater = true; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkerRig rig(c.where ? c.where() : WalkerRig::Options{});
        c.prepare(rig);
        if (c.where) {
            // Confirms the slope state first. Without it a refused jump on the ramp could have
            // another cause, and the allowed one in water would prove nothing about slopes.
            ASSERT_TRUE(rig.walker->rayTooSteep);
        }
        const float before = rig.position().y;
        rig.tap("Jump");
        rig.runFor(0.2);
        // The camera's jump animation is the evidence of a jump; height alone could also change by
        // sliding on the ramp.
        EXPECT_EQ(rig.times("CamJump"), c.jumps ? 1 : 0);
        if (c.jumps) {
            EXPECT_GT(rig.position().y, before + 0.8f);
        }
        if (c.standsUp) {
            EXPECT_FALSE(rig.walker->crouched);
        }
        // Releases the aim button after each case, also where it was not pressed, so it can't leak
        // into the next rig.
        WalkerRig::hold("Zoom", false);
    }
}

TEST(FPSRigidBodyWalker, TheNextJumpWaitsAfterALanding) {
    WalkerRig rig;
    rig.tap("Jump");
    while (rig.walker->jumping || rig.walker->falling) rig.frame();
    // The time of this landing is the zero point for both waits below.
    const float landed = rig.walker->landStartTime;
    // The field starts at -10, and the rig has already run to 0.6 s. A later time proves that it
    // was written by this jump's landing.
    ASSERT_GT(landed, 0.6f);
    rig.world.runUntil(landed + 0.3);
    // The wait after landing is 0.35 s: a press at 0.3 s falls inside it and is dropped, and a
    // later press has to work.
    rig.tap("Jump");
    rig.runFor(0.1);
    EXPECT_EQ(rig.times("CamJump"), 1) << "0.3 s after landing";
    rig.world.runUntil(landed + 0.4);
    rig.tap("Jump");
    rig.runFor(0.1);
    EXPECT_EQ(rig.times("CamJump"), 2) << "0.4 s after landing";
}

TEST(FPSRigidBodyWalker, AJumpHeldThroughTheLandingJumpsOnce) {
    WalkerRig rig;
    WalkerRig::hold("Jump");
    // Long enough for several jumps in a row. One entry proves that the button has to come up
    // before the next jump, even after the wait is over.
    rig.runFor(3.0);
    EXPECT_EQ(rig.times("CamJump"), 1);
    EXPECT_EQ(rig.times("CamLand"), 1);
    WalkerRig::hold("Jump", false);
}

// Upward speed never passes the cap; without downward gravity a jump gives nothing.
TEST(FPSRigidBodyWalker, JumpsUnderOtherGravity) {
    {
        SCOPED_TRACE("strong gravity");
        WalkerRig rig;
        engine::Physics::setGravity({0, -18, 0});
        // Lets the body settle under the new gravity, so that the jump starts from firm ground.
        rig.runFor(0.3);
        WalkerRig::hold("Jump");
        float fastest = 0.0f;
        // Tracks the highest upward speed over the whole jump, as the cap must hold in each frame
        // and not just at the start.
        for (int i = 0; i < 60; ++i) {
            rig.frame();
            fastest = std::max(fastest, rig.body->velocity().y);
        }
        WalkerRig::hold("Jump", false);
        EXPECT_EQ(rig.times("CamJump"), 1);
        // The lower bound shows that the jump did happen; without it, a body that stayed on the
        // floor would pass the cap check.
        EXPECT_GT(fastest, 7.5f);  // uncapped the launch would be 11.3 m/s
        EXPECT_LE(fastest, 9.0f);
    }
    {
        SCOPED_TRACE("no gravity");
        WalkerRig rig;
        // The launch speed is a root that includes gravity, so zero gravity gives a launch of 0.
        // The checks below make sure that it is a plain zero and no NaN.
        engine::Physics::setGravity({0, 0, 0});
        rig.tap("Jump");
        rig.runFor(0.5);
        const Vector3 v = rig.body->velocity();
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
        EXPECT_NEAR(rig.position().y, 1.0f, 0.02f);
    }
}

// The end of a fall by its height: a landing sound beyond 2 m (out of water), damage beyond
// 5.5 m at two hit points a metre, none in water or without a multiplier.
TEST(FPSRigidBodyWalker, FallEndsByHeight) {
    // Damage counts the whole height once the threshold is passed, not the excess: 6 m × 2 = 12
    // leaves 88. At exactly 5.5 m nothing is taken. A multiplier of 0 removes the damage and
    // leaves the sound.
    struct Case {
        const char* name;
        float fall;
        bool inWater;
        float multiplier;
        bool sound;
        float hitPoints;
    };
    for (const Case& c : {Case{"1.9 m", 1.9f, false, 2, false, 100}, Case{"2.5 m", 2.5f, false, 2, true, 100},
                          Case{"5.5 m", 5.5f, false, 2, true, 100}, Case{"6 m", 6.0f, false, 2, true, 88},
                          Case{"6 m into water", 6.0f, true, 2, false, 100},
                          Case{"6 m without damage", 6.0f, false, 0, true, 100}}) {
        SCOPED_TRACE(c.name);
        WalkerRig rig;
        rig.walker->fallDamageMultiplier = c.multiplier;
        rig.walker->inWater = c.inWater;
        rig.walker->falling = true;
        // The fall is written into the walker while it stands on the floor, so the next physics
        // step ends it with exactly this height. A real drop would vary with the step timing.
        rig.walker->fallingDistance = c.fall;
        rig.runFor(0.1);
        EXPECT_FALSE(rig.walker->falling);
        // The distance is cleared with the fall; left in place, it would add to the next one.
        EXPECT_EQ(rig.walker->fallingDistance, 0.0f);
        EXPECT_EQ(rig.plays("PlayerLandDirt"), c.sound ? 1 : 0);
        EXPECT_FLOAT_EQ(rig.player->hitPoints, c.hitPoints);
        // The ground is no attacker, so the player core must not keep one from the damage.
        EXPECT_FALSE(rig.player->attacker);
    }
}

// Walking off ledges: the fall is the drop from where it starts to where the body lands. A
// moment in the air after a fall starts a new fall at that height.
TEST(FPSRigidBodyWalker, FallsOffLedges) {
    // A 6 m drop costs 12 of the 100 hit points. A drop of 5 m stays under the 5.5 m threshold and
    // costs nothing.
    struct Case { float ledge, hitPoints; };
    for (const Case& c : {Case{6.0f, 88.0f}, Case{5.0f, 100.0f}}) {
        SCOPED_TRACE(c.ledge);
        WalkerRig::Options o;
        o.start = {0, c.ledge + 1.0f, 0};
        WalkerRig rig(o);
        box("Ledge", {0, c.ledge * 0.5f, 0}, {4, c.ledge, 4});
        rig.runFor(0.3);
        WalkerRig::hold("Forward");
        rig.runFor(1.0);
        WalkerRig::hold("Forward", false);
        rig.runFor(2.0);
        EXPECT_LT(rig.position().y, 1.1f);
        // The tolerance of 0.2 hit points allows 0.1 m of error in the measured height, at two
        // points a metre.
        EXPECT_NEAR(rig.player->hitPoints, c.hitPoints, 0.2f);
        EXPECT_EQ(rig.plays("PlayerLandDirt"), 1);

        // The floor gives way for a moment: no second landing.
        const float hitPoints = rig.player->hitPoints;
        // Two frames without the floor make a drop of a few centimetres. If the old start height
        // were kept, this landing would count the ledge again and take another 12 points.
        rig.floor->find<engine::BoxCollider>()->setEnabled(false);
        rig.frame();
        rig.frame();
        rig.floor->find<engine::BoxCollider>()->setEnabled(true);
        rig.runFor(1.0);
        EXPECT_FLOAT_EQ(rig.player->hitPoints, hitPoints);
        EXPECT_EQ(rig.plays("PlayerLandDirt"), 1);
    }
}

TEST(FPSRigidBodyWalker, ClimbsLowStepsOnly) {
    struct Case { const char* name; float height; bool loose; bool climbs; };
    // The step limit is 0.8 m, so 0.5 is climbed and 0.9 is not. The crate is low enough, but it
    // has a rigid body and must not be stepped onto.
    for (const Case& c : {Case{"0.5 m step", 0.5f, false, true}, Case{"0.9 m box", 0.9f, false, false},
                          Case{"0.5 m loose crate", 0.5f, true, false}}) {
        SCOPED_TRACE(c.name);
        WalkerRig rig;
        // The middle at half the height stands the step on the floor; its near face is 1.5 m ahead
        // of the start.
        Ref<SceneObject> step = box("Step", {0, c.height * 0.5f, 2.5f}, {4, c.height, 2});
        if (c.loose) step->add<engine::RigidBody>().setMass(5.0f);
        WalkerRig::hold("Forward");
        rig.runFor(1.0);
        WalkerRig::hold("Forward", false);
        // One comparison covers both outcomes: standing on the step puts the middle at 1 + height,
        // with 5 cm of slack, and a refused step leaves it below that.
        EXPECT_EQ(rig.position().y > 1.0f + c.height - 0.05f, c.climbs) << rig.position().y;
    }
}

TEST(FPSRigidBodyWalker, RampsSteeperThanTheLimitAreTooSteepGoingUp) {
    struct Case { float degrees; WalkerRig::Options (*where)(); bool tooSteep; };
    // The two angles lie on either side of the 40 degree limit.
    for (const Case& c : {Case{30.0f, onRamp<30>, false}, Case{50.0f, onRamp<50>, true}}) {
        SCOPED_TRACE(c.degrees);
        WalkerRig rig(c.where());
        WalkerRig::hold("Forward");
        rig.runFor(0.2);
        EXPECT_EQ(rig.walker->rayTooSteep, c.tooSteep);
        WalkerRig::hold("Forward", false);
    }
}

TEST(FPSRigidBodyWalker, KnowsWhenItStandsOnTheTerrain) {
    WalkerRig rig;
    Ref<SceneObject> patch = rig.world.spawnObject("TerrainPatch");
    // The patch begins at this corner, so it covers z from 3 to 13 and x from -5 to 5: ahead of
    // the start, with floor before and after it.
    patch->transform().setPosition({-5, 0.0f, 3});
    patch->add<engine::TerrainCollider>();
    auto& terrain = patch->add<engine::Terrain>();
    terrain.setData(std::make_shared<engine::TerrainData>(3, Vector3(10, 1, 10)));
    // Nine equal samples of 0.02 on a terrain 1 m high give a flat surface 2 cm above the floor.
    // The feet then touch the terrain and not the box below, without a step to climb.
    terrain.writeHeights(0, 0, 3, 3, std::vector<float>(9, 0.02f));
    rig.runFor(0.2);
    EXPECT_FALSE(rig.footsteps->onTerrain);
    WalkerRig::hold("Forward");
    rig.runFor(1.5);
    EXPECT_GT(rig.position().z, 4.0f);
    EXPECT_TRUE(rig.footsteps->onTerrain);
    rig.runFor(2.5);
    // Past z = 13 the patch has ended, so the flag has to drop again and not just rise.
    EXPECT_GT(rig.position().z, 13.5f);
    EXPECT_FALSE(rig.footsteps->onTerrain);
    WalkerRig::hold("Forward", false);
}

// ------------------------------------------------------------------ postures

enum class Posture { Standing, Crouched, Prone };

Posture postureOf(const FPSRigidBodyWalker& w) {
    // Prone is asked first and wins if both flags are set.
    return w.prone ? Posture::Prone : (w.crouched ? Posture::Crouched : Posture::Standing);
}

// From a posture, one button press: the posture it leads to, the view easing the camera gets at
// once, and after a second the capsule height and view height.
TEST(FPSRigidBodyWalker, PosturesByButton) {
    // The easing is checked right after the press, because it picks the speed of the view change
    // now under way. Heights are checked a second later, when the change is complete.
    struct Case {
        const char* name;
        void (*before)(WalkerRig&);
        const char* button;
        Posture after;
        float camDampSpeed;
        float height, midPos;
    };
    // The second of waiting takes the walker past the crouch delay of 0.57 s and the prone delay
    // of 0.8 s, so that the press under test isn't refused for coming too soon.
    auto crouch = [](WalkerRig& r) {
        r.tap("Crouch");
        r.runFor(1.0);
    };
    auto goProne = [](WalkerRig& r) {
        r.tap("Prone");
        r.runFor(1.0);
    };
    const Case cases[] = {
        {"standing, crouch", [](WalkerRig&) {}, "Crouch", Posture::Crouched, 0.1f, 1.25f, 0.45f},
        {"crouched, crouch with room above", crouch, "Crouch", Posture::Standing, 0.2f, 2.0f, 0.89f},
        {"standing, prone", [](WalkerRig&) {}, "Prone", Posture::Prone, 0.1f, 1.25f / 1.15f, -0.2f},
        {"prone, crouch", goProne, "Crouch", Posture::Crouched, 0.15f, 1.25f, 0.45f},
        {"prone, prone", goProne, "Prone", Posture::Standing, 0.1f, 2.0f, 0.89f},
        {"prone, jump", goProne, "Jump", Posture::Standing, 0.1f, 2.0f, 0.89f},
        {"crouched, jump", crouch, "Jump", Posture::Standing, 0.1f, 2.0f, 0.89f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkerRig rig;
        c.before(rig);
        rig.tap(c.button);
        EXPECT_EQ(postureOf(*rig.walker), c.after);
        EXPECT_FLOAT_EQ(rig.walker->camDampSpeed, c.camDampSpeed);
        rig.runFor(1.0);
        // Asked again after the wait: the posture must hold by itself and not fall back once the
        // button is up.
        EXPECT_EQ(postureOf(*rig.walker), c.after);
        EXPECT_NEAR(rig.capsule->height(), c.height, 1e-4f);
        EXPECT_FLOAT_EQ(rig.walker->midPos, c.midPos);
        EXPECT_EQ(rig.times("CamJump"), 0);  // standing up by the jump button is no jump
    }
}

TEST(FPSRigidBodyWalker, PostureChangesThatAreRefused) {
    {
        SCOPED_TRACE("a second crouch press within the crouch delay");
        WalkerRig rig;
        rig.tap("Crouch");
        // Still inside the crouch delay of 0.57 s, so the next press is dropped. The further wait
        // below takes the following press past it.
        rig.runFor(0.3);
        rig.tap("Crouch");
        EXPECT_TRUE(rig.walker->crouched);
        rig.runFor(0.3);
        rig.tap("Crouch");
        EXPECT_FALSE(rig.walker->crouched);
    }
    {
        SCOPED_TRACE("standing up under a low ceiling");
        WalkerRig::Options o;
        o.start = {0, 1, -4};
        // The underside is at 2.1 - 0.5 = 1.6 m: a crouched capsule of 1.25 m fits below it, and a
        // standing one of 2.0 m does not.
        o.build = [] { box("TunnelRoof", {0, 2.1f, 0}, {4, 1, 4}); };
        WalkerRig rig(o);
        rig.tap("Crouch");
        WalkerRig::hold("Forward");
        // Crouched speed is 2.2 m/s, so two seconds carry the player from z = -4 well under the
        // roof, which begins at z = -2.
        rig.runFor(2.0);
        WalkerRig::hold("Forward", false);
        // The refusals below mean something only if the player really is under the roof.
        ASSERT_GT(rig.position().z, -1.5f);  // under the roof
        rig.runFor(0.5);
        rig.tap("Crouch");
        rig.runFor(1.0);
        EXPECT_TRUE(rig.walker->crouched);
        EXPECT_NEAR(rig.capsule->height(), 1.25f, 1e-4f);
        // The jump button also stands a crouched player up, so it has to respect the ceiling just
        // as the crouch button does.
        rig.tap("Jump");
        EXPECT_TRUE(rig.walker->crouched);
    }
    {
        SCOPED_TRACE("prone in the air");
        WalkerRig rig;
        rig.tap("Jump");
        rig.runFor(0.2);
        // Makes sure that the prone press comes in the air; on the ground it would be accepted.
        ASSERT_FALSE(rig.walker->grounded);
        rig.tap("Prone");
        EXPECT_FALSE(rig.walker->prone);
    }
    {
        SCOPED_TRACE("prone then jump: no jump straight after standing up");
        WalkerRig rig;
        rig.tap("Prone");
        rig.runFor(1.0);
        // This press stands the player up and is used up by that. The next one, shortly after, is
        // still too early to jump, and the third goes through.
        rig.tap("Jump");
        ASSERT_FALSE(rig.walker->prone);
        rig.runFor(0.2);
        rig.tap("Jump");
        rig.runFor(0.2);
        EXPECT_EQ(rig.times("CamJump"), 0);
        rig.tap("Jump");
        rig.runFor(0.2);
        EXPECT_EQ(rig.times("CamJump"), 1);
    }
}

// A dead crouched player lies at prone height.
TEST(FPSRigidBodyWalker, ADeadCrouchedPlayerSinksToProneHeight) {
    WalkerRig rig;
    rig.tap("Crouch");
    rig.runFor(1.0);
    rig.player->hitPoints = 0.5f;
    rig.runFor(0.5);
    // The crouch flag stays set; what changes is the height chosen for it. 1.25 / 1.15 ≈ 1.087 m
    // is the prone capsule.
    EXPECT_TRUE(rig.walker->crouched);
    EXPECT_NEAR(rig.capsule->height(), 1.25f / 1.15f, 1e-4f);
    EXPECT_FLOAT_EQ(rig.walker->midPos, -0.2f);
}

// ------------------------------------------------------------------ sprint and stamina

// With movement input: a tap, then a press within the tap length.
void doubleTapSprint(WalkerRig& rig) {
    rig.tap("Sprint");
    // The second press is left held on purpose, so the caller can decide between a quick release
    // and a long hold.
    WalkerRig::hold("Sprint");
    for (int i = 0; i < 3; ++i) rig.frame();
}

TEST(FPSRigidBodyWalker, SprintButtonModes) {
    {
        SCOPED_TRACE("both: a double tap starts it, a long hold ends it on release");
        WalkerRig rig;
        WalkerRig::hold("Forward");
        rig.runFor(0.2);
        doubleTapSprint(rig);
        EXPECT_TRUE(rig.walker->sprintActive);
        // Longer than the tap length of 0.4 s, so the release that follows ends a hold and with it
        // the sprint.
        rig.runFor(0.6);
        EXPECT_TRUE(rig.walker->canRun);
        WalkerRig::hold("Sprint", false);
        rig.frame();
        rig.frame();
        EXPECT_FALSE(rig.walker->sprintActive);
        WalkerRig::hold("Forward", false);
    }
    {
        SCOPED_TRACE("both: a double tap and a quick release keeps it on");
        WalkerRig rig;
        WalkerRig::hold("Forward");
        rig.runFor(0.2);
        doubleTapSprint(rig);
        // Released within the tap length, so it counts as a tap and the sprint stays on without
        // the button.
        WalkerRig::hold("Sprint", false);
        rig.runFor(0.5);
        EXPECT_TRUE(rig.walker->sprintActive);
        WalkerRig::hold("Forward", false);
    }
    {
        SCOPED_TRACE("both: standing still the double tap does nothing");
        WalkerRig rig;
        doubleTapSprint(rig);
        WalkerRig::hold("Sprint", false);
        // Walking starts after the double tap. The tap must not be remembered and start the sprint
        // late.
        WalkerRig::hold("Forward");
        rig.runFor(0.5);
        EXPECT_FALSE(rig.walker->sprintActive);
        WalkerRig::hold("Forward", false);
    }
    {
        SCOPED_TRACE("toggle: each press flips it");
        WalkerRig rig({.tune = [](FPSRigidBodyWalker& w) { w.sprintMode = 1; }});
        WalkerRig::hold("Forward");
        rig.runFor(0.2);
        rig.tap("Sprint");
        rig.runFor(1.0);
        EXPECT_TRUE(rig.walker->canRun);
        rig.tap("Sprint");
        rig.runFor(0.1);
        EXPECT_FALSE(rig.walker->sprintActive);
        WalkerRig::hold("Forward", false);
    }
    {
        SCOPED_TRACE("hold: runs while held");
        WalkerRig rig({.tune = [](FPSRigidBodyWalker& w) { w.sprintMode = 0; }});
        WalkerRig::hold("Forward");
        rig.runFor(0.2);
        WalkerRig::hold("Sprint");
        rig.runFor(1.0);
        EXPECT_TRUE(rig.walker->canRun);
        // Close to the sprint speed of 9 and more than twice the walking speed, so the flag is
        // backed by real motion.
        EXPECT_GT(rig.body->velocity().z, 8.5f);
        WalkerRig::hold("Sprint", false);
        rig.runFor(0.1);
        EXPECT_FALSE(rig.walker->sprintActive);
        WalkerRig::hold("Forward", false);
    }
}

TEST(FPSRigidBodyWalker, StaminaRunsOutAndComesBackWhole) {
    WalkerRig rig;
    WalkerRig::hold("Forward");
    rig.runFor(0.2);
    rig.tap("Sprint");
    rig.tap("Sprint");
    ASSERT_TRUE(rig.walker->sprintActive);
    // Just inside the five seconds of stamina: still running, and not out of breath.
    rig.runFor(4.9);
    EXPECT_TRUE(rig.walker->canRun);
    EXPECT_EQ(rig.plays("PlayerCatchBreath"), 0);
    // Now past five seconds. The sprint ends by itself although Forward is still held, and the
    // breath sound plays once.
    rig.runFor(0.3);
    EXPECT_FALSE(rig.walker->sprintActive);
    EXPECT_FALSE(rig.walker->canRun);
    EXPECT_TRUE(rig.walker->staminaDepleted);
    EXPECT_EQ(rig.walker->staminaForSprintAmt, 0.0f);
    EXPECT_EQ(rig.plays("PlayerCatchBreath"), 1);
    const float stopped = rig.walker->sprintStopTime;
    // The regeneration wait is 3 s from the stop: just before its end the stamina is still exactly
    // 0, so it doesn't creep up meanwhile.
    rig.world.runUntil(stopped + 2.9);
    EXPECT_TRUE(rig.walker->staminaDepleted);
    EXPECT_EQ(rig.walker->staminaForSprintAmt, 0.0f);
    // Just after the wait it is back at the full 5.0 in one go.
    rig.world.runUntil(stopped + 3.05);
    EXPECT_FALSE(rig.walker->staminaDepleted);
    EXPECT_EQ(rig.walker->staminaForSprintAmt, 5.0f);
    EXPECT_EQ(rig.plays("PlayerCatchBreath"), 1);
    WalkerRig::hold("Forward", false);
}

// In third person a steady push forward starts the sprint by itself; its timer is its own, so the
// first-person double tap still works afterwards.
TEST(FPSRigidBodyWalker, ThirdPersonSprintsByItselfAndLeavesTheTapAlone) {
    WalkerRig rig;
    rig.camControl->thirdPersonActive = true;
    WalkerRig::stick(0, 0.53f);  // 0.41 after the dead zone
    // The automatic sprint waits for 0.3 s of forward input: not yet at 0.25 s, but on at 0.40 s.
    rig.runFor(0.25);
    EXPECT_FALSE(rig.walker->sprintActive);
    rig.runFor(0.15);
    EXPECT_TRUE(rig.walker->sprintActive);
    WalkerRig::stick(0, 0);
    rig.runFor(0.2);
    EXPECT_FALSE(rig.walker->sprintActive);
    // The tap length must keep its value, because the double tap in first person depends on it.
    EXPECT_FLOAT_EQ(rig.walker->sprintDelay, 0.4f);

    rig.camControl->thirdPersonActive = false;
    WalkerRig::hold("Forward");
    rig.runFor(0.2);
    doubleTapSprint(rig);
    EXPECT_TRUE(rig.walker->sprintActive);
    WalkerRig::hold("Sprint", false);
    WalkerRig::hold("Forward", false);
}

TEST(FPSRigidBodyWalker, FirstPersonWithoutThePreferenceNeverSprints) {
    WalkerRig rig;
    // With this preference off and the camera in first person, neither the double tap nor the
    // automatic sprint applies.
    rig.assist->IsFpsMode = false;
    WalkerRig::hold("Forward");
    rig.runFor(0.2);
    doubleTapSprint(rig);
    rig.runFor(0.5);
    EXPECT_FALSE(rig.walker->sprintActive);
    EXPECT_FALSE(rig.walker->canRun);
    WalkerRig::hold("Sprint", false);
    WalkerRig::hold("Forward", false);
}

// What ends a sprint. Aiming keeps the cancel raised while the aim button is held.
TEST(FPSRigidBodyWalker, WhatCancelsTheSprint) {
    // `cancelRaised` is the value of `cancelSprint` two frames after the cause; of these causes,
    // aiming alone leaves it set.
    struct Case {
        const char* name;
        void (*cause)(WalkerRig&);
        bool cancelRaised;
    };
    const Case cases[] = {
        {"fire held", [](WalkerRig&) { WalkerRig::hold("Fire"); }, false},
        {"aiming", [](WalkerRig&) { WalkerRig::hold("Zoom"); }, true},
        {"climbing", [](WalkerRig& r) { r.walker->climbing = true; }, false},
        {"swimming", [](WalkerRig& r) { r.walker->swimming = true; }, false},
        {"a melee swing",
         [](WalkerRig& r) {
             r.rifle->meleeActive = true;
             // Stamps the swing as just begun, so that it counts as in progress while the sprint
             // is checked.
             r.rifle->lastMeleeTime = engine::time();
         },
         false},
        {"back input", [](WalkerRig&) { WalkerRig::hold("Forward", false); WalkerRig::hold("Back"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkerRig rig;
        WalkerRig::hold("Forward");
        rig.runFor(0.2);
        rig.tap("Sprint");
        rig.tap("Sprint");
        rig.runFor(0.5);
        // The sprint has to be running first, or a cause that does nothing would pass as one that
        // ends it.
        ASSERT_TRUE(rig.walker->canRun);
        c.cause(rig);
        rig.frame();
        rig.frame();
        EXPECT_FALSE(rig.walker->sprintActive);
        EXPECT_FALSE(rig.walker->canRun);
        EXPECT_EQ(rig.walker->cancelSprint, c.cancelRaised);
        // Releases whatever any case may have pressed, including Forward, which most of them still
        // hold.
        for (const char* b : {"Fire", "Zoom", "Forward", "Back"}) WalkerRig::hold(b, false);
    }
}

TEST(FPSRigidBodyWalker, RunningLowersTheAim) {
    WalkerRig rig;
    WalkerRig::hold("Forward");
    rig.runFor(0.2);
    rig.tap("Sprint");
    rig.tap("Sprint");
    rig.runFor(0.3);
    ASSERT_TRUE(rig.walker->canRun);
    // Set directly on the player, past the aim button, so it is the running and not the button
    // that must take it down again.
    rig.player->zoomed = true;
    rig.runFor(0.1);
    EXPECT_FALSE(rig.player->zoomed);
    WalkerRig::hold("Forward", false);
}

// Climbing, holding breath or carrying lowers the weapon; the first step of it drops any throw
// or pull in progress, once.
TEST(FPSRigidBodyWalker, LoweringTheWeaponDropsThrowsAndPullsOnce) {
    // Three different flags lead to the same lowered weapon; each case raises one and later clears
    // it.
    struct Case { const char* name; void (*start)(FPSRigidBodyWalker&); void (*stop)(FPSRigidBodyWalker&); };
    for (const Case& c : {Case{"climbing", [](FPSRigidBodyWalker& w) { w.climbing = true; },
                               [](FPSRigidBodyWalker& w) { w.climbing = false; }},
                          Case{"holding breath", [](FPSRigidBodyWalker& w) { w.holdingBreath = true; },
                               [](FPSRigidBodyWalker& w) { w.holdingBreath = false; }},
                          Case{"carrying", [](FPSRigidBodyWalker& w) { w.holdingObject = true; },
                               [](FPSRigidBodyWalker& w) { w.holdingObject = false; }}}) {
        SCOPED_TRACE(c.name);
        WalkerRig rig;
        // Puts a throw and a pull in progress by hand, in both the inventory and the weapon. It is
        // used twice: before the weapon is lowered and again while it is down.
        auto pull = [&] {
            rig.weapons->pullGrenadeState = rig.weapons->grenadeThrownState = rig.weapons->offhandThrowActive = true;
            rig.rifle->pullAnimState = true;
            rig.rifle->fireHoldMult = 0.5f;
        };
        pull();
        c.start(*rig.walker);
        rig.runFor(0.1);
        EXPECT_TRUE(rig.walker->hideWeapon);
        EXPECT_FALSE(rig.weapons->pullGrenadeState || rig.weapons->grenadeThrownState || rig.weapons->offhandThrowActive);
        EXPECT_FALSE(rig.rifle->pullAnimState);
        EXPECT_EQ(rig.rifle->fireHoldMult, 0.0f);
        // The lowered weapon clears its own pulls every frame; with its frame off, what is left is
        // the movement's cancel, which happens only on entering.
        rig.rifle->setEnabled(false);
        pull();
        rig.runFor(0.1);
        EXPECT_TRUE(rig.rifle->pullAnimState) << "only on entering";
        rig.rifle->setEnabled(true);
        c.stop(*rig.walker);
        // Once the cause is gone the weapon comes back up without further input.
        rig.runFor(0.1);
        EXPECT_FALSE(rig.walker->hideWeapon);
    }
}

// ------------------------------------------------------------------ lean

TEST(FPSRigidBodyWalker, LeansWhereThereIsRoom) {
    // A `leanHeight` of 0 stands for the lean capsule being off, and the height itself is then not
    // checked. The second button is null where one is enough.
    struct Case {
        const char* name;
        void (*before)(WalkerRig&);
        const char* buttons[2];
        float leanAmt;
        float leanHeight;
    };
    const Case cases[] = {
        {"right", [](WalkerRig&) {}, {"Lean Right", nullptr}, 0.75f, 1.5f},
        {"left", [](WalkerRig&) {}, {"Lean Left", nullptr}, -0.75f, 1.5f},
        {"both", [](WalkerRig&) {}, {"Lean Left", "Lean Right"}, 0.0f, 0.0f},
        {"crouched", [](WalkerRig& r) { r.tap("Crouch"); }, {"Lean Right", nullptr}, 0.75f, 0.75f},
        {"a wall half a metre to the right", [](WalkerRig&) { box("LeanWall", {0.75f, 1, 0}, {0.5f, 2, 4}); },
         {"Lean Right", nullptr}, 0.0f, 0.0f},
        {"prone", [](WalkerRig& r) { r.tap("Prone"); r.runFor(0.5); }, {"Lean Right", nullptr}, 0.0f, 0.0f},
        {"sprinting", [](WalkerRig& r) {
             WalkerRig::hold("Forward");
             r.tap("Sprint");
             r.tap("Sprint");
         }, {"Lean Right", nullptr}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkerRig rig;
        c.before(rig);
        for (const char* b : c.buttons)
            if (b) WalkerRig::hold(b);
        rig.runFor(0.5);
        // `leanAmt` is the target, so it jumps straight to ±0.75 or 0 and can be compared exactly.
        // The eased position is `leanPos`.
        EXPECT_FLOAT_EQ(rig.walker->leanAmt, c.leanAmt);
        EXPECT_EQ(rig.leanCol->enabled(), c.leanHeight > 0.0f);
        if (c.leanHeight > 0.0f) {
            EXPECT_FLOAT_EQ(rig.leanCol->height(), c.leanHeight);
        }
        for (const char* b : {"Lean Left", "Lean Right", "Forward"}) WalkerRig::hold(b, false);
    }
}

TEST(FPSRigidBodyWalker, NoLeanInTheFirstHalfSecondOrInTheAir) {
    WalkerRig::Options o;
    o.settle = false;
    WalkerRig rig(o);
    WalkerRig::hold("Lean Right");
    // The button is held from the start: nothing happens at 0.45 s, and the lean begins by itself
    // once the first half second has passed.
    rig.world.runUntil(0.45);
    EXPECT_EQ(rig.walker->leanAmt, 0.0f);
    rig.world.runUntil(0.7);
    EXPECT_FLOAT_EQ(rig.walker->leanAmt, 0.75f);
    rig.tap("Jump");
    rig.runFor(0.1);
    EXPECT_FALSE(rig.walker->grounded);
    // Leaving the ground takes the lean back although the button is still held.
    EXPECT_EQ(rig.walker->leanAmt, 0.0f);
    WalkerRig::hold("Lean Right", false);
}

TEST(FPSRigidBodyWalker, TheLeanEasesInAndNeverPushesTheBody) {
    WalkerRig rig;
    const Vector3 start = rig.position();
    // The second round matters because switching a collider off and on can lose an ignored pair.
    // The pair has to be ignored again before the capsules overlap.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first lean" : "after the lean capsule was off and on again");
        WalkerRig::hold("Lean Right");
        rig.runFor(0.5);
        EXPECT_GT(rig.walker->leanPos, 0.95f * 0.75f);
        EXPECT_TRUE(rig.leanCol->enabled());
        EXPECT_TRUE(engine::Physics::pairIgnored(*rig.capsule, *rig.leanCol));
        rig.runFor(0.5);
        const Vector3 drift = rig.position() - start;
        // The lean capsule overlaps the player's own. If the two collided, the body would be
        // pushed aside, so less than 1 cm of drift is allowed.
        EXPECT_LT(horizontalSpeed(drift), 0.01f);
        WalkerRig::hold("Lean Right", false);
        rig.runFor(0.5);
        EXPECT_FALSE(rig.leanCol->enabled());
        EXPECT_LT(std::fabs(rig.walker->leanPos), 0.05f);
    }
}

TEST(FPSRigidBodyWalker, AHitOnTheLeaningBodyHitsThePlayer) {
    WalkerRig rig;
    // The lean body finds the player through the main camera when it starts. If that failed, the
    // damage below would have nowhere to go.
    ASSERT_TRUE(rig.leanDamage->FPSPlayerComponent);
    rig.leanDamage->ApplyDamage(10.0f);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 90.0f);
    EXPECT_FALSE(rig.player->attacker);
}

// ------------------------------------------------------------------ ladders and edge climbs

Ref<SceneObject> trigger(const char* name, Vector3 centre, Vector3 size) {
    // Layer 2 lies outside the walker's clip mask, and as a trigger the box reports overlaps
    // without pushing bodies away.
    Ref<SceneObject> o = box(name, centre, size, 2);
    o->find<engine::BoxCollider>()->setTrigger(true);
    return o;
}

TEST(FPSRigidBodyWalker, ClimbsLaddersUpAndDown) {
    WalkerRig::Options o;
    // The volume spans y from 0 to 10 around the starting point, so the player is on the ladder
    // from the first steps.
    o.build = [] { trigger("Ladder", {0, 5, 0}, {2, 10, 2})->add<Ladder>(); };
    WalkerRig rig(o);
    EXPECT_TRUE(rig.walker->climbing);
    EXPECT_FALSE(rig.body->useGravity());
    WalkerRig::hold("Jump");
    rig.runFor(1.0);
    // 3 m/s is three quarters of the climb speed of 4.
    EXPECT_NEAR(rig.body->velocity().y, 3.0f, 0.1f);
    EXPECT_GT(rig.position().y, 3.0f);
    // On a ladder the jump button means up, and must not start a jump as well.
    EXPECT_EQ(rig.times("CamJump"), 0);
    WalkerRig::hold("Jump", false);
    rig.runFor(0.3);
    EXPECT_NEAR(rig.body->velocity().y, 0.0f, 0.05f);
    const float held = rig.position().y;
    rig.runFor(0.5);
    EXPECT_NEAR(rig.position().y, held, 0.02f);  // no gravity on the ladder
    WalkerRig::hold("Crouch");
    rig.runFor(0.3);
    EXPECT_NEAR(rig.body->velocity().y, -3.0f, 0.1f);
    // Likewise the crouch button means down here and leaves the posture alone.
    EXPECT_FALSE(rig.walker->crouched);
    WalkerRig::hold("Crouch", false);
    rig.runFor(0.1);

    // Off the ladder sideways: no jump for a moment, and gravity again.
    WalkerRig::hold("Right");
    while (rig.walker->climbing) rig.frame();
    const float left = engine::time();
    // The button counts as not yet released, so one held while leaving the ladder can't fire a
    // jump.
    EXPECT_FALSE(rig.walker->jumpBtn);
    // The landing time is set 0.25 s ahead. Together with the 0.35 s wait after landings this
    // blocks jumps for about 0.6 s. The tolerance is one step at 50 Hz.
    EXPECT_NEAR(rig.walker->landStartTime, left + 0.25f, 0.021f);
    WalkerRig::hold("Right", false);
    rig.runFor(0.3);
    EXPECT_TRUE(rig.body->useGravity());
}

TEST(FPSRigidBodyWalker, EdgeClimbsLiftOverTheLedgeAndAreArmedAgain) {
    WalkerRig::Options o;
    o.build = [] {
        // The top is at 1.5 m, well above the 0.8 m step limit, so step climbing can't bring the
        // player up here.
        box("Ledge", {0, 0.75f, 4}, {4, 1.5f, 4});
        // Reaches from z = 1.3 to 2.2 and so overlaps the ledge's face at z = 2. The lift
        // therefore goes on until the body is over the edge.
        Ref<SceneObject> edge = trigger("EdgeClimb", {0, 1.5f, 1.75f}, {4, 2.0f, 0.9f});
        edge->add<EdgeClimbTrigger>();
        Ref<SceneObject> rearm = trigger("EdgeRearm", {0, 2.5f, 4.5f}, {4, 2, 1});
        rearm->add<EdgeClimbTriggerActivate>().triggerToActivate = edge->find<engine::BoxCollider>();
    };
    WalkerRig rig(o);
    engine::BoxCollider& edgeBox = *engine::findObject("EdgeClimb")->find<engine::BoxCollider>();
    WalkerRig::hold("Forward");
    bool climbed = false;
    for (int i = 0; i < 300 && !climbed; ++i) {
        rig.frame();
        // Standing on the ledge puts the middle at 2.5, and z = 2.2 is the far side of the
        // climbing volume. Both together mean up and across, not just lifted in front of it.
        climbed = rig.position().y > 2.4f && rig.position().z > 2.2f;
    }
    EXPECT_TRUE(climbed) << rig.position().y << " " << rig.position().z;
    rig.runFor(0.3);
    EXPECT_FALSE(rig.walker->climbing);
    // A used edge switches its own box off, so it can't lift the player again before it is armed
    // anew.
    EXPECT_FALSE(edgeBox.enabled());
    rig.runFor(1.0);  // on into the re-arming box
    EXPECT_TRUE(edgeBox.enabled());
    WalkerRig::hold("Forward", false);
}

TEST(FPSRigidBodyWalker, ClimbingTriggersWithoutAPlayerSaySoOnce) {
    struct Case { const char* name; void (*add)(SceneObject&); const char* line; };
    for (const Case& c : {Case{"ladder", [](SceneObject& o) { o.add<Ladder>(); }, "Ladder on Volume"},
                          Case{"edge climb", [](SceneObject& o) { o.add<EdgeClimbTrigger>(); }, "EdgeClimbTrigger on Volume"},
                          Case{"lean body", [](SceneObject& o) { o.add<LeanColliderDamage>(); },
                               "LeanColliderDamage on Volume"}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::LogCapture log;
        Ref<SceneObject> volume = trigger("Volume", {0, 1, 0}, {2, 2, 2});
        c.add(*volume);
        Ref<SceneObject> visitor = box("Visitor", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
        // The tag makes the visitor look like the player to the trigger. The missing main camera
        // is then the one thing wrong.
        visitor->setTag("Player");
        visitor->add<engine::RigidBody>();
        // Sixty frames with a visitor in the volume: a lookup that failed and complained on each
        // contact would log many lines.
        world.runFrames(60);
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_TRUE(log.contains("no main camera with a player"));
    }
}

// ------------------------------------------------------------------ water

TEST(FPSRigidBodyWalker, SwimsUpAtFourPerSecondToThree) {
    WalkerRig rig;
    // There is no water volume in this level, so the state written here stays as it is for the
    // whole test.
    rig.walker->swimming = rig.walker->inWater = rig.walker->belowWater = true;
    rig.walker->swimStartTime = engine::time() - 1.0f;
    WalkerRig::hold("Jump");
    rig.runFor(0.5);
    // The speed grows by 4 m/s in each second, so half a second gives 2.0.
    EXPECT_NEAR(rig.walker->swimmingVerticalSpeed, 2.0f, 0.1f);
    EXPECT_FALSE(rig.body->useGravity());
    rig.runFor(0.6);
    // After 1.1 s the growth alone would have reached 4.4; the limit holds it at exactly 3.0.
    EXPECT_FLOAT_EQ(rig.walker->swimmingVerticalSpeed, 3.0f);
    EXPECT_NEAR(rig.body->velocity().y, 3.0f, 0.1f);
    WalkerRig::hold("Jump", false);
}

TEST(FPSRigidBodyWalker, DrownsAfterHoldingBreathTooLong) {
    {
        SCOPED_TRACE("under water");
        WalkerRig rig;
        rig.walker->belowWater = rig.walker->holdingBreath = true;
        // One assignment gives the walker and the test the same moment, so the times below count
        // from the dive without an offset.
        const float dive = rig.walker->diveStartTime = engine::time();
        rig.world.runUntil(dive + 9.9);
        EXPECT_FALSE(rig.walker->drowning);
        rig.world.runUntil(dive + 10.1);
        // Drowning begins at 10 s, two thirds of the 15 s breath. The flag comes well before the
        // first damage, as the full hit points show.
        EXPECT_TRUE(rig.walker->drowning);
        EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);
        rig.world.runUntil(dive + 16.0);
        // The first loss of 7 has come by 16 s, and a second one by 17 s, leaving 100 - 14 = 86.
        EXPECT_FLOAT_EQ(rig.player->hitPoints, 93.0f);
        rig.world.runUntil(dive + 17.0);
        EXPECT_FLOAT_EQ(rig.player->hitPoints, 86.0f);
        EXPECT_FALSE(rig.player->attacker);
        rig.walker->belowWater = rig.walker->holdingBreath = false;
        rig.runFor(1.0);
        EXPECT_FALSE(rig.walker->drowning);
        // Coming up after drowning plays one gasp, and the unchanged hit points below show that no
        // late damage follows.
        EXPECT_EQ(rig.plays("PlayerGasp"), 1);
        EXPECT_FLOAT_EQ(rig.player->hitPoints, 86.0f);
    }
    {
        SCOPED_TRACE("invulnerable");
        WalkerRig rig;
        rig.player->invulnerable = true;
        rig.walker->belowWater = true;
        rig.walker->diveStartTime = engine::time();
        // As long as the other scene needed for two losses, so the full hit points are down to the
        // invulnerability and not to a short dive.
        rig.runFor(17.0);
        EXPECT_FALSE(rig.walker->drowning);
        EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);
    }
}

// ------------------------------------------------------------------ platforms

TEST(FPSRigidBodyWalker, RidesMovingPlatforms) {
    WalkerRig::Options o;
    o.start = {0, 1.3f, 0};
    o.build = [] {
        // The top is at 0.2 + 0.1 = 0.3 m, which is why the start height is 1.3.
        Ref<SceneObject> platform = box("Platform", {0, 0.2f, 0}, {4, 0.2f, 4});
        platform->add<engine::RigidBody>().setKinematic(true);
        platform->add<MovingPlatform>();
    };
    WalkerRig rig(o);
    engine::SceneObject& platform = *engine::findObject("Platform");
    // Everything after this depends on the ride, so the test stops if the player has not been
    // attached.
    ASSERT_TRUE(rig.walker->playerParented);
    EXPECT_EQ(rig.playerObj->transform().parentObject(), &platform);
    // The look object is no child of the player, so it has to be attached on its own; otherwise
    // the view would be left behind.
    EXPECT_EQ(rig.look->transform().parentObject(), &platform);
    EXPECT_EQ(rig.look->transform().localScale(), Vector3::one());
    const Vector3 start = rig.position();
    // Added after the start position is read, so no movement is lost from the measured distance.
    auto& shuttle = platform.add<TestShuttle>();
    rig.runFor(3.0);
    shuttle.speed = 0.0f;
    // 1 m/s for 3 s carries the player 3 m without any input. Neither slipping nor adding the
    // platform's motion twice would give that.
    EXPECT_NEAR(rig.position().x - start.x, 3.0f, 0.05f);
    EXPECT_NEAR(rig.position().z - start.z, 0.0f, 0.05f);
    EXPECT_TRUE(rig.walker->playerParented);

    WalkerRig::hold("Forward");
    rig.runFor(1.5);
    WalkerRig::hold("Forward", false);
    // The platform ends at z = 2 and the capsule's radius is 0.4, so beyond 2.5 no part of the
    // body is still above it.
    EXPECT_GT(rig.position().z, 2.5f);
    EXPECT_FALSE(rig.walker->playerParented);
    EXPECT_EQ(rig.playerObj->transform().parent(), nullptr);
    // Both the player and the look object have to become roots again. A view still attached would
    // be carried along by the platform.
    EXPECT_EQ(rig.look->transform().parent(), nullptr);
    // Attaching and detaching can change a local scale; it has to be one again, or the camera
    // below it would be distorted.
    EXPECT_EQ(rig.look->transform().localScale(), Vector3::one());
}

}  // namespace
