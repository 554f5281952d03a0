// The drop-in: the ride and the jump, the free fall and the glider, the landing and its hand-over.
#include "modes/battleroyale/PlayerLanding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "modes/battleroyale/DropCameras.h"
#include "modes/battleroyale/LandingController.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "player/SmoothMouseLook.h"

namespace player_landing_test {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Counts the raises of the events it is bound to.
class DropEventCounter : public engine::Behaviour {
    ENGINE_COMPONENT(DropEventCounter, engine::Behaviour)

public:
    void Count() { ++count; }
    int count = 0;
};

// An inactive object with one component, set up by the caller before it wakes.
template <class T>
T& dormant(const char* name, Ref<SceneObject>& out, engine::Transform* parent = nullptr) {
    out = parent ? SceneObject::create(name, parent->object()) : SceneObject::create(name);
    // Switched off before the component is added, so it does not wake until the caller has filled
    // in its references and activates the object through out.
    out->setActive(false);
    return out->add<T>();
}

// The box reaches half its size to each side of the centre: a centre at y = -0.5 with height 1
// puts the top at 0.
Ref<SceneObject> dropBox(const char* name, Vector3 centre, Vector3 size) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(centre);
    o->add<engine::BoxCollider>().setSize(size);
    return o;
}

// Flat ground with its top at y = 0, the falling character at `start` under its drop camera (held
// by a rig object, with the orbit script), and a first-person player far off with his look
// switched off and the placement service that hands over at the landing.
struct DropRig {
    // Declared first so that it is constructed before the objects below and destroyed after the
    // references to them.
    engine::test::World world;
    Ref<SceneObject> ground, cameraHolder, cameraObj, character, playerObj, tip, tracker;
    Ref<PlayerLanding> landing;
    Ref<SmoothRotateAroundTarget> orbit;
    Ref<SmoothMouseLook> look;
    Ref<DropEventCounter> opened, landed;

    explicit DropRig(Vector3 start) {
        ground = dropBox("Ground", {0, -0.5f, 0}, {4000, 1, 4000});
        playerObj = world.spawnObject("Player");
        playerObj->transform().setPosition({500, 1, 500});
        auto& body = playerObj->add<engine::RigidBody>();
        // Kinematic and without gravity, the player stays put, so a changed position later must
        // come from the hand-over.
        body.setKinematic(true);
        body.setUseGravity(false);
        look = world.spawn<SmoothMouseLook>("Look");
        // Off from the start, so that finding it enabled later proves the landing did it.
        look->setEnabled(false);
        auto updater = world.spawn<PlayerPositinUpdater>("Updater");
        // Leaves the call made by the landing as the one that places the player.
        updater->updateOnStart = false;
        updater->useYTransform = true;
        updater->fpsPlayer = playerObj->transform();
        updater->playeRotationControl = look;
        tip = world.spawnObject("AutoAimTip");
        tip->setActive(false);
        tracker = world.spawnObject("MinimapTracker");
        // The counter stands in here as a plain behaviour with an enabled flag; its count is not
        // used.
        auto& trackerPart = tracker->add<DropEventCounter>();
        trackerPart.setEnabled(false);
        auto counters = world.spawnObject("Counters");
        // One counter for each event, so a raise of one cannot hide a missing raise of the other.
        opened = counters->add<DropEventCounter>();
        landed = counters->add<DropEventCounter>();

        auto& fall = dormant<PlayerLanding>("Character", character);
        character->transform().setPosition(start);
        cameraHolder = world.spawnObject("DropRig");
        // The camera gets a parent so that its release from it, when the glider opens, can be
        // observed.
        auto& turn = dormant<SmoothRotateAroundTarget>("DropCamera", cameraObj, &cameraHolder->transform());
        cameraObj->add<engine::Camera>();
        turn.target = character->transform();
        orbit = turn;
        fall.PlayerLandingCamera = cameraObj->find<engine::Camera>();
        fall.WindSound = character->add<engine::AudioSource>();
        fall.WindSound->playOnEnable = false;
        // Both speeds default to 0. Two different values let the expected numbers show which axis
        // moved the character.
        fall.MoveForwardSpeed = 8.0f;
        fall.MoveLeftRightSpeed = 6.0f;
        fall.PlayerPositionUpdaterComponent = updater;
        fall.SmouthMouseLookComponent = look;
        fall.minimapPlayerTracker = trackerPart;
        fall.AutoAimDownPopUp = tip;
        fall.OnGliderOpened.bind(*opened, "Count");
        fall.OnLowerGroundDetected.bind(*landed, "Count");
        landing = fall;
        // Activated last, when all references and event bindings are in place, because
        // PlayerLanding looks up the orbit script as it starts.
        cameraObj->setActive(true);
        character->setActive(true);
    }
    ~DropRig() {
        // The input state is shared by the whole process, so an axis left set here would steer the
        // character of the next test.
        for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"})
            engine::Input::state().setVirtualAxis(axis, 0.0f, false);
    }
    Vector3 at() const { return character->transform().position(); }
    // Descent and forward speed over one frame, units/s.
    std::pair<float, float> speeds() {
        // Runs a frame itself, so each call moves the world on. Descent is positive downwards, and
        // the second value is the length of the whole horizontal movement, sideways included.
        const Vector3 before = at();
        world.frame();
        const Vector3 moved = at() - before;
        const float dt = engine::frameTime();
        return {-moved.y / dt, std::hypot(moved.x, moved.z) / dt};
    }
};

}  // namespace player_landing_test

