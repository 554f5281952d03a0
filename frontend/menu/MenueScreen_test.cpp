/*
 * Drives a menu screen through switching on and off in a simulated world and checks when its event
 * lists are raised, how the alpha of its group rises and what a match start reports. `Screen`
 * builds the object switched off, so a test can set the waits first and start the timing with
 * `setActive(true)`. Times are taken on the unscaled clock, so a case can change the time scale
 * without moving its own yardstick.
 */
#include "frontend/menu/MenueScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/platform/platform_runtime.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/temp_folder.h"
#include "engine/testing/world.h"
#include "engine/ui/ui_rect.h"
#include "frontend/GameUtils.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/testing/analytics_journal.h"

namespace {

// One screen, inactive until shown, counting when its two event lists are raised.
struct Screen {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o;
    engine::Ref<MenueScreen> screen;
    engine::Ref<engine::UiGroup> group;
    std::vector<double> enabledAt, disabledAt;   // unscaled time of each raise

    explicit Screen(bool withGroup = true) {
        o = world.spawnObject("Screen");
        // Switched off before the component is added, so the enable logic waits for the test's own
        // activation.
        o->setActive(false);
        if (withGroup) group = o->add<engine::UiGroup>();
        screen = o->add<MenueScreen>();
        // Both listeners capture `this`, so a `Screen` has to stay where it was built; copying or
        // moving it would leave them writing to the old vectors.
        screen->onEnableEvents.add([this] { enabledAt.push_back(engine::unscaledTime()); });
        screen->onDisableEvents.add([this] { disabledAt.push_back(engine::unscaledTime()); });
        world.frame();
    }
};

}  // namespace

TEST(MenueScreen, EnableAndDisableEventsFollowTheirWaits) {
    struct Case {
        const char* name;
        float scale;
        float onEnableWait;
        bool realTime;
        float realWait;
        double expectAt;   // unscaled seconds after the enable
    };
    // A scaled wait of 1 s at scale 0.5 lasts 1 / 0.5 = 2 unscaled seconds. In the last case a
    // scaled wait of 5 s could not end at scale 0, so a raise after 1 s proves that the real wait
    // was used.
    const Case cases[] = {
        {"scaled wait of 1 s", 1.0f, 1.0f, false, 0.0f, 1.0},
        {"scaled wait at half speed", 0.5f, 1.0f, false, 0.0f, 2.0},
        {"real wait of 1 s at time scale 0", 0.0f, 5.0f, true, 1.0f, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        s.screen->onEnableWait = c.onEnableWait;
        s.screen->IsRealtimeWait = c.realTime;
        s.screen->RealTimeonEnableWait = c.realWait;
        engine::setTimeScale(c.scale);
        const double start = engine::unscaledTime();
        s.o->setActive(true);
        // The raise is boxed in from both sides: for an expected 2.0 s there is none at 1.95 s and
        // exactly one by 2.05 s.
        s.world.runUntil(start + c.expectAt - 0.05);
        EXPECT_TRUE(s.enabledAt.empty());
        s.world.runUntil(start + c.expectAt + 0.05);
        ASSERT_EQ(s.enabledAt.size(), 1u);
        EXPECT_NEAR(s.enabledAt[0] - start, c.expectAt, 0.04);
    }
}

// The wait outlives the switch-off: the events come half a second later, while the object is still
// inactive.
TEST(MenueScreen, DisableEventsComeOnTheInactiveScreen) {
    Screen s;
    s.screen->onDisableWait = 0.5f;
    s.o->setActive(true);
    s.world.runFrames(3);
    const double off = engine::unscaledTime();
    s.o->setActive(false);
    s.world.runUntil(off + 0.45);
    EXPECT_TRUE(s.disabledAt.empty());
    s.world.runUntil(off + 0.55);
    ASSERT_EQ(s.disabledAt.size(), 1u);
    EXPECT_FALSE(s.o->activeSelf());
}

TEST(MenueScreen, FadesInOverHalfASecondEachTimeItIsShown) {
    Screen s;
    // The second round shows that the fade starts over on a later activation, not just on the
    // first.
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown);
        // Set to full first, so the 0 read straight after activation can only come from the enable
        // logic.
        s.group->setAlpha(1.0f);
        const double start = engine::unscaledTime();
        s.o->setActive(true);
        EXPECT_EQ(s.group->alpha(), 0.0f);
        s.world.runUntil(start + 0.25);
        // Halfway through the fade an even rise would stand at 0.5; the wide band leaves room for
        // frame steps.
        EXPECT_GT(s.group->alpha(), 0.2f);
        EXPECT_LT(s.group->alpha(), 0.8f);
        s.world.runUntil(start + 0.55);
        EXPECT_EQ(s.group->alpha(), 1.0f);
        s.o->setActive(false);
        s.world.frame();
    }
}

TEST(MenueScreen, WithoutACanvasGroupItShowsAtOnce) {
    Screen s(false);
    s.o->setActive(true);
    s.world.runFrames(3);
    EXPECT_TRUE(s.o->activeSelf());
    EXPECT_FALSE(s.screen->canvasGroup);
    // No expectation follows: the test passes if the fade routine gets through two frames with no
    // group to write to.
    s.screen->startRoutine(s.screen->SmoothFadeIn(0.5f));
    s.world.runFrames(2);
}

TEST(MenueScreen, SmoothFadeInRisesOnRealTime) {
    Screen s;
    s.o->setActive(true);
    // Lets the half-second fade of the activation finish, so that it does not write the alpha
    // while the second fade is measured.
    s.world.runUntil(engine::unscaledTime() + 0.6);
    engine::setTimeScale(0.0f);
    const double start = engine::unscaledTime();
    s.screen->startRoutine(s.screen->SmoothFadeIn(1.0f));
    EXPECT_LT(s.group->alpha(), 0.02f);   // from 0, one frame added at once
    s.world.runUntil(start + 0.5);
    EXPECT_NEAR(s.group->alpha(), 0.5f, 0.05f);
    s.world.runUntil(start + 1.1);
    EXPECT_EQ(s.group->alpha(), 1.0f);
}

TEST(MenueScreen, PushMatchEventNamesTheSelectedMode) {
    {
        SCOPED_TRACE("with the facade: an analytics event and the debug line");
        engine::test::World world;
        engine::test::TempFolder folder;
        engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
        engine::Scenes::load("ServicesTest");
        world.runFrames(2);
        GameUtils::ModeSelectedName = "TeamDeathMatch";
        auto screen = world.spawn<MenueScreen>("Screen");
        // The capture opens after the set-up, so the line found below comes from the push.
        engine::LogCapture log;
        screen->PushMatchEvent();
        EXPECT_EQ(analyticsEventNames(folder), std::vector<std::string>{"TeamDeathMatch_Started"});
        EXPECT_TRUE(engine::test::hasLine(log, "TeamDeathMatch_Started"));
    }
    {
        SCOPED_TRACE("without the facade: the debug line only");
        engine::test::World world;
        GameUtils::ModeSelectedName = "TeamDeathMatch";
        auto screen = world.spawn<MenueScreen>("Screen");
        engine::LogCapture log;
        screen->PushMatchEvent();
        EXPECT_TRUE(engine::test::hasLine(log, "TeamDeathMatch_Started"));
        // A missing facade is an accepted state here, not one that is reported as an error.
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    }
}
