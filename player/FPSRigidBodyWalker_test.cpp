#include "player/FPSRigidBodyWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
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
#include "engine/testing/world.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "player/InputControlFPS.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"

// Stands in for the first-person camera: the view eases to the walker's posture height with the
// walker's easing speed, as the camera control does.
class ViewHeightFollower : public engine::Behaviour {
    ENGINE_COMPONENT(ViewHeightFollower, engine::Behaviour)

public:
    engine::Ref<FPSRigidBodyWalker> walker;
    engine::Ref<engine::Transform> look;
    float dampOrg = 0.89f, velocity = 0.0f;

protected:
    void onLateFrame() override {
        if (!walker || !look) return;
        dampOrg = engine::mathf::smoothDamp(dampOrg, walker->midPos, velocity, walker->camDampSpeed,
                                            engine::frameTime());
        look->setPosition(walker->transform().position() + engine::Vector3::up() * dampOrg);
    }
};

namespace {

using engine::Input;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

Ref<SceneObject> box(const char* name, Vector3 centre, Vector3 size, int layer = 0) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->setLayer(layer);
    o->transform().setPosition(centre);
    o->add<engine::BoxCollider>().setSize(size);
    return o;
}

float horizontalSpeed(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The movement rig on a 40 x 40 m floor: the player (body, capsule, walker, input, player core)
// standing at the origin, the look object with the main camera (camera control and animator),
// an inventory with a rifle in the hands, the aim assist preferring first person, and the
// one-shot sound pool.
struct WalkerRig {
    engine::test::World world;
    Ref<SceneObject> floor, playerObj, look, cam;
    Ref<engine::RigidBody> body;
    Ref<engine::CapsuleCollider> capsule;
    Ref<FPSRigidBodyWalker> walker;
    Ref<InputControlFPS> input;
    Ref<FPSPlayer> player;
    Ref<SmoothMouseLook> mouseLook;
    Ref<PlayerCameraControl> camControl;
    Ref<engine::Animator> camAnimator;
    Ref<AutoAssistController> assist;
    Ref<PlayerWeapons> weapons;
    Ref<WeaponBehavior> rifle;
    Ref<ZirObjectPool> pool;

    struct Options {
        Vector3 start{0, 1, 0};
        void (*tune)(FPSRigidBodyWalker&) = nullptr;  // scene data set before the walker starts
        bool settle = true;                           // run past the first half second
    };
    WalkerRig() : WalkerRig(Options{}) {}
    explicit WalkerRig(const Options& o) {
        Input::loadMap();
        floor = box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        Ref<SceneObject> poolObj = world.spawnObject("ObjectPool");
        pool = poolObj->add<ZirObjectPool>();
        pool->objRegistry.resize(1);
        pool->objRegistry[0].prefab = engine::Templates::get("PooledAudio");
        pool->objRegistry[0].poolSize = 40;

        look = world.spawnObject("CameraParent");
        look->transform().setPosition(o.start + Vector3{0, 0.89f, 0});
        mouseLook = look->add<SmoothMouseLook>();
        cam = SceneObject::create("Main Camera", *look);
        cam->setTag("MainCamera");
        cam->add<engine::Camera>();
        camAnimator = cam->add<engine::Animator>();
        camAnimator->setController("PlayerCamera");
        camControl = cam->add<PlayerCameraControl>();
        camControl->mainCameraTransform = cam->transform();

        Ref<SceneObject> holder = SceneObject::create("Weapons", *cam);
        holder->setActive(false);
        weapons = holder->add<PlayerWeapons>();
        for (const char* name : {"Hands", "Rifle"}) {
            Ref<SceneObject> w = SceneObject::create(name, *holder);
            w->add<WeaponBehavior>().haveWeapon = true;
            w->setActive(false);
            weapons->weaponOrder.push_back(w);
        }
        rifle = weapons->weaponOrder[1]->find<WeaponBehavior>();
        weapons->backupWeapon = 1;
        camControl->weaponObj = holder;

        playerObj = world.spawnObject("Player");
        playerObj->setLayer(11);
        playerObj->setTag("Player");
        playerObj->transform().setPosition(o.start);
        body = playerObj->add<engine::RigidBody>();
        body->setDrag(0.0f);
        capsule = playerObj->add<engine::CapsuleCollider>();
        capsule->setRadius(0.4f);
        capsule->setHeight(2.0f);
        walker = playerObj->add<FPSRigidBodyWalker>();
        walker->clipMask = ~(engine::LayerMask::of(2) | engine::LayerMask::of(11) | engine::LayerMask::of(13));
        if (o.tune) o.tune(*walker);
        input = playerObj->add<InputControlFPS>();
        player = playerObj->add<FPSPlayer>();
        player->mainCamObj = cam;
        player->PlayerWeaponsComponent = weapons;
        player->jumpfx = engine::AudioClip::find("PlayerJump");
        player->catchBreath = engine::AudioClip::find("PlayerCatchBreath");
        player->gasp = engine::AudioClip::find("PlayerGasp");
        camControl->playerObj = playerObj;
        holder->setActive(true);

        auto& follower = cam->add<ViewHeightFollower>();
        follower.walker = walker;
        follower.look = look->transform();
        assist = world.spawn<AutoAssistController>("AimAssist");
        assist->IsFpsMode = true;
        if (o.settle) world.runUntil(0.6);
    }

    static void hold(const char* button, bool held = true) { Input::state().setVirtualButton(button, held); }
    static void stick(float x, float y) {
        Input::state().setVirtualAxis("Joystick Move X", x, true);
        Input::state().setVirtualAxis("Joystick Move Y", y, true);
    }
    void runFor(double seconds) { world.runUntil(engine::realTime() + seconds); }
    // One press: held for a frame, then let go.
    void tap(const char* button) {
        hold(button);
        world.frame();
        hold(button, false);
        world.frame();
    }
    Vector3 position() const { return playerObj->transform().position(); }
    // One-shot sounds played so far with this clip (each play takes the next pooled object).
    int plays(const char* clip) const {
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
    EXPECT_NEAR(w.playerHeightMod, -0.24f, 1e-5f);
    EXPECT_NEAR(w.capsuleCheckRadius, 0.36f, 1e-5f);
    EXPECT_NEAR(w.capsuleCastHeight, 0.9f, 1e-5f);
    EXPECT_NEAR(w.rayCastHeight, 2.6f, 1e-5f);
    EXPECT_NEAR(w.jumpSpeed, 4.0f / 1.12f, 1e-4f);
    EXPECT_FLOAT_EQ(w.staminaForSprintAmt, 5.0f);
    EXPECT_EQ(rig.body->constraints() & engine::phys::FreezeRotation, engine::phys::FreezeRotation);
    EXPECT_TRUE(rig.body->useGravity());
    EXPECT_TRUE(w.grounded);
    EXPECT_NEAR(rig.position().y, 1.0f, 0.02f);  // resting on the floor
}

TEST(FPSRigidBodyWalker, SprintTapLengthComesFromTheMode) {
    struct Case { int mode; float delay; };
    for (const Case& c : {Case{0, 0.0f}, Case{1, 999.0f}, Case{2, 0.4f}}) {
        SCOPED_TRACE(c.mode);
        static int mode;
        mode = c.mode;
        WalkerRig rig({.tune = [](FPSRigidBodyWalker& w) { w.sprintMode = mode; w.sprintDelay = 7.0f; }});
        EXPECT_FLOAT_EQ(rig.walker->sprintDelay, c.delay);
    }
}

// Scene data that cannot work: one error line naming the object and the field, and a walker that
// still moves sanely.
TEST(FPSRigidBodyWalker, BadTuningIsReplacedWithOneErrorLine) {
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
        engine::LogCapture log;
        static void (*tune)(FPSRigidBodyWalker&);
        tune = c.tune;
        WalkerRig rig({.tune = [](FPSRigidBodyWalker& w) { tune(w); }});
        WalkerRig::hold("Forward");
        rig.runFor(1.0);
        int lines = 0;
        for (const engine::LogLine& l : log.lines())
            if (l.level == engine::LogLevel::Error && l.text.find("FPSRigidBodyWalker on Player") != std::string::npos) {
                ++lines;
                EXPECT_NE(l.text.find(c.field), std::string::npos) << l.text;
            }
        EXPECT_EQ(lines, 1);
        EXPECT_TRUE(c.check(rig));
        const Vector3 v = rig.body->velocity();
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
    world.runFrames(30);
    int lines = 0;
    for (const engine::LogLine& l : log.lines()) lines += l.text.find("FPSRigidBodyWalker on Player") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.contains("FPSRigidBodyWalker on Player: needs a rigid body"));
    EXPECT_EQ(o->transform().position(), Vector3{});
}

// ------------------------------------------------------------------ locomotion

struct SpeedCase {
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
    rig.runFor(2.0);
    const Vector3 from = rig.position();
    rig.runFor(1.0);
    const Vector3 moved = rig.position() - from;
    EXPECT_NEAR(horizontalSpeed(moved), c.speed, 0.1f);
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
             SpeedCase{"restarting", 0, 1, [](WalkerRig& r) { r.player->restarting = true; }, 0.0f},
             SpeedCase{"dead at half a hit point", 0, 1, [](WalkerRig& r) { r.player->hitPoints = 0.5f; }, 0.0f},
             SpeedCase{"alive at exactly one hit point", 0, 1, [](WalkerRig& r) { r.player->hitPoints = 1.0f; }, 4.0f},
         })
        expectSteadySpeed(c);
}