// The macro takes the qualified name at global scope, so the namespace is closed before it and
// opened again after it. Registering Count by name is what lets DropRig bind it as a string.
ENGINE_METHODS(player_landing_test::DropEventCounter, Count)

namespace player_landing_test {

TEST(PlayerLanding, DescentAndForwardSpeedInTheFallAndUnderTheGlider) {
    struct Row {
        const char* name;
        float vertical, horizontal;
        float fallDescent, fallForward, glideDescent, glideForward;
    };
    // Fall descent is 20 * (1 + |vertical|) and glide descent is 10 whatever the stick does.
    // Horizontal speed is 8 for a full vertical axis of either sign and 6 for a full sideways one,
    // before and after the glider opens.
    for (const Row& c : {Row{"no input: 20 then 10", 0, 0, 20, 0, 10, 0},
                         Row{"stick forward: twice the descent and forward", 1, 0, 40, 8, 10, 8},
                         Row{"stick back also moves forward", -1, 0, 40, 8, 10, 8},
                         Row{"sideways only: no faster descent", 0, 1, 20, 6, 10, 6}}) {
        SCOPED_TRACE(c.name);
        DropRig rig({0, 400, 0});
        engine::Input::state().setVirtualAxis("Vertical", c.vertical, true);
        engine::Input::state().setVirtualAxis("Horizontal", c.horizontal, true);
        // At 60 frames a second this is 2.5 s. The fastest rows fall about 100 units in that time,
        // from 400 to around 300, which leaves the glider closed for the free fall measurement.
        rig.world.runFrames(150);  // the smoothed input has settled
        ASSERT_FALSE(rig.landing->GliderOpened);
        auto [fall, forward] = rig.speeds();
        EXPECT_NEAR(fall, c.fallDescent, 0.05f);
        EXPECT_NEAR(forward, c.fallForward, 0.05f);
        while (!rig.landing->GliderOpened) rig.world.frame();
        // The distance is taken before the frame's movement. Even at 40 units/s a 60 Hz frame
        // covers just 0.67 units, so the first value at or below 100 is still above 99.
        EXPECT_LE(rig.landing->distance, 100.0f);
        EXPECT_GT(rig.landing->distance, 99.0f);  // it opened on the first frame at or below 100
        // The opening frame moved with GliderFactor 1, chosen before the glider opened, so the
        // speeds are measured later than that.
        rig.world.frame();
        auto [glide, glideForward] = rig.speeds();
        EXPECT_NEAR(glide, c.glideDescent, 0.05f);
        EXPECT_NEAR(glideForward, c.glideForward, 0.05f);
        EXPECT_EQ(rig.opened->count, 1);
        EXPECT_FLOAT_EQ(rig.landing->LandingSpeed, 10.0f);
    }
}

TEST(PlayerLanding, TheGliderOpensOnceAtTheFirstFrameInReachEvenAtTheStartOfTheFall) {
    // A start at 90 is already below the opening distance of 100, so there is no free fall first.
    DropRig rig({0, 90, 0});
    rig.world.frame();
    // The first frame sets GliderFactor to 1 and then opens the glider; it takes this second frame
    // to bring the factor to 0.
    rig.world.frame();
    EXPECT_TRUE(rig.landing->GliderOpened);
    EXPECT_EQ(rig.landing->GliderFactor, 0);
    EXPECT_FALSE(rig.orbit->enabled());                               // the orbit gives way
    EXPECT_EQ(rig.cameraObj->transform().parent(), nullptr);          // to the chase camera
    // The character stays below 100 all this time, so a repeated opening would show up as a second
    // raise and a speed of 5.
    rig.world.runFrames(30);
    EXPECT_EQ(rig.opened->count, 1);
    EXPECT_FLOAT_EQ(rig.landing->LandingSpeed, 10.0f);  // halved once only
    // The chase camera closes in on its place behind and above the character.
    const Vector3 behind = rig.at() + rig.character->transform().rotation() * Vector3{0, 5, -10};
    // The gap is compared with a later one and not with zero, because the place sinks with the
    // character. At a descent of 10 units/s and a follow speed of 2 the camera trails it by about
    // 5 units even when settled.
    const float before = (rig.cameraObj->transform().position() - behind).magnitude();
    rig.world.runFrames(60);
    const Vector3 behindNow = rig.at() + rig.character->transform().rotation() * Vector3{0, 5, -10};
    EXPECT_LT((rig.cameraObj->transform().position() - behindNow).magnitude(), before);
}

TEST(PlayerLanding, TheLandingComesWithinTheDetectionRadiusOfAnyColliderAndHandsOver) {
    struct Row {
        const char* name;
        bool pillar;
        float landedHeight;
    };
    // Both rows start at 95, where the glider opens at once. Over open ground the sphere of radius
    // 50 first touches y = 0 at height 50. The pillar's near face is at x = 45.5 - 0.5 = 45,
    // inside the radius while the ground is still 95 away.
    for (const Row& c : {Row{"over open ground: 50 above it", false, 50.0f},
                         Row{"beside a pillar 45 away: at once, high above the ground", true, 95.0f}}) {
        SCOPED_TRACE(c.name);
        DropRig rig({0, 95, 0});
        if (c.pillar) dropBox("Pillar", {45.5f, 95, 0}, {1, 1, 1});
        // A height neither row expects, so a loop that never ran could not pass for a landing.
        float landedAt = -1.0f;
        // The frame limit ends the test if no landing comes. Sinking 45 units at 10 units/s takes
        // 4.5 s, about 270 frames at 60 a second, well within 2000.
        for (int i = 0; i < 2000 && !rig.landing->LowerGroundDetected; ++i) {
            rig.world.frame();
            landedAt = rig.at().y;
        }
        ASSERT_TRUE(rig.landing->LowerGroundDetected);
        // The tolerance leaves room for one frame of descent, 10 / 60 = 0.17 units.
        EXPECT_NEAR(landedAt, c.landedHeight, 0.3f);
        EXPECT_EQ(rig.landed->count, 1);
        // The first-person player stands where the character landed, his look and minimap on.
        EXPECT_LT((rig.playerObj->transform().position() - rig.at()).magnitude(), 1e-3f);
        EXPECT_TRUE(rig.look->enabled());
        EXPECT_TRUE(rig.tracker->find<DropEventCounter>()->enabled());
        // The character goes on sinking after the landing, so colliders remain within the radius
        // and the flag alone prevents a second raise.
        rig.world.runFrames(60);
        EXPECT_EQ(rig.landed->count, 1);  // once, though the character stays in reach
    }
}

TEST(PlayerLanding, TheTipAfterTheLandingShowsInTheFirstBattleRoyaleOnly) {
    for (int match = 0; match < 2; ++match) {
        SCOPED_TRACE(match == 0 ? "first landing" : "a later landing");
        // At 45 the ground is already within the radius of 50, so glider and landing come together
        // at the start.
        DropRig rig({0, 45, 0});
        // The second round writes the value itself and so does not depend on what the first round
        // left stored.
        if (match == 1) engine::Prefs::setInt("AutoDialoguePopUp", 1);  // as the first one left it
        rig.world.runFrames(10);
        ASSERT_TRUE(rig.landing->LowerGroundDetected);
        // The tip is due 2 s after the landing. At 60 frames a second at most 0.17 s has passed,
        // and 0.17 + 1.8 = 1.97 is still too early; the further 0.4 s below goes past the mark.
        rig.world.runUntil(engine::time() + 1.8);
        EXPECT_FALSE(rig.tip->activeSelf());
        rig.world.runUntil(engine::time() + 0.4);
        EXPECT_EQ(rig.tip->activeSelf(), match == 0);
        EXPECT_EQ(engine::Prefs::getInt("AutoDialoguePopUp"), 1);
    }
}

TEST(PlayerLanding, UnderTheGliderTheLookAxisTurnsTheCharacter) {
    DropRig rig({0, 99, 0});
    // With 1 in place of 50 the landing stays out of the way while the turn is measured.
    rig.landing->OnFallGroundDetectionRadius = 1.0f;
    rig.world.frame();
    ASSERT_TRUE(rig.landing->GliderOpened);
    engine::Input::state().setVirtualAxis("Mouse X", 1.0f, true);
    // At full input the turn is about 100 degrees per second, so one second of frames ends well
    // between the two bounds.
    rig.world.runFrames(60);
    const float yaw = rig.character->transform().euler().y;
    // A turn to the left would read as a negative angle or as one above 180, and either fails one
    // of the two checks.
    EXPECT_GT(yaw, 10.0f);
    EXPECT_LT(yaw, 180.0f);  // to the right
    // The path bends with the facing: the character moves along its new forward.
    engine::Input::state().setVirtualAxis("Mouse X", 0.0f, false);
    engine::Input::state().setVirtualAxis("Vertical", 1.0f, true);
    // Gives the smoothed vertical input time to build up, so the next frame has a clear forward
    // movement.
    rig.world.runFrames(120);
    const Vector3 before = rig.at();
    rig.world.frame();
    const Vector3 moved = rig.at() - before;
    const Vector3 facing = rig.character->transform().forward();
    // The dot product uses x and z alone, which keeps the steady descent out of the comparison.
    EXPECT_GT(moved.x * facing.x + moved.z * facing.z, 0.0f);
}

// A ride: the craft, three start points, two region tags, the jump button and the falling character.
struct RideRig {
    engine::test::World world;
    Ref<SceneObject> craft, character, podCamera, followCamera, button, jumpPoint;
    std::vector<Ref<SceneObject>> starts, tags;
    Ref<LandingController> controller;
    Ref<SmoothMouseLook> look;

