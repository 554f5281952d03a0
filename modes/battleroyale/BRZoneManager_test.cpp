/*
 * Tests the phase table, the zone manager and its HUD by stepping a small simulated world. ZoneRig
 * builds the floor, the player and a manager that does not start by itself; a test then rewrites
 * the phase data, calls StartZoneSystem and runs frames or seconds before it reads the public
 * state. The data has to be set before that call, because the first circle and phase are copied
 * out of it there. Short phases with round radii keep the expected values easy to work out by
 * hand.
 */
#include "modes/battleroyale/BRZoneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "modes/battleroyale/BRZoneHUDUI.h"
#include "player/FPSPlayer.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// The fields not set here, such as maxCenterShift and warningMessage, keep the defaults of
// BRZoneConfig. The HUD test relies on the default warning text.
BRZoneConfig zonePhase(float multiplier, float wait, float shrink, float damage, float tick) {
    BRZoneConfig p;
    p.radiusMultiplier = multiplier;
    p.waitDuration = wait;
    p.shrinkDuration = shrink;
    p.damagePerTick = damage;
    p.tickInterval = tick;
    return p;
}

// A zone on a flat floor (top at y = 0) with the player standing at `playerAt`, the zone's
// table taken from the shipped "Standard" asset and rewritten by each test.
struct ZoneRig {
    explicit ZoneRig(Vector3 playerAt = {}) {
        // The ray that finds the height of a new centre needs this collider. It reaches 1000 m
        // from the origin along x and z, well beyond the circles used here.
        Ref<SceneObject> floor = world.spawnObject("Floor");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->add<engine::BoxCollider>().setSize({2000, 1, 2000});
        player = world.spawn<FPSPlayer>("Player");
        player->transform().setPosition(playerAt);
        data = engine::AssetRef<BRZonePhaseData>::load("Standard");
        zone = world.spawn<BRZoneManager>("Zone");
        // The manager and the rig refer to the same table, so what onePhase writes later reaches
        // the manager.
        zone->zonePhaseData = data;
        zone->playerTransform = player->transform();
        // The manager is still Idle in this frame, so no damage tick is used up before the test
        // starts the zone.
        world.frame();
    }
    // One phase, then whatever `suddenDeath` says; a circle of radius 100 about the origin.
    void onePhase(BRZoneConfig phase, bool suddenDeath) {
        data->phases = {phase};
        data->initialZoneRadius = 100.0f;
        data->initialZoneCenter = {};
        data->enableSuddenDeath = suddenDeath;
    }
    // Counts unscaled time, so it equals game seconds only at a time scale of 1.
    void seconds(double s) { world.runUntil(engine::unscaledTime() + s); }

    // Declared first, so that it is built before the references below and destroyed after them.
    engine::test::World world;
    Ref<FPSPlayer> player;
    engine::AssetRef<BRZonePhaseData> data;
    Ref<BRZoneManager> zone;
};

}  // namespace

// Samples values from several phases to catch a shifted or swapped row. The second half shows that
// a list with one authored phase is left alone.
TEST(BRZonePhaseData, ResetFillsOnlyAnEmptyListWithTheEightStandardPhases) {
    BRZonePhaseData empty;
    empty.Reset();
    ASSERT_EQ(empty.phases.size(), 8u);
    EXPECT_EQ(empty.phases[0].phaseName, "Phase 1");
    EXPECT_FLOAT_EQ(empty.phases[7].radiusMultiplier, 0.3f);
    EXPECT_FLOAT_EQ(empty.phases[5].tickInterval, 0.8f);
    EXPECT_FLOAT_EQ(empty.phases[3].maxCenterShift, 0.7f);
    EXPECT_EQ(empty.phases[6].warningMessage, "Zone Shrinking!");

    BRZonePhaseData authored;
    authored.phases = {zonePhase(0.9f, 1, 1, 1, 1)};
    authored.Reset();
    EXPECT_EQ(authored.phases.size(), 1u);
}

