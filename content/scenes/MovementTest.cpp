// The first-person player's movement course on a 40 x 40 m floor: a lean spot by a wall, two
// towers with ladders (6 m and 5 m ledges), a 0.5 m step, a 0.5 m loose crate, a 0.9 m box, ramps
// of 30 and 50 degrees, a tunnel with a 1.6 m roof, a terrain patch, an edge climb with its
// re-arming box, a moving platform and a 20 m wall; trigger volumes sit on layer 2. The player
// prefers the first-person view here. "MovementTestCrowd" adds 40 character stand-ins for the
// benchmark. The autopilot walks, sprints, crouches, lies prone, leans, jumps, climbs both towers,
// falls off their ledges and rides the platform, logging what the walker does.
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/data/terrain_data.h"
#include "content/scenes/held_keys.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/terrain.h"
#include "player/AutoAssistController.h"
#include "player/EdgeClimbTrigger.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/Ladder.h"
#include "player/MovingPlatform.h"

namespace {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

const Color stone{0.6f, 0.58f, 0.52f, 1}, wood{0.55f, 0.38f, 0.22f, 1}, metal{0.35f, 0.37f, 0.4f, 1};

Ref<SceneObject> solid(const char* name, Vector3 centre, Vector3 size, const char* material, Color color,
                       Quaternion rotation = Quaternion::identity()) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPositionAndRotation(centre, rotation);
    o->add<engine::BoxCollider>().setSize(size);
    greybox::look(*o, "Box", size, material, color);
    return o;
}

// A trigger volume, unseen, on the layer that no shot or movement cast touches.
Ref<SceneObject> volume(const char* name, Vector3 centre, Vector3 size) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->setLayer(2);
    o->transform().setPosition(centre);
    auto& box = o->add<engine::BoxCollider>();
    box.setSize(size);
    box.setTrigger(true);
    return o;
}

// A ramp rising towards +z at `degrees`, its top surface through `centre`.
void ramp(const char* name, Vector3 centre, float degrees) {
    const Quaternion tilt = Quaternion::fromEuler(-degrees, 0, 0);
    solid(name, centre - tilt * Vector3{0, 0.1f, 0}, {3, 0.2f, 8}, "GreyboxRamp", stone, tilt);
}

// Carries the platform back and forth along x between `fromX` and `toX`.
class PlatformShuttle : public engine::Behaviour {
    ENGINE_COMPONENT(PlatformShuttle, engine::Behaviour)

public:
    float fromX = 4.0f, toX = 10.0f, speed = 1.0f;

protected:
    void onPhysicsStep() override {
        Vector3 p = transform().position();
        if (p.x >= toX) direction = -1.0f;
        if (p.x <= fromX) direction = 1.0f;
        p.x += direction * speed * engine::frameTime();
        transform().setPosition(p);
    }

private:
    float direction = 1.0f;
};

void buildCourse() {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({40, 1, 40});
    greybox::look(*floor, "Box", {40, 1, 40}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    solid("Wall", {0, 2, 19.5f}, {20, 4, 1}, "GreyboxWall", stone);

    // The lean spot, with a wall half a metre to its right.
    SceneObject::create("LeanSpot")->transform().setPosition({-10, 0, 2});
    solid("LeanWall", {-9.25f, 1.5f, 2}, {0.5f, 3, 2}, "GreyboxWall", stone);

    // Two towers: a ladder up the south face of the 6 m one and the north face of the 5 m one.
    solid("Ledge6", {-6, 3, 10}, {4, 6, 4}, "GreyboxWall", stone);
    volume("Ladder6", {-6, 3.6f, 7.6f}, {1.4f, 7.2f, 0.8f})->add<Ladder>();
    solid("Ledge5", {-2, 2.5f, 10}, {4, 5, 4}, "GreyboxWall", stone);
    volume("Ladder5", {-2, 3.1f, 12.4f}, {1.4f, 6.2f, 0.8f})->add<Ladder>();

    // Steps: a static one, a loose crate of the same height, and a box too high to step on.
    solid("Step", {-16, 0.25f, -10}, {3, 0.5f, 2}, "GreyboxStep", stone);
    Ref<SceneObject> crate = solid("Crate", {-16, 0.25f, -5}, {0.5f, 0.5f, 0.5f}, "GreyboxCrate", wood);
    crate->add<engine::RigidBody>().setMass(5.0f);
    solid("HighBox", {-16, 0.45f, 0}, {2, 0.9f, 2}, "GreyboxCrate", wood);

    ramp("Ramp30", {14, 2, -4}, 30.0f);
    ramp("Ramp50", {18, 3, -4}, 50.0f);

    // A tunnel with a 1.6 m roof.
    solid("TunnelRoof", {12, 2.1f, 13}, {3.5f, 1, 6}, "GreyboxWall", stone);
    solid("TunnelWallWest", {10, 0.8f, 13}, {0.5f, 1.6f, 6}, "GreyboxWall", stone);
    solid("TunnelWallEast", {14, 0.8f, 13}, {0.5f, 1.6f, 6}, "GreyboxWall", stone);

    // A 10 x 10 m patch of terrain, a finger's width above the floor.
    Ref<SceneObject> patch = SceneObject::create("TerrainPatch");
    patch->transform().setPosition({6, 0, -18});
    patch->add<engine::TerrainCollider>();
    auto& terrain = patch->add<engine::Terrain>();
    terrain.setData(std::make_shared<engine::TerrainData>(3, Vector3(10, 1, 10)));
    terrain.writeHeights(0, 0, 3, 3, std::vector<float>(9, 0.02f));

    // An edge climb up a 1.5 m ledge; the box on top arms it again.
    solid("EdgeLedge", {16, 0.75f, 15}, {4, 1.5f, 4}, "GreyboxWall", stone);
    Ref<SceneObject> edge = volume("EdgeClimb", {16, 1.5f, 12.6f}, {4, 2, 0.9f});
    edge->add<EdgeClimbTrigger>();
    volume("EdgeRearm", {16, 2.5f, 16}, {4, 2, 1})->add<EdgeClimbTriggerActivate>().triggerToActivate =
        edge->find<engine::BoxCollider>();

    // A kinematic platform riding back and forth.
    Ref<SceneObject> platform = solid("Platform", {4, 0.05f, 6}, {4, 0.1f, 4}, "GreyboxPlatform", metal);
    platform->add<engine::RigidBody>().setKinematic(true);
    platform->add<MovingPlatform>();
    platform->add<PlatformShuttle>();

    player_content::buildPlayerSceneParts();
    engine::create("PlayerCoreHud");
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false, false);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig", {-10, 0, -16}, Quaternion::identity());
    if (!rig) return;
    if (auto* assist = rig->findInChildren<AutoAssistController>(true)) assist->IsFpsMode = true;
    rig->setActive(true);
}

}  // namespace