    RideRig() {
        craft = world.spawnObject("Craft");
        craft->add<ShipPod>();
        for (int i = 0; i < 3; ++i) {
            Ref<SceneObject> s = world.spawnObject("CraftStart" + std::to_string(i));
            s->transform().setPosition({100.0f * static_cast<float>(i), 300, -200});
            // Each point has its own position and heading (0, 90 and 180 degrees), so the pose
            // copied to the craft tells which one was picked.
            s->transform().setEuler({0, 90.0f * static_cast<float>(i), 0});
            starts.push_back(s);
        }
        // The tags sit at different heights and far below the craft, so one that tilted up towards
        // it would fail the level check.
        for (Vector3 at : {Vector3{0, 20, 100}, Vector3{-80, 5, 0}}) {
            Ref<SceneObject> t = world.spawnObject("RegionTag");
            t->transform().setPosition(at);
            tags.push_back(t);
        }
        character = world.spawnObject("Character");
        // Inactive until the release, which makes his active flag the sign that the jump took
        // place.
        character->setActive(false);
        podCamera = world.spawnObject("PodCamera");
        followCamera = world.spawnObject("FollowCamera");
        followCamera->setActive(false);
        button = world.spawnObject("DivingButton");
        // A child of the craft, so the jump point flies along 3 units below it and the release has
        // to read its current place.
        jumpPoint = SceneObject::create("JumpPoint", *craft);
        jumpPoint->transform().setLocalPosition({0, -3, 0});
        look = world.spawn<SmoothMouseLook>("Look");
        auto& ride = dormant<LandingController>("LandingController", controllerObj);
        for (const auto& s : starts) ride.PlainSpawnPositions.push_back(s->transform());
        for (const auto& t : tags) ride.AreaTags.push_back(t->transform());
        ride.PlayerJetPot = craft;
        ride.MainPodCamera = podCamera;
        ride.PlayerFollowCamera = followCamera;
        ride.PlayerSpawnPoint = jumpPoint->transform();
        ride.PlayerCharacter = character;
        ride.MouseLookComponent = look;
        ride.DivingButton = button;
        controller = ride;
        controllerObj->setActive(true);
    }
    // Matches within 0.001 units, so it finds a point only while the craft is still on it; -1
    // means it stands on none.
    int startIndex() const {
        for (size_t i = 0; i < starts.size(); ++i)
            if ((starts[i]->transform().position() - craft->transform().position()).magnitude() < 1e-3f) return static_cast<int>(i);
        return -1;
    }
    // Although declared last, it can be used in the constructor body, since all members are
    // constructed before the body runs.
    Ref<SceneObject> controllerObj;
};

TEST(LandingController, TheRideStartsOnAStartPointAndTheTimerReleasesTheCharacter) {
    engine::LogCapture log;
    RideRig rig;
    rig.world.frame();
    EXPECT_TRUE(engine::test::hasLine(log, "spawn jet : 0"));
    const int start = rig.startIndex();
    ASSERT_GE(start, 0);
    EXPECT_FALSE(rig.look->enabled());
    EXPECT_EQ(engine::Screen::frameRateTarget(), 60);
    // The start is random, so heading and position are recorded from the craft and not written as
    // fixed numbers.
    const Vector3 facing = rig.craft->transform().forward();
    const Vector3 from = rig.craft->transform().position();
    rig.world.runUntil(1.0);
    // One second at ShipPod's default speed; the tolerance covers a frame of about 0.17 units more
    // or less.
    EXPECT_NEAR((rig.craft->transform().position() - from).magnitude(), 10.0f, 0.2f);  // 10 units/s
    EXPECT_GT(Vector3::dot((rig.craft->transform().position() - from).normalized(), facing), 0.999f);
    // The tags face the craft, level.
    for (const auto& tag : rig.tags) {
        const Vector3 to = rig.craft->transform().position() - tag->transform().position();
        const Vector3 flat = Vector3{to.x, 0, to.z}.normalized();
        EXPECT_NEAR(tag->transform().forward().y, 0.0f, 1e-4f);
        // The tags turned once, at 0.25 s, and the craft has flown about 7.5 units since. Over the
        // 200 units and more between them that is a small angle, which 0.99 allows for.
        EXPECT_GT(Vector3::dot(tag->transform().forward(), flat), 0.99f);
    }
    // Just before and just after 10 s, so the release is pinned to the timer.
    rig.world.runUntil(9.9);
    EXPECT_FALSE(rig.controller->IsReleased);
    EXPECT_FALSE(rig.character->activeSelf());
    rig.world.runUntil(10.1);
    EXPECT_TRUE(rig.controller->IsReleased);
    EXPECT_TRUE(rig.character->activeSelf());
    // Where the jump point was at the release (the craft has flown on for a tenth of a second since).
    EXPECT_LT((rig.character->transform().position() - rig.jumpPoint->transform().position()).magnitude(), 1.2f);
    EXPECT_FALSE(rig.podCamera->activeSelf());
    EXPECT_FALSE(rig.button->activeSelf());
    EXPECT_TRUE(rig.followCamera->activeSelf());
    EXPECT_EQ(rig.followCamera->transform().parent(), &rig.character->transform());
}

TEST(LandingController, TheButtonJumpsOnceAndTheLaterTimerDoesNothing) {
    RideRig rig;
    rig.world.runUntil(3.0);
    rig.controller->ReleasePlayer();
    ASSERT_TRUE(rig.character->activeSelf());
    // Position and button are changed by hand so that a second release would be seen: it would
    // move the character back to the jump point and hide the button again.
    rig.character->transform().setPosition({7, 50, 7});  // falling by now
    rig.button->setActive(true);
    // Runs past the 10 s timer, which is still booked after the early jump.
    rig.world.runUntil(10.5);
    EXPECT_EQ(rig.character->transform().position(), (Vector3{7, 50, 7}));
    EXPECT_TRUE(rig.button->activeSelf());
}

TEST(LandingController, WithoutCraftStartsOrCharacterTheRideSaysSoAndGoesOn) {
    engine::LogCapture log;
    engine::test::World world;
    Ref<SceneObject> o;
    // None of the scene references are filled in, so this also covers the null checks in the
    // start, the tags and the release.
    auto& ride = dormant<LandingController>("LandingController", o);
    o->setActive(true);
    world.runUntil(10.5);
    // The flag is set before the character is looked at, so the ride counts as released even with
    // nobody to jump.
    EXPECT_TRUE(ride.IsReleased);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "has no PlayerJetPot"), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "has no PlayerCharacter"), 1);
}