// The table exists both in code and in the asset, so a change to one of these values must be made
// in both. The size is asserted first because the loop indexes both lists.
TEST(BRZonePhaseData, TheShippedStandardTableIsTheResetTable) {
    engine::test::World world;
    auto data = engine::AssetRef<BRZonePhaseData>::load("Standard");
    ASSERT_TRUE(data);
    const std::vector<BRZoneConfig> standard = BRZonePhaseData::StandardPhases();
    ASSERT_EQ(data->phases.size(), standard.size());
    for (size_t i = 0; i < standard.size(); ++i) {
        SCOPED_TRACE(standard[i].phaseName);
        EXPECT_EQ(data->phases[i].phaseName, standard[i].phaseName);
        EXPECT_FLOAT_EQ(data->phases[i].radiusMultiplier, standard[i].radiusMultiplier);
        EXPECT_FLOAT_EQ(data->phases[i].waitDuration, standard[i].waitDuration);
        EXPECT_FLOAT_EQ(data->phases[i].shrinkDuration, standard[i].shrinkDuration);
        EXPECT_FLOAT_EQ(data->phases[i].damagePerTick, standard[i].damagePerTick);
        EXPECT_FLOAT_EQ(data->phases[i].tickInterval, standard[i].tickInterval);
    }
    EXPECT_FLOAT_EQ(data->initialZoneRadius, 500.0f);
}

// The rejected cases each spoil one value of the sound phase, so a failure points to a single
// rule.
TEST(BRZonePhaseData, LoadRefusesPhasesThatCannotRun) {
    struct Case {
        const char* name;
        BRZoneConfig phase;
        bool ok;
    };
    // A tick interval of 0 would make the next tick due at once, so damage would depend on the
    // frame rate. A shift of 1.5 from radius 100 to 50 allows an offset of 75 m, and 75 + 50
    // reaches beyond the old circle.
    BRZoneConfig zeroTick = zonePhase(0.5f, 1, 1, 1, 0), wideShift = zonePhase(0.5f, 1, 1, 1, 1);
    wideShift.maxCenterShift = 1.5f;
    for (const Case& c : {Case{"a sound phase", zonePhase(0.5f, 1, 1, 1, 1), true},
                          Case{"a negative wait", zonePhase(0.5f, -1, 1, 1, 1), false},
                          Case{"a tick every frame", zeroTick, false},
                          Case{"a circle that grows", zonePhase(1.2f, 1, 1, 1, 1), false},
                          Case{"a centre that may leave the circle", wideShift, false}}) {
        SCOPED_TRACE(c.name);
        BRZonePhaseData data;
        data.phases = {c.phase};
        std::string why;
        EXPECT_EQ(engineAssetLoaded(data, "Test", why), c.ok) << why;
    }
}

