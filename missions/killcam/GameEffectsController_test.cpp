#include "missions/killcam/GameEffectsController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/scenes/SlowMoDirectorTest.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/PatchActivationController.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/coverenemies/RoboFire.h"
#include "missions/killcam/BulletLaunchController.h"
#include "missions/killcam/TimeScaleController.h"
#include "missions/testing/CoverContentRoot.h"

namespace {

using engine::LogLevel;
using engine::test::linesWith;

// The director's test scene on `level`, loaded and started.
struct DirectorScene {
    // The level is selected before the load, so the director finds its gun kind there. `world` is
    // a member and therefore already exists when this body runs. `beforeStart`, when given, runs
    // between the two frames.
    explicit DirectorScene(std::string_view level = "CoverRifleLevel",
                           const std::function<void()>& beforeStart = {}) {
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load(level);
        engine::Scenes::load("SlowMoDirectorTest");
        world.frame();
        if (beforeStart) beforeStart();
        world.frame();
    }

    // Valid only while a director is alive: the tests that destroy it don't call this or `blur()`
    // afterwards.
    static GameEffectsController& director() { return *GameEffectsController::instance; }
    static engine::SceneObject& object(const char* name) { return *engine::findObject(name); }
    static FinalShotStandIn& weapon() { return *object("Shooter").find<FinalShotStandIn>(); }
    static engine::RadialBlurFilter& blur() { return *director().radialfast; }
    // Counted on the unscaled clock, so a wait is equally long at 0.0001 and at normal speed. The
    // millisecond taken off keeps rounding in the summed frame times from adding an extra frame.
    void realSeconds(double seconds) { world.runUntil(engine::unscaledTime() + seconds - 0.001); }
    // The time scale after each of the next `count` frames.
    std::vector<float> trace(int count) {
        std::vector<float> scales;
        for (int i = 0; i < count; ++i) {
            world.frame();
            scales.push_back(engine::timeScale());
        }
        return scales;
    }

    engine::test::World world;
};

// The tolerance is far below the ramp's step of 1/60 a frame, so the first ramp frame, about
// 0.1167, is never taken for the hold's 0.1.
bool closeTo(float a, float b) { return std::fabs(a - b) < 1e-6f; }
// The index counts from the start of the trace, not from `from`, so two results can be subtracted
// to get a length in frames. It is -1 when nothing matches.
int firstFrom(const std::vector<float>& t, size_t from, const std::function<bool(float)>& is) {
    for (size_t i = from; i < t.size(); ++i)
        if (is(t[i])) return static_cast<int>(i);
    return -1;
}

// ------------------------------------------------------------------------------ final bullet

TEST(GameEffectsController, FinalBulletByLevelKind) {
    struct Case {
        const char* level;
        bool playFinalBullet, armed;
        bool closeUp;
    };
    // Sniper and machine-gun levels launch at once even when armed. Rifle and launcher levels show
    // the close-up when armed, unless `playFinalBullet` skips it; unarmed, they launch at once
    // too.
    for (const Case c : {Case{"CoverSniperLevel", false, true, false}, Case{"CoverMGLevel", false, true, false},
                         Case{"CoverRifleLevel", false, true, true}, Case{"CoverRifleLevel", true, true, false},
                         Case{"CoverRifleLevel", false, false, false}, Case{"CoverLauncherLevel", false, true, true},
                         Case{"CoverLauncherLevel", false, false, false}}) {
        SCOPED_TRACE(std::string(c.level) + (c.playFinalBullet ? " playFinalBullet" : "") +
                     (c.armed ? " armed" : ""));
        DirectorScene s(c.level);
        GameEffectsController& d = DirectorScene::director();
        d.playFinalBullet = c.playFinalBullet;
        d.playLastMagAnimation = c.armed;
        // Made after the scene, so lines logged during the load don't reach the checks below.
        engine::LogCapture log;
        DirectorScene::weapon().FireFinalBullet();

        // These hold in all the cases, close-up or not: the overlay is on, the flag is set,
        // listeners heard the event once, and both navigation pivots are hidden.
        EXPECT_TRUE(d.shade->activeSelf());
        EXPECT_TRUE(GameEffectsController::isPlayingFinalBullet);
        EXPECT_EQ(DirectorScene::object("FinalBulletRecorder").find<FinalBulletRecorder>()->raised, 1);
        EXPECT_FALSE(DirectorScene::object("Robot").find<RoboFire>()->hudNavigationPivot->activeSelf());
        const auto* motor = DirectorScene::object("CoverEnemy").find<PlayerMovementController>();
        EXPECT_FALSE(motor->hudNavigationPivot->activeSelf());
        EXPECT_EQ(d.isMagAnimationPlaying, c.closeUp);
        EXPECT_EQ(d.gunMagAnimation->activeSelf(), c.closeUp);
        // The search has to find the manager even when the close-up has switched its object off.
        auto* indicators = engine::findFirstOfType<engine::DamageIndicatorManager>(true);
        EXPECT_EQ(indicators->object().activeSelf(), !c.closeUp);
        // Without the close-up the launch happens inside the shot, at the flight's 0.1.
        EXPECT_FLOAT_EQ(engine::timeScale(), c.closeUp ? 0.0001f : 0.1f);
        // The fixed step stays at 0.02 times the time scale: 0.0001 gives 0.000002 and 0.1 gives
        // 0.002.
        EXPECT_FLOAT_EQ(engine::fixedStep(), c.closeUp ? 0.000002f : 0.002f);
        // The launch lines belong to the `playFinalBullet` path alone; the other immediate
        // launches leave no such pair.
        EXPECT_EQ(log.contains("LaunchPoint") && log.contains("launching bullet"), c.playFinalBullet);
        if (!c.closeUp) continue;

        // The waits add up from the shot: the trigger event falls between 0.45 and 0.55 s, the
        // round's effect has played by 1.05 s, the close-up still runs at 1.95 s, and the launch
        // has happened by 2.05 s, matching the default `damagerBulletWait` of 2 s. The clip must
        // therefore run on real time.
        s.realSeconds(0.45);
        EXPECT_FALSE(log.contains("Trigger Effect"));
        s.realSeconds(0.1);
        EXPECT_EQ(linesWith(log, LogLevel::Error, "Trigger Effect"), 1);
        s.realSeconds(0.5);
        EXPECT_EQ(linesWith(log, LogLevel::Error, "Playing Bullet Effect"), 1);
        engine::SceneObject& magCam = BulletLaunchController::instance->virtualMagCam->object();
        s.realSeconds(0.9);
        EXPECT_TRUE(magCam.activeSelf());
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.0001f);
        s.realSeconds(0.1);
        EXPECT_FALSE(magCam.activeSelf());
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.002f);
        EXPECT_TRUE(d.isMagAnimationPlaying);  // until the kill camera's bullet arrives
        EXPECT_EQ(DirectorScene::weapon().kills, 0);
    }
}