ENGINE_SCENE(MovementTest, Fixture,
             "the first-person movement course: ladders, ledges, steps, ramps, a tunnel, a moving platform") {
    buildCourse();
}

// The course with 40 character stand-ins spread over the open middle of the floor.
ENGINE_SCENE(MovementTestCrowd, Fixture,
             "MovementTest with 40 character stand-ins, for the benchmark") {
    buildCourse();
    for (int i = 0; i < 40; ++i) {
        Ref<SceneObject> o = SceneObject::create("Character");
        o->setLayer(13);
        o->transform().setPosition({static_cast<float>(i % 5) * 2.0f, 0.92f, -18.0f + static_cast<float>(i / 5) * 2.0f});
        auto& capsule = o->add<engine::CapsuleCollider>();
        capsule.setRadius(0.3f);
        capsule.setHeight(1.8f);
        o->add<engine::RigidBody>().setConstraints(engine::phys::FreezeRotation);
        greybox::look(*o, "Capsule", {0.6f, 0.9f, 0.6f}, "GreyboxCharacter", {0.55f, 0.2f, 0.18f, 1});
    }
}

namespace {

using engine::Key;

// The line is made only when the log wants it.
template <class MakeText>
void movementTestSay(MakeText&& makeText) {
    engine::logInfo([&] { return "[MovementTest] " + std::string(makeText()); });
}
void movementTestSay(const char* text) {
    movementTestSay([text] { return text; });
}

const char* postureName(const FPSRigidBodyWalker& w) { return w.prone ? "prone" : (w.crouched ? "crouched" : "standing"); }

// Drives the course one leg at a time: each leg holds its keys until its goal is reached. Turning
// is not needed, so the course runs on the start facing (+z) with strafes.
class MovementPilot : public engine::Autopilot {
public:
    void frameStart() override {
        FPSRigidBodyWalker* walker = player();
        if (!walker) return;
        const Vector3 p = walker->transform().position();
        const float now = engine::time();
        switch (leg) {
            case 0: next(now > 0.8f); break;
            case 1: hold(Key::W); next(p.z > -12.0f); break;
            case 2: press(Key::LeftShift, 3); next(framesInLeg > 6); break;  // the tap, then ...
            case 3: hold(Key::LeftShift); next(p.z > -3.0f); break;           // ... the press held: sprint
            case 4: release(Key::LeftShift); press(Key::C, 3); next(walker->crouched); break;
            case 5: next(p.z > -1.2f && now - walker->lastCrouchTime > 0.7f); break;
            case 6: press(Key::C, 3); next(!walker->crouched && now - walker->lastProneTime > 0.9f); break;
            case 7: press(Key::X, 3); next(walker->prone); break;
            case 8: next(p.z > 0.0f && now - walker->lastProneTime > 0.9f); break;
            case 9: press(Key::X, 3); next(!walker->prone); break;
            case 10: next(p.z > 1.6f); break;
            case 11: release(Key::W); next(framesInLeg > 24); break;
            case 12:  // right: the wall is in the way
                if (framesInLeg == 0) movementTestSay("leaning right");
                hold(Key::E);
                next(framesInLeg > 36);
                break;
            case 13:
                if (framesInLeg == 0) movementTestSay("leaning left");
                release(Key::E);
                hold(Key::Q);
                next(framesInLeg > 36);
                break;
            case 14: release(Key::Q); press(Key::Space, 3); next(walker->jumping); break;
            case 15: next(!walker->jumping && walker->grounded && framesInLeg > 40); break;
            case 16: hold(Key::W); next(p.z > 3.6f); break;  // clear of the lean wall
            case 17: hold(Key::D); next(p.x > -6.05f); break;
            case 18: release(Key::D); next(walker->climbing); break;
            case 19: release(Key::W); hold(Key::Space); next(p.y > 7.3f); break;
            case 20: hold(Key::W); next(p.z > 8.6f); break;
            case 21: release(Key::Space); next(p.z > 12.5f && !walker->grounded); break;  // off the 6 m ledge
            case 22: release(Key::W); next(walker->grounded && p.y < 1.2f && framesInLeg > 30); break;
            case 23: hold(Key::D); next(p.x > -2.05f); break;
            case 24: release(Key::D); hold(Key::S); next(walker->climbing); break;
            case 25: release(Key::S); hold(Key::Space); next(p.y > 6.3f); break;
            case 26: hold(Key::S); next(p.z < 11.4f); break;
            case 27: release(Key::Space); next(p.z < 7.6f && !walker->grounded); break;  // off the 5 m ledge
            case 28: release(Key::S); next(walker->grounded && p.y < 1.2f && framesInLeg > 30); break;
            case 29: hold(Key::D); next(walker->playerParented); break;
            case 30: release(Key::D); next(framesInLeg > 150); break;  // ride for 2.5 s
            case 31:  // walk off its north side, on until well clear of its lane
                hold(Key::W);
                framesOff = walker->playerParented ? 0 : framesOff + 1;
                next(framesOff > 40);
                break;
            case 32: release(Key::W); break;
            default: break;
        }
        ++framesInLeg;
    }