// Plays the whole shipped table at ten times the speed. The 900 s limit ends the loop if sudden
// death never comes.
TEST(BRZoneManager, TheStandardTableShrinksToItsRadiiAndReachesSuddenDeathAt845Seconds) {
    ZoneRig rig;
    engine::setTimeScale(10.0f);  // 1/6 s frames
    const float start = engine::time();
    rig.zone->StartZoneSystem();
    std::vector<float> endRadii;
    float firstShrink = -1.0f, suddenDeath = -1.0f;
    int phase = rig.zone->currentPhaseIndex;
    while (suddenDeath < 0.0f && engine::time() - start < 900.0f) {
        rig.world.frame();
        if (firstShrink < 0.0f && rig.zone->currentState == ZoneState::Shrinking) firstShrink = engine::time() - start;
        // The index rises in the same frame that sets currentRadius to its target, so the value
        // stored here is the final radius of the phase just ended.
        if (rig.zone->currentPhaseIndex != phase) {
            phase = rig.zone->currentPhaseIndex;
            endRadii.push_back(rig.zone->currentRadius);
        }
        if (rig.zone->currentState == ZoneState::SuddenDeath) suddenDeath = engine::time() - start;
    }
    // Running products from 500: times 0.6 is 300, times 0.55 is 165, times 0.5 is 82.5, and so on
    // down to the last multiplier, 0.3.
    const std::vector<float> expected = {300, 165, 82.5f, 41.25f, 18.5625f, 7.425f, 2.59875f, 0.779625f};
    ASSERT_EQ(endRadii.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(endRadii[i], expected[i], 0.001f) << i;
    EXPECT_NEAR(firstShrink, 120.0f, 0.2f);
    // A wait or shrink ends on the first frame at or past its time, and the excess is not carried
    // over. The tolerance leaves room for three frames of 1/6 s.
    EXPECT_NEAR(suddenDeath, 845.0f, 0.5f);
}

// Restarting the zone draws a new centre, so 200 starts sample the random placement for one shift.
TEST(BRZoneManager, TheNextCircleLiesInsideTheCurrentOneOnTheGround) {
    for (float shift : {0.0f, 0.7f, 1.0f}) {
        SCOPED_TRACE(shift);
        ZoneRig rig;
        BRZoneConfig phase = zonePhase(0.4f, 5, 5, 1, 1);
        phase.maxCenterShift = shift;
        rig.onePhase(phase, true);
        rig.data->initialZoneCenter = {30, 7, -20};  // above the floor: the centre drops onto it
        float furthest = 0.0f;
        for (int draw = 0; draw < 200; ++draw) {
            rig.zone->StartZoneSystem();
            const Vector3 c = rig.zone->nextCenter;
            const float offset = std::hypot(c.x - 30.0f, c.z + 20.0f);
            // The farthest point of the next circle is its centre's offset plus its radius. That
            // sum must stay within the current radius, apart from rounding.
            EXPECT_LE(offset + rig.zone->nextRadius, rig.zone->currentRadius + 0.001f);
            EXPECT_NEAR(c.y, 0.0f, 0.001f);
            furthest = std::max(furthest, offset);
        }
        EXPECT_FLOAT_EQ(rig.zone->nextRadius, 40.0f);
        // From radius 100 to 40 there are 60 m of room. A shift of 0 must leave the centre in
        // place; 0.7 allows 42 m, and the furthest draw has to pass 33.6 m.
        if (shift == 0.0f) EXPECT_EQ(furthest, 0.0f);
        else EXPECT_GT(furthest, 60.0f * shift * 0.8f);  // the draws reach out towards the limit
    }
}

// The wait of 60 s keeps the circle at radius 100 for the whole run. The edge case stands 5 m up,
// which shows that height does not count, and at 101 m three ticks of 3 take 100 down to 91.
TEST(BRZoneManager, PlayerDamageRhythm) {
    struct Case {
        const char* name;
        Vector3 at;
        float startHp;
        float hpAfter;  // after 5 s: ticks at 0, 2 and 4 s of 3 each
    };
    for (const Case& c : {Case{"inside", {10, 0, 0}, 100, 100}, Case{"on the edge counts as inside", {0, 5, 100}, 100, 100},
                          Case{"outside", {101, 0, 0}, 100, 91}, Case{"outside and dead", {101, 0, 0}, 0.5f, 0.5f}}) {
        SCOPED_TRACE(c.name);
        ZoneRig rig(c.at);
        rig.onePhase(zonePhase(0.5f, 60, 60, 3, 2), true);
        rig.player->hitPoints = c.startHp;
        rig.zone->StartZoneSystem();
        rig.seconds(5.0);
        EXPECT_FLOAT_EQ(rig.player->hitPoints, c.hpAfter);
    }
}

TEST(BRZoneManager, FirstTickOnTheFirstFrameThenEveryInterval) {
    ZoneRig rig({150, 0, 0});
    rig.onePhase(zonePhase(0.5f, 60, 60, 1, 1.5f), true);
    rig.zone->StartZoneSystem();
    std::vector<float> hits;
    const float start = engine::time();
    float hp = rig.player->hitPoints;
    while (engine::time() - start < 4.6f) {
        rig.world.frame();
        if (rig.player->hitPoints < hp) hits.push_back(engine::time() - start);
        hp = rig.player->hitPoints;
    }
    ASSERT_EQ(hits.size(), 4u);
    for (size_t i = 0; i < hits.size(); ++i) EXPECT_NEAR(hits[i], 1.5f * static_cast<float>(i) + 1 / 60.0f, 0.02f) << i;
}

// Centre and radius move with the same fraction, so the final circle stays inside the moving one.
// Halfway from radius 100 to 30 the radius is 65, leaving 35 m of slack, and the centre has at
// most 35 m still to go.
TEST(BRZoneManager, APlayerInsideTheFinalCircleIsNeverHurtWhileTheCentreSlides) {
    ZoneRig rig;
    BRZoneConfig phase = zonePhase(0.3f, 1, 4, 5, 0.5f);
    // The largest shift that keeps the next circle inside, which makes the slide as hard on the
    // player as it can be.
    phase.maxCenterShift = 1.0f;
    rig.onePhase(phase, false);
    rig.zone->StartZoneSystem();
    // Read after the start, because the start draws this centre.
    const Vector3 target = rig.zone->nextCenter;
    rig.player->transform().setPosition({target.x + 29.0f, 0, target.z});  // inside the final 30 m circle
    rig.world.frame();
    std::vector<Vector3> centres;
    while (rig.zone->currentState == ZoneState::ShowingNextZone || rig.zone->currentState == ZoneState::Shrinking) {
        rig.world.frame();
        if (rig.zone->currentState == ZoneState::Shrinking) centres.push_back(rig.zone->currentCenter);
    }
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);
    EXPECT_EQ(rig.zone->currentState, ZoneState::Finished);
    EXPECT_FLOAT_EQ(rig.zone->currentRadius, 30.0f);
    // Guards the loop below against passing on an empty list; a shrink of 4 s gives about 240
    // samples.
    ASSERT_GT(centres.size(), 10u);
    // Every centre lies on the segment from the start centre (the origin) to the target.
    for (const Vector3& c : centres) EXPECT_NEAR(c.x * target.z - c.z * target.x, 0.0f, 0.01f);
}