// With nobody to fly the bullet, the director has to deal the kill itself and restore normal
// speed, or the mission would stay in slow motion with its last enemy alive.
TEST(GameEffectsController, WithoutKillCameraTheKillIsDealtAtOnce) {
    for (const char* level : {"CoverRifleLevel", "CoverSniperLevel"}) {
        SCOPED_TRACE(level);
        DirectorScene s(level);
        engine::destroyNow(DirectorScene::object("BulletLaunchController"));
        GameEffectsController& d = DirectorScene::director();
        d.playLastMagAnimation = true;
        engine::LogCapture log;
        DirectorScene::weapon().FireFinalBullet();
        // Just past the rifle's 2 s close-up; the sniper level has none and needs no wait.
        s.realSeconds(2.1);
        EXPECT_EQ(DirectorScene::weapon().kills, 1);
        EXPECT_EQ(linesWith(log, LogLevel::Error, "no BulletLaunchController"), 1);
        EXPECT_FALSE(BulletLaunchController::isBulletLaunched);
        EXPECT_FALSE(d.isMagAnimationPlaying);
        EXPECT_EQ(engine::timeScale(), 1.0f);
        // The rifle logs three errors, the close-up's two effect lines and the missing controller;
        // the sniper skips the close-up and logs just the last.
        EXPECT_EQ(log.count(LogLevel::Error), std::string(level) == "CoverRifleLevel" ? 3 : 1);
    }
}

TEST(GameEffectsController, FinalBulletRoutineEndsWithTheDirector) {
    DirectorScene s;
    DirectorScene::director().playLastMagAnimation = true;
    DirectorScene::weapon().FireFinalBullet();
    // Captured after the shot, so it sees what happens once the director is gone. The zero count
    // at the end also shows that the close-up's two effect lines, logged as errors, never come.
    engine::LogCapture log;
    engine::destroyNow(DirectorScene::director().object());
    s.realSeconds(2.5);
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.0001f);  // no launch
    EXPECT_EQ(DirectorScene::weapon().kills, 0);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

// ------------------------------------------------------------------------------ slow-motion beat