TEST(SmoothRotateAroundTarget, OrbitsItsTargetAtItsDistanceWithThePitchKeptWithinAQuarterTurn) {
    engine::test::World world;
    Ref<SceneObject> target = world.spawnObject("Target");
    target->transform().setPosition({3, 50, -2});
    Ref<SceneObject> o;
    auto& turn = dormant<SmoothRotateAroundTarget>("Orbit", o);
    turn.target = target->transform();
    o->setActive(true);
    EXPECT_FLOAT_EQ(turn.currentRotation.y, 3.0f);
    engine::Input::state().setVirtualAxis("Mouse X", 1.0f, true);
    engine::Input::state().setVirtualAxis("Mouse Y", -1.0f, true);  // pitch up, far past the limit
    // Long enough at full input to reach the pitch limit; the lower bound of 80 shows that the
    // pitch really moved and was then held.
    world.runFrames(600);
    EXPECT_LE(turn.currentRotation.y, 90.0f);
    EXPECT_GT(turn.currentRotation.y, 80.0f);
    engine::Input::state().setVirtualAxis("Mouse X", 0.0f, false);
    engine::Input::state().setVirtualAxis("Mouse Y", 0.0f, false);
    // With the axes released the orbit gets time to settle before its distance and direction are
    // checked.
    world.runFrames(120);
    const Vector3 to = target->transform().position() - o->transform().position();
    EXPECT_NEAR(to.magnitude(), 5.0f, 0.05f);
    EXPECT_GT(Vector3::dot(o->transform().forward(), to.normalized()), 0.999f);
}