// The phase lasts 1 s and ends at radius 50. Both cases then put the player 10 m outside that
// circle and measure the health lost in 2 s.
TEST(BRZoneManager, AfterTheLastPhase) {
    struct Case {
        const char* name;
        bool suddenDeath;
        ZoneState state;
        float hpLostOverTwoSeconds;
    };
    for (const Case& c : {Case{"sudden death: the last phase's damage every 0.5 s", true, ZoneState::SuddenDeath, 4 * 7.0f},
                          Case{"finished: no more damage", false, ZoneState::Finished, 0.0f}}) {
        SCOPED_TRACE(c.name);
        ZoneRig rig;
        rig.onePhase(zonePhase(0.5f, 0.5f, 0.5f, 7, 1), c.suddenDeath);
        rig.zone->StartZoneSystem();
        // The phase ends at about 1 s, and a tick set during it is due at most 1 s later. After
        // 2.5 s the rhythm is that of the final state alone.
        rig.seconds(2.5);  // past the phase's last pending tick
        ASSERT_EQ(rig.zone->currentState, c.state);
        const float radius = rig.zone->currentRadius;
        EXPECT_FLOAT_EQ(radius, 50.0f);
        rig.player->transform().setPosition({rig.zone->currentCenter.x + 60.0f, 0, rig.zone->currentCenter.z});
        rig.world.frame();
        const float hp = rig.player->hitPoints;
        rig.seconds(2.0);
        // The tolerance is half a tick's damage, so of the possible totals only 28 fits: three
        // ticks give 21 and five give 35.
        EXPECT_NEAR(hp - rig.player->hitPoints, c.hpLostOverTwoSeconds, 7.0f * 0.5f + 0.01f);
        EXPECT_FLOAT_EQ(rig.zone->currentRadius, radius);
    }
}