TEST(FPSRigidBodyWalker, TurnsWithTheLookAndWalksWhereItFaces) {
    WalkerRig rig;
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
    EXPECT_EQ(rig.capsule->material().frictionCombine, engine::Combine::Maximum);
    EXPECT_FLOAT_EQ(rig.capsule->material().staticFriction, 1.0f);
    WalkerRig::hold("Forward");
    rig.runFor(0.3);
    EXPECT_TRUE(rig.walker->moving);
    EXPECT_EQ(rig.capsule->material().frictionCombine, engine::Combine::Minimum);
    EXPECT_FLOAT_EQ(rig.capsule->material().dynamicFriction, 0.01f);
    WalkerRig::hold("Forward", false);
    rig.runFor(0.5);
    EXPECT_FALSE(rig.walker->moving);
    EXPECT_EQ(rig.capsule->material().frictionCombine, engine::Combine::Maximum);
    EXPECT_LT(horizontalSpeed(rig.body->velocity()), 0.05f);
}

// A wall ahead stops forward input in the very step the sweep meets it; backing off still works,
// and a loose crate is pushed instead.
TEST(FPSRigidBodyWalker, WallsCutForwardInputButNotBackwardOrLooseBodies) {
    {
        SCOPED_TRACE("wall");
        WalkerRig rig;
        box("Wall", {0, 1, 3}, {10, 2, 0.5f});
        WalkerRig::hold("Forward");
        rig.runFor(0.1);
        ASSERT_EQ(rig.walker->inputY, 1.0f);
        float lastInput = 1.0f;
        for (int i = 0; i < 120 && lastInput != 0.0f; ++i) {
            rig.world.frame();
            lastInput = rig.walker->inputY;
        }
        EXPECT_EQ(lastInput, 0.0f);
        EXPECT_EQ(rig.walker->inputYSmoothed, 0.0f);  // at once, not eased
        EXPECT_LT(rig.position().z + 0.4f, 2.75f);  // never into the wall
        EXPECT_EQ(rig.walker->InputYLerpSpeed, 128.0f);
        WalkerRig::hold("Forward", false);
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
        crate->add<engine::RigidBody>().setMass(2.0f);
        WalkerRig::hold("Forward");
        rig.runFor(0.1);
        bool cut = false;
        for (int i = 0; i < 90; ++i) {
            rig.world.frame();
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
    EXPECT_LT(InputControlFPS::staticType().order, FPSRigidBodyWalker::staticType().order);
    EXPECT_LT(FPSRigidBodyWalker::staticType().order, FPSPlayer::staticType().order);
    WalkerRig rig;
    WalkerRig::hold("Crouch");
    rig.world.frame();
    EXPECT_TRUE(rig.input->crouchHold);
    EXPECT_TRUE(rig.walker->crouched);
    WalkerRig::hold("Crouch", false);
}

}  // namespace