TEST(SmoothRotateAroundTarget, WithoutATargetItSaysSoAndStandsStill) {
    engine::LogCapture log;
    engine::test::World world;
    auto turn = world.spawn<SmoothRotateAroundTarget>("Orbit");
    world.runFrames(10);
    // Ten frames and still one line: the message must not repeat every frame.
    EXPECT_EQ(engine::test::linesExactly(log, "No target assigned to rotate around."), 1);
    EXPECT_EQ(turn->transform().position(), Vector3{});
}

TEST(RegionTagFader, TheNamesFadeBetweenTheTwoHeightsAndGoForGoodAtZero) {
    struct Row {
        const char* name;
        float height, alpha;
        bool stays;
    };
    // The band runs from 50 down to 5, so 27.5 gives (27.5 - 5) / (50 - 5) = 0.5. Heights outside
    // it are held at 1 or 0.
    for (const Row& c : {Row{"high above: opaque", 80, 1.0f, true}, Row{"at the start height: opaque", 50, 1.0f, true},
                         Row{"half way down the band", 27.5f, 0.5f, true}, Row{"at the threshold: gone", 5, 0.0f, false},
                         Row{"below it: gone", 2, 0.0f, false}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        // With the ground's top at 0 the player's y is also his height above it.
        dropBox("Ground", {0, -0.5f, 0}, {400, 1, 400});
        Ref<SceneObject> player = world.spawnObject("Player");
        player->transform().setPosition({0, c.height, 0});
        Ref<SceneObject> label = world.spawnObject("RegionName");
        auto& text = label->add<engine::Text3D>();
        // A starting alpha that no row expects, so a fader that did nothing would fail in all of
        // them.
        text.color.a = 0.2f;
        Ref<SceneObject> o;
        auto& fader = dormant<RegionTagFader>("Fader", o);
        fader.player = player->transform();
        fader.textMesh = {Ref<engine::Text3D>(&text)};
        o->setActive(true);
        world.runFrames(2);
        EXPECT_NEAR(text.color.a, c.alpha, 1e-4f);
        EXPECT_EQ(o->activeSelf(), c.stays);
        player->transform().setPosition({0, 80, 0});  // back up high: a fader switched off stays off
        world.runFrames(2);
        // A fader that is still active follows the player back to full opacity; one that went out
        // leaves the alpha at 0.
        EXPECT_NEAR(text.color.a, c.stays ? 1.0f : 0.0f, 1e-4f);
    }
}

TEST(layercullingsystem, SetCameraAppliesAtOnceAndTheUpdateKeepsApplying) {
    for (bool update : {true, false}) {
        SCOPED_TRACE(update ? "every frame" : "only at SetCamera");
        engine::test::World world;
        auto& camera = world.spawnObject("Camera")->add<engine::Camera>();
        auto culling = world.spawn<layercullingsystem>("Culling");
        culling->useUpdate = update;
        culling->distances[8] = 120.0f;
        culling->SetCamera(Ref<engine::Camera>(&camera));
        EXPECT_FLOAT_EQ(camera.layerCullDistances[8], 120.0f);
        // Changed after SetCamera, so the camera can get the new value only from the per-frame
        // update; with that off it keeps 120.
        culling->distances[8] = 60.0f;
        world.frame();
        EXPECT_FLOAT_EQ(camera.layerCullDistances[8], update ? 60.0f : 120.0f);
    }
}

TEST(FollowCam, BothFollowCamerasSettleOnTheirPlaceByTheTarget) {
    engine::test::World world;
    Ref<SceneObject> target = world.spawnObject("Target");
    target->transform().setPosition({10, 20, 30});
    // Turned a quarter so that an offset applied in world axes, and not in the target's frame,
    // would end up in the wrong place.
    target->transform().setEuler({0, 90, 0});
    auto follow = world.spawn<FollowCam>("FollowCam");
    follow->target = target->transform();
    Ref<SceneObject> o;
    auto& chase = dormant<PlayerFollowScript>("FollowScript", o);
    chase.followTransform = target->transform();
    chase.offset = {0, 2, 0};
    o->setActive(true);
    // The cameras may approach their places gradually, so the check waits until they have settled.
    world.runFrames(300);
    // Facing +x, "behind" is -x: 10 back and 5 up, looking at the target.
    EXPECT_LT((follow->transform().position() - Vector3{0, 25, 30}).magnitude(), 0.05f);
    const Vector3 to = (target->transform().position() - follow->transform().position()).normalized();
    EXPECT_GT(Vector3::dot(follow->transform().forward(), to), 0.999f);
    // The target's place plus the offset: (10, 20 + 2, 30).
    EXPECT_LT((o->transform().position() - Vector3{10, 22, 30}).magnitude(), 1e-4f);
    EXPECT_GT(Vector3::dot(o->transform().forward(), Vector3{1, 0, 0}), 0.999f);
}

}  // namespace player_landing_test