// The player stands 300 m out and the phase would take 10 every 0.5 s, so a zone that ran by
// mistake would show in his health.
TEST(BRZoneManager, WithoutPhasesOrWithAFirstPhasePastTheListTheZoneNeverStarts) {
    struct Case {
        const char* name;
        bool noData;
        int skip;
        const char* line;
    };
    // With one phase in the list, 0 is the only index accepted, so 1 is the first value past the
    // end.
    for (const Case& c : {Case{"no phase data", true, 0, "BRZoneManager: Phase Data is missing!"},
                          Case{"first phase past the list", false, 1, "skipToPhase 1 is not one of the 1 phases"}}) {
        SCOPED_TRACE(c.name);
        ZoneRig rig({300, 0, 0});
        rig.onePhase(zonePhase(0.5f, 1, 1, 10, 0.5f), true);
        if (c.noData) rig.zone->zonePhaseData = {};
        rig.zone->skipToPhase = c.skip;
        engine::LogCapture log;
        rig.zone->StartZoneSystem();
        rig.seconds(3.0);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, c.line), 1);
        EXPECT_EQ(rig.zone->currentState, ZoneState::Idle);
        EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);
    }
}

// Uses a second manager beside the rig's, whose own autoStart stays off.
TEST(BRZoneManager, AutoStartWaitsItsDelayAndASecondStartBeginsAgain) {
    ZoneRig rig;
    rig.onePhase(zonePhase(0.5f, 1, 1, 1, 1), false);
    Ref<BRZoneManager> late = rig.world.spawn<BRZoneManager>("Late");
    EXPECT_NE(BRZoneManager::Instance.get(), late.get());  // the first one keeps the handle
    // Switched off while its fields are set, so that it starts with the delay and data given here.
    late->object().setActive(false);
    late->zonePhaseData = rig.data;
    late->autoStart = true;
    late->startDelay = 2.0f;
    late->object().setActive(true);
    // Stops just short of the 2 s delay; the next step of 0.2 s goes past it.
    rig.seconds(1.9);
    EXPECT_EQ(late->currentState, ZoneState::Idle);
    rig.seconds(0.2);
    EXPECT_EQ(late->currentState, ZoneState::ShowingNextZone);
    rig.seconds(3.0);
    EXPECT_EQ(late->currentState, ZoneState::Finished);
    EXPECT_FLOAT_EQ(late->currentRadius, 50.0f);
    // Starting from Finished puts the initial radius of 100 back in place of the 50 reached.
    late->StartZoneSystem();
    EXPECT_EQ(late->currentState, ZoneState::ShowingNextZone);
    EXPECT_FLOAT_EQ(late->currentRadius, 100.0f);
}