// One beat from its call: the first frame's scale, the frame the hold starts, the frames at 0.1,
// the ramp's length and the frame it leaves exactly 1.
TEST(GameEffectsController, BeatTrace) {
    struct Case {
        float initial, slowMoTime;
        int holdFrames;
    };
    // At 60 frames a second the hold takes 60 frames for 1 s and 120 for 2 s; the opening scale
    // changes neither length.
    for (const Case c : {Case{1.0f, 1.0f, 60}, Case{0.75f, 1.0f, 60}, Case{1.0f, 2.0f, 120}}) {
        SCOPED_TRACE(testing::Message() << c.initial << " for " << c.slowMoTime);
        DirectorScene s;
        GameEffectsController& d = DirectorScene::director();
        d.slowMoTime = c.slowMoTime;
        d.startRoutine(d.PlaySimpleSlowMo(c.initial));
        // 600 frames are 10 s, far longer than the longest beat here: 0.25 + 2 + 0.9 = 3.15 s. The
        // fixed step read after it is thus the one at the end of the beat.
        const std::vector<float> t = s.trace(600);
        EXPECT_FLOAT_EQ(t[0], c.initial);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
        const int hold = firstFrom(t, 0, [](float v) { return closeTo(v, 0.1f); });
        // The opening lasts 0.25 s, which is 15 frames; one frame either way is allowed for where
        // the wait ends.
        EXPECT_NEAR(hold, 15, 1);
        const int ramp = firstFrom(t, static_cast<size_t>(hold), [](float v) { return !closeTo(v, 0.1f); });
        EXPECT_NEAR(ramp - hold, c.holdFrames, 1);
        EXPECT_NEAR(t[static_cast<size_t>(ramp)], 0.1f + 1.0f / 60.0f, 1e-4f);
        const int end = firstFrom(t, static_cast<size_t>(ramp), [](float v) { return v == 1.0f; });
        // The ramp climbs 0.9 at 1/60 a frame, which makes 54 frames, with up to two more for
        // rounding and the final write of exactly 1.
        EXPECT_GE(end - ramp, 54);
        EXPECT_LE(end - ramp, 56);
        // Compared exactly: once back to normal, no later write may leave the scale a rounding
        // error away from 1.
        for (size_t i = static_cast<size_t>(end); i < t.size(); ++i) ASSERT_EQ(t[i], 1.0f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    }
}

TEST(GameEffectsController, BeatBlursOnRealTime) {
    DirectorScene s;
    GameEffectsController& d = DirectorScene::director();
    d.LookForEffectIndependent();
    // Past the 0.25 s opening, the blur has begun to rise. The last check comes 3.1 s after the
    // start, when the default beat of 0.25 + 1 + 0.9 = 2.15 s is over and the blur has gone.
    s.realSeconds(0.3);
    EXPECT_GT(DirectorScene::blur().strength(), 0.0f);
    s.realSeconds(0.3);  // 0.5 s real after the start, at 0.1
    EXPECT_FLOAT_EQ(DirectorScene::blur().strength(), 0.05f);
    s.realSeconds(2.5);
    EXPECT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(DirectorScene::blur().strength(), 0.0f);
}

TEST(GameEffectsController, BeatEndings) {
    {  // the close-up plays: the beat ends after its hold and leaves 0.1
        DirectorScene s;
        GameEffectsController& d = DirectorScene::director();
        d.LookForEffectIndependent();
        // Set after the beat has begun, so the running routine must notice the flag itself instead
        // of being refused at its start.
        d.isMagAnimationPlaying = true;
        s.realSeconds(5.0);
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
    }
    {  // the kill camera launched during the ramp: the ramp stops and leaves the scale to it
        DirectorScene s;
        DirectorScene::director().LookForEffectIndependent();
        // The ramp starts at 1.25 s, so at 1.6 s it has climbed for about 0.35 s, to roughly 0.45:
        // clearly between the hold and normal speed.
        s.realSeconds(1.6);
        const float during = engine::timeScale();
        ASSERT_GT(during, 0.1f);
        ASSERT_LT(during, 1.0f);
        BulletLaunchController::isBulletLaunched = true;
        s.realSeconds(2.0);
        EXPECT_FLOAT_EQ(engine::timeScale(), during);
    }
    {  // two beats 0.5 s apart: the last one to reach 1 leaves normal speed
        DirectorScene s;
        GameEffectsController& d = DirectorScene::director();
        d.LookForEffectIndependent();
        s.realSeconds(0.5);
        d.LookForEffectIndependent();
        // 400 frames are about 6.7 s, enough for both beats to end. Their ramps can overlap and
        // add a 1/60 step each in the same frame, hence the allowance of 2/60 above 1.
        const std::vector<float> t = s.trace(400);
        EXPECT_EQ(t.back(), 1.0f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
        for (float v : t) EXPECT_LE(v, 1.0f + 2.0f / 60.0f);
    }
}

TEST(GameEffectsController, HeldGameStaysHeld) {
    {  // paused 0.1 s into a beat, resumed at 2 s
        DirectorScene s;
        DirectorScene::director().LookForEffectIndependent();
        s.realSeconds(0.1);
        engine::setTimeScale(0.0f);
        s.realSeconds(1.9);
        EXPECT_EQ(engine::timeScale(), 0.0f);
        engine::setTimeScale(1.0f);
        // The beat was waiting to write its 0.1, so that write comes in the first frame after the
        // resume. The hold's full second counts from there: still 0.1 after 0.95 s, rising 0.1 s
        // later.
        s.world.frame();
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
        s.realSeconds(0.95);
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
        s.realSeconds(0.1);
        EXPECT_GT(engine::timeScale(), 0.1f);
        s.realSeconds(1.0);
        EXPECT_EQ(engine::timeScale(), 1.0f);
    }
    {  // paused during the ramp: stays 0; one frame after the resume the beat ends at exactly 1
        DirectorScene s;
        DirectorScene::director().LookForEffectIndependent();
        // About 0.55 s into the ramp, at a scale near 0.65.
        s.realSeconds(1.8);
        ASSERT_GT(engine::timeScale(), 0.1f);
        engine::setTimeScale(0.0f);
        s.realSeconds(1.0);
        EXPECT_EQ(engine::timeScale(), 0.0f);
        engine::setTimeScale(1.0f);
        s.world.frame();
        s.world.frame();
        EXPECT_EQ(engine::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    }
}

TEST(GameEffectsController, StaleLaunchFlagIsClearedAtStart) {
    BulletLaunchController::isBulletLaunched = true;  // left by an earlier scene's flight
    DirectorScene s;
    EXPECT_FALSE(BulletLaunchController::isBulletLaunched);
    // A flag left set would stop the ramp, as in BeatEndings, and the scale would not get back to
    // 1.
    DirectorScene::director().LookForEffectIndependent();
    s.realSeconds(3.0);
    EXPECT_EQ(engine::timeScale(), 1.0f);
}

TEST(GameEffectsController, ClearedStageStartsTheBeat) {
    for (const bool closeUp : {false, true}) {
        SCOPED_TRACE(closeUp ? "close-up playing" : "plain");
        DirectorScene s;
        DirectorScene::director().isMagAnimationPlaying = closeUp;
        engine::Ref<engine::SceneObject> o = s.world.spawnObject("Stage");
        auto& stage = o->add<PatchActivationController>();
        // With a single enemy counted, one death clears the stage.
        stage.externalEnemiesCount = 1;
        s.world.frame();
        const float death = engine::time();
        stage.OnEnemyDeath();
        // The stage waits 0.2 s of game time after the death, and speed must stay normal until
        // then. The small margin keeps rounding from running the loop a frame too far, into the
        // beat.
        while (engine::time() < death + 0.2f - 0.0001f) {
            s.world.frame();
            EXPECT_EQ(engine::timeScale(), 1.0f);
        }
        // Twenty frames cover the 15 of the opening and reach the hold at 0.1. With the close-up
        // playing, no beat may show at all.
        const std::vector<float> t = s.trace(20);
        EXPECT_EQ(firstFrom(t, 0, [](float v) { return closeTo(v, 0.1f); }) >= 0, !closeUp);
        s.realSeconds(3.0);
        EXPECT_EQ(engine::timeScale(), 1.0f);
    }
}

TEST(GameEffectsController, LookForEffectAndTimeScaleSwitch) {
    {
        DirectorScene s;
        // Without `playSimpleSlowMo` this call changes nothing; with it, half a second later the
        // beat is in its hold.
        DirectorScene::director().LookForEffect();
        s.realSeconds(0.5);
        EXPECT_EQ(engine::timeScale(), 1.0f);
        DirectorScene::director().playSimpleSlowMo = true;
        DirectorScene::director().LookForEffect();
        s.realSeconds(0.5);
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
    }
    {
        DirectorScene s;
        auto& switcher = *DirectorScene::object("TimeScale").find<TimeScaleController>();
        switcher.SlowDownTime();
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.05f);
        // Unlike the director, this switch leaves the fixed step at 0.02 while time runs at 0.05.
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
        switcher.SpeedUpTime();
        EXPECT_EQ(engine::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    }
}

// ------------------------------------------------------------------------------ lifetimes

TEST(GameEffectsController, SingletonAndListeners) {
    {
        DirectorScene s;
        engine::Ref<engine::SceneObject> later = s.world.spawnObject("LaterDirector");
        auto& second = later->add<GameEffectsController>();
        // The newest director takes over the shared instance, although the scene's own is still
        // alive.
        EXPECT_EQ(GameEffectsController::instance.get(), &second);
    }
    {  // a destroyed subscriber is dropped
        DirectorScene s;
        // Both objects react to the final bullet in the other tests; destroyed before the shot,
        // they must neither be called nor cause an error.
        engine::destroyNow(DirectorScene::object("FinalBulletRecorder"));
        engine::destroyNow(DirectorScene::object("Robot"));
        engine::LogCapture log;
        DirectorScene::director().playLastMagAnimation = true;
        DirectorScene::weapon().FireFinalBullet();
        EXPECT_TRUE(GameEffectsController::isPlayingFinalBullet);
        EXPECT_EQ(log.count(LogLevel::Error), 0);
    }
    {  // the director destroyed while a beat runs on the kill camera
        DirectorScene s;
        auto& host = *DirectorScene::object("BulletLaunchController").find<BulletLaunchController>();
        // Run on the kill camera, the routine outlives the director, so it has to notice by itself
        // that the director is gone.
        host.startRoutine(DirectorScene::director().PlaySimpleSlowMo(0.75f));
        s.realSeconds(0.5);
        engine::LogCapture log;
        engine::destroyNow(DirectorScene::director().object());
        s.realSeconds(3.0);
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);  // the beat ended with its director
        EXPECT_EQ(log.count(LogLevel::Error), 0);
    }
}

// ------------------------------------------------------------------------------ steady frames

TEST(GameEffectsController, BeatAndCloseUpAllocateNothing) {
    {
        DirectorScene s;
        s.realSeconds(3.0);  // the enemy has settled
        DirectorScene::director().LookForEffectIndependent();
        // Measuring starts inside the hold, after the beat's start-up work. Some 90 frames then
        // lead through the ramp, and the loop stops at 0.98, before the beat finishes.
        s.realSeconds(0.6);
        engine::test::AllocationScope allocations;
        for (int i = 0; i < 120 && engine::timeScale() < 0.98f; ++i) s.world.frame();
        EXPECT_EQ(allocations.count(), 0u);
    }
    {  // the close-up's frames; a first close-up has made the effects' and the log's buffers
        DirectorScene s;
        s.realSeconds(3.0);
        GameEffectsController& d = DirectorScene::director();
        d.playLastMagAnimation = true;
        DirectorScene::weapon().FireFinalBullet();
        s.realSeconds(2.1);
        // Hides the gun again, as it was before the first shot, so the second shot starts from the
        // same state.
        d.gunMagAnimation->setActive(false);
        DirectorScene::weapon().FireFinalBullet();
        // Lets the shot's own start-up pass before counting. The 1.9 s that follow end inside the
        // 2 s close-up, which the final 0.0001 confirms, so the launch is not measured.
        s.world.frame();
        engine::test::AllocationScope allocations;
        s.realSeconds(1.9);
        EXPECT_EQ(allocations.count(), 0u);
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.0001f);
    }
}

// ------------------------------------------------------------------------------ bad input

using GameEffectsContent = cover_test::CoverContentRoot;

// The final bullet on a level asset that is broken: the rifle's close-up, and the line naming it.
void finalBulletOnBadLevel(const char* name, LogLevel level, const char* expected) {
    // Created before the scene, because the line about the broken level may already be logged
    // while it loads.
    engine::LogCapture log;
    DirectorScene s(name);
    DirectorScene::director().playLastMagAnimation = true;
    DirectorScene::weapon().FireFinalBullet();
    EXPECT_TRUE(DirectorScene::director().isMagAnimationPlaying);
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.0001f);
    EXPECT_EQ(linesWith(log, level, expected), 1);
}

TEST_F(GameEffectsContent, MalformedLevelPlaysTheRifleRules) {
    // The text breaks off before the value, so parsing fails and an error is logged. The file has
    // to be in place before the scene asks for the level.
    copyContentWith("data/LevelDataFile/Broken.json", "{\"weaponType\": ");
    finalBulletOnBadLevel("Broken", LogLevel::Error, "data asset 'Broken'");
}

TEST_F(GameEffectsContent, UnknownGunPlaysTheRifleRules) {
    // This one parses, but its gun kind is unknown: a warning instead of an error, and the same
    // rifle close-up.
    copyContentWith("data/LevelDataFile/OddGunLevel.json", R"({"weaponType": 8, "modeType": 3})");
    finalBulletOnBadLevel("OddGunLevel", LogLevel::Warning, "OddGunLevel");
}

}  // namespace