    // Logs the walker's changes of posture, sprint, lean, climbing and platform, every landing
    // with its fall height, and every change of health.
    void frameEnd() override {
        const FPSRigidBodyWalker* walker = player();
        if (!walker || !FPSPlayer::instance) return;
        const float health = FPSPlayer::instance->hitPoints;
        if (!seen) {
            seen = true;
            lastPosture = postureName(*walker);
            lastHealth = health;
        }
        const char* posture = postureName(*walker);
        if (posture != lastPosture) movementTestSay(posture);
        if (walker->sprintActive != lastSprint) movementTestSay(walker->sprintActive ? "sprinting" : "sprint ends");
        if (walker->leanAmt != lastLean) movementTestSay([&] { return "lean " + engine::toText(walker->leanAmt, "F2"); });
        if (walker->climbing != lastClimbing) movementTestSay(walker->climbing ? "climbing" : "off the ladder");
        if (walker->playerParented != lastParented) movementTestSay(walker->playerParented ? "on the platform" : "off the platform");
        if (walker->falling) fall = walker->fallingDistance;
        if (lastFalling && !walker->falling)
            movementTestSay([&] { return "landed after a fall of " + engine::toText(fall, "F1") + " m"; });
        if (health != lastHealth) movementTestSay([&] { return "health " + engine::toText(health, "F1"); });
        lastPosture = posture;
        lastSprint = walker->sprintActive;
        lastLean = walker->leanAmt;
        lastClimbing = walker->climbing;
        lastParented = walker->playerParented;
        lastFalling = walker->falling;
        lastHealth = health;
    }

private:
    FPSRigidBodyWalker* player() const {
        return FPSPlayer::instance ? FPSPlayer::instance->FPSWalkerComponent.get() : nullptr;
    }
    void next(bool done) {
        if (!done) return;
        if (pressed != Key::None) release(pressed);
        pressed = Key::None;
        ++leg;
        framesInLeg = -1;
    }
    void hold(Key key) { keys.hold(key); }
    void release(Key key) { keys.release(key); }
    // Down for `frames` frames from the leg's start, then up (at the latest when the leg ends).
    void press(Key key, int frames) {
        if (framesInLeg == 0) {
            hold(key);
            pressed = key;
        }
        if (framesInLeg == frames) {
            release(key);
            pressed = Key::None;
        }
    }

    int leg = 0;
    int framesInLeg = 0;
    Key pressed = Key::None;
    int framesOff = 0;
    pilot_keys::HeldKeys keys;
    bool seen = false;
    const char* lastPosture = "";
    bool lastSprint = false, lastClimbing = false, lastParented = false, lastFalling = false;
    float lastLean = 0.0f, lastHealth = 0.0f, fall = 0.0f;
};

}  // namespace

ENGINE_AUTOPILOT(MovementTest, MovementPilot,
                 "MovementTest: walks, sprints, crouches, leans, jumps, climbs, falls and rides the platform")