// Follows one HUD through a whole phase, so the steps depend on each other's elapsed time and
// player position.
TEST(BRZoneManager, TheHudFollowsThePhasesAndThePlayer) {
    ZoneRig rig({0, 0, 70});
    rig.onePhase(zonePhase(0.5f, 12, 1, 1, 1), true);
    Ref<BRZoneHUDUI> hud = rig.world.spawn<BRZoneHUDUI>("ZoneHud");
    auto text = [&](const char* name) { return rig.world.spawn<engine::Text>(name); };
    hud->timerText = text("Timer");
    hud->phaseText = text("Phase");
    hud->warningText = text("Warning");
    // The panel is the text's own object, so hiding the panel hides the message with it.
    hud->warningPanel = &hud->warningText->object();
    hud->timerPanel = rig.world.spawnObject("TimerPanel");
    // Switched off first, so that the later check proves that StartZoneSystem turned it on.
    hud->timerPanel->setActive(false);
    hud->zoneStatusText = text("Status");
    hud->distanceToZoneText = text("Distance");
    hud->damageVignette = rig.world.spawn<engine::Image>("Vignette");
    rig.zone->zoneHUD = hud;
    rig.world.frame();
    EXPECT_FALSE(hud->warningPanel->activeSelf());
    EXPECT_FALSE(hud->damageVignette->object().activeSelf());

    rig.zone->StartZoneSystem();
    rig.zone->nextCenter = {};  // a white circle of 50 m about the origin: the player is 20 m out
    rig.world.frame();
    EXPECT_TRUE(hud->timerPanel->activeSelf());
    EXPECT_EQ(hud->phaseText->text, "ZONE 1");
    // One frame has gone from the 12 s, and the remaining 11.98 is cut down to whole seconds, not
    // rounded.
    EXPECT_EQ(hud->timerText->text, "00:11");
    EXPECT_EQ(hud->zoneStatusText->text, "OUTSIDE SAFE ZONE");
    EXPECT_EQ(hud->distanceToZoneText->text, "20m to Safe Zone");
    EXPECT_FALSE(hud->damageVignette->object().activeSelf());  // still inside the blue circle

    // 20.5 m outside the blue circle, and 120.5 - 50 = 70.5 m from the white one, which the label
    // rounds up to 71.
    rig.player->transform().setPosition({0, 0, 120.5f});
    rig.world.frame();
    EXPECT_TRUE(hud->damageVignette->object().activeSelf());
    EXPECT_EQ(hud->distanceToZoneText->text, "71m to Safe Zone");
    for (int pulse = 0; pulse < 3; ++pulse) {  // blue, pulsing with the game time
        rig.world.runFrames(10);
        const engine::Color c = hud->damageVignette->color;
        EXPECT_EQ(engine::Vector3(c.r, c.g, c.b), engine::Vector3(0, 0, 1));
        // The sine is mapped to 0..1 and scaled by the intensity of 0.5, so the alpha swings
        // between 0 and 0.5. The factor 2 is the default pulse speed.
        EXPECT_NEAR(c.a, 0.5f * (std::sin(engine::time() * 2.0f) * 0.5f + 0.5f), 1e-4f);
    }
    rig.player->transform().setPosition({0, 0, 10});
    rig.world.frame();
    EXPECT_FALSE(hud->damageVignette->object().activeSelf());
    EXPECT_FLOAT_EQ(hud->damageVignette->alpha(), 0.0f);
    EXPECT_EQ(hud->zoneStatusText->text, "IN SAFE ZONE");
    EXPECT_FALSE(hud->distanceToZoneText->object().activeSelf());

    // About 0.55 s of the wait has already passed, so this lands roughly halfway through the 1 s
    // shrink.
    rig.seconds(12.0);  // the shrink starts: its warning for 3 s
    EXPECT_EQ(hud->warningText->text, "Zone Shrinking!");
    EXPECT_TRUE(hud->warningPanel->activeSelf());
    rig.seconds(1.5);  // sudden death
    EXPECT_EQ(hud->phaseText->text, "SUDDEN DEATH");
    EXPECT_EQ(hud->warningText->text, "SUDDEN DEATH!");
    // The sudden death banner came up when the shrink ended, so more than its 3 s have passed by
    // now.
    rig.seconds(3.1);
    EXPECT_FALSE(hud->warningPanel->activeSelf());
}

// 10 and 10.01 show the same digits but differ in colour, because the limit is tested on the time
// and not on the text. 125.5 splits into 2 minutes and 5 seconds.
TEST(BRZoneHUDUI, TimerTextAndWarningColour) {
    struct Case {
        float wait;
        const char* text;
        bool red;
    };
    for (const Case& c : {Case{10.0f, "00:10", true}, Case{10.01f, "00:10", false}, Case{125.5f, "02:05", false},
                          Case{0.4f, "00:00", true}}) {
        SCOPED_TRACE(c.wait);
        ZoneRig rig;
        rig.onePhase(zonePhase(0.5f, c.wait, 1, 1, 1), true);
        Ref<BRZoneHUDUI> hud = rig.world.spawn<BRZoneHUDUI>("ZoneHud");
        hud->timerText = rig.world.spawn<engine::Text>("Timer");
        rig.zone->zoneHUD = hud;
        engine::setTimeScale(0.0f);  // frames of no game time: the timer shows the wait itself
        rig.zone->StartZoneSystem();
        rig.world.frame();
        EXPECT_EQ(hud->timerText->text, c.text);
        // Compares two truth values, so a white case also fails if the text turns red.
        EXPECT_EQ(hud->timerText->color == engine::Color(1, 0, 0, 1), c.red);
    }
}
