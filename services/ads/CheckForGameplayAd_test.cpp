#include "services/ads/CheckForGameplayAd.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "frontend/GameUtils.h"

namespace {

// A running match with a platform whose network the test switches, and one timer with its dialog.
struct Timer {
    engine::test::World world;
    engine::test::TempFolder folder;
    engine::Platform& platform = engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
    engine::Ref<engine::SceneObject> dialog;
    engine::Ref<CheckForGameplayAd> timer;

    Timer() {
        dialog = world.spawnObject("AdShowingDialog");
        dialog->setActive(false);
        timer = world.spawn<CheckForGameplayAd>("GameplayAdTimer");
        timer->adShowwingDialog = dialog;
        world.frame();
    }
    void online(bool reachable) {
        platform.setReachability(reachable ? engine::Reachability::LocalNetwork : engine::Reachability::NotReachable);
    }
    // Runs until the dialog opens or `seconds` of game time have passed; the game time it opened
    // at, or a negative value.
    double runUntilOpen(double seconds) {
        while (engine::time() < seconds) {
            world.frame();
            if (dialog->activeSelf()) return engine::time();
        }
        return -1.0;
    }
};

TEST(CheckForGameplayAd, OpensTheDialogOnceTheIntervalHasPassed) {
    Timer t;
    EXPECT_EQ(CheckForGameplayAd::instance, t.timer);
    EXPECT_FLOAT_EQ(t.timer->AdTime, 180.0f);   // the shared setting, not the component's 30
    const double opened = t.runUntilOpen(200.0);
    EXPECT_NEAR(opened, 180.0, 1.0 / 60 + 1e-3);
    EXPECT_FLOAT_EQ(t.timer->tTime, 0.0f);

    // The clock started again at the dialog: the next one is due 180 s later.
    t.dialog->setActive(false);
    EXPECT_NEAR(t.runUntilOpen(400.0) - opened, 180.0, 1.0 / 60 + 1e-3);
}

TEST(CheckForGameplayAd, EachConditionHoldsTheDialogBack) {
    struct Case {
        const char* name;
        bool reachable, blocked, inGameAds;
    };
    const Case cases[] = {
        {"offline", false, false, true},
        {"blocked by its own flag", true, true, true},
        {"in-game ads switched off", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timer t;
        t.online(c.reachable);
        t.timer->canTShowAd = c.blocked;
        GameUtils::CanShowInGameAd = c.inGameAds;
        EXPECT_LT(t.runUntilOpen(240.0), 0.0);
        EXPECT_GT(t.timer->tTime, 239.0f);   // the clock keeps running meanwhile
    }
}

// The interval ran out while offline: the clock was never reset, so the dialog opens on the
// first frame the network is back.
TEST(CheckForGameplayAd, ExpiredWhileOfflineOpensOnTheFirstReachableFrame) {
    Timer t;
    t.online(false);
    EXPECT_LT(t.runUntilOpen(250.0), 0.0);
    t.online(true);
    t.world.frame();
    EXPECT_TRUE(t.dialog->activeSelf());
    EXPECT_FLOAT_EQ(t.timer->tTime, 0.0f);
}

TEST(CheckForGameplayAd, PausedGameTimeDoesNotCount) {
    Timer t;
    engine::setTimeScale(0.0f);
    t.world.runUntil(300.0);
    EXPECT_FALSE(t.dialog->activeSelf());
    engine::setTimeScale(1.0f);
    const double resumedAt = engine::time();
    EXPECT_NEAR(t.runUntilOpen(resumedAt + 200.0) - resumedAt, 180.0, 1.0 / 60 + 1e-3);
}

TEST(CheckForGameplayAd, ReadsTheIntervalWhenItStarts) {
    engine::test::World world;
    GameUtils::GameplayInterstitialTime = 45;
    engine::Ref<CheckForGameplayAd> timer = world.spawn<CheckForGameplayAd>("GameplayAdTimer");
    world.frame();
    EXPECT_FLOAT_EQ(timer->AdTime, 45.0f);
    GameUtils::GameplayInterstitialTime = 10;   // a later change waits for the next timer
    world.runUntil(20.0);
    EXPECT_FLOAT_EQ(timer->AdTime, 45.0f);
}

TEST(CheckForGameplayAd, FirstTimerKeepsTheInstanceUntilItIsGone) {
    engine::test::World world;
    engine::Ref<CheckForGameplayAd> first = world.spawn<CheckForGameplayAd>("First");
    world.frame();
    engine::Ref<CheckForGameplayAd> second = world.spawn<CheckForGameplayAd>("Second");
    world.frame();
    EXPECT_EQ(CheckForGameplayAd::instance, first);
    EXPECT_TRUE(second);
    engine::destroy(first->object());
    world.frame();
    EXPECT_FALSE(CheckForGameplayAd::instance);
    engine::Ref<CheckForGameplayAd> third = world.spawn<CheckForGameplayAd>("Third");
    world.frame();
    EXPECT_EQ(CheckForGameplayAd::instance, third);
}

TEST(CheckForGameplayAd, WithoutADialogOnlyLogsAndKeepsCounting) {
    engine::test::World world;
    GameUtils::GameplayInterstitialTime = 5;
    world.spawn<CheckForGameplayAd>("GameplayAdTimer");
    engine::LogCapture log;
    world.runUntil(12.0);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 2);   // at 5 s and at 10 s, not every frame
}

TEST(CheckForGameplayAd, CountingCostsNoAllocationPerFrame) {
    Timer t;
    t.world.runFrames(3);
    engine::test::AllocationScope scope;
    t.world.runFrames(60);
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
