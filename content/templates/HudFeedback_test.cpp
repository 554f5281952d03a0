/*
 * Builds a real HUD in a test world and drives the feedback widgets through their controllers'
 * static instances, as game code would. Each test starts from a fresh FeedbackHud, makes a toast,
 * score text, feed row or banner appear, then reads the result from the pooled copies. The checks
 * cover the wiring and pool sizes, the texts shown, the absence of allocations while widgets stay
 * on screen, and that a reused copy looks like a new one. Time moves only when a test runs frames,
 * so what is read before and after such a call can differ.
 */
#include "content/templates/HudFeedback.h"

#include <gtest/gtest.h>

#include <string>

#include "content/templates/CrossHairHud.h"
#include "content/templates/HudHub.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "hud/feedback/KillStreaksComponent.h"
#include "hud/feedback/KillStreaksController.h"
#include "hud/feedback/KillTextResponder.h"
#include "hud/feedback/PKillRespond.h"
#include "hud/feedback/PickUpResponder.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "hud/feedback/PlayerKillsResponder.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "player/CrossHairController.h"

namespace {

// A first-person HUD root with the hub and the feedback widgets, pools filled.
struct FeedbackHud {
    // Declared before `root`, so it is built first and destroyed last; the handle to the HUD is
    // released while the world still exists.
    engine::test::World world;
    engine::Ref<engine::SceneObject> root;

    // The hub goes on first, since the feedback widgets are made for a root that carries it.
    FeedbackHud() {
        root = world.spawnObject("Hud");
        hud_content::buildHudHub(*root, true, false);
        hud_content::buildHudFeedback(*root);
        hud_content::buildCrossHair(*root);
        // The lobby is shared between tests, so streaks counted in an earlier one would otherwise
        // shift the level the first banner announces.
        MultiplayerPlayersLobby::Shared()->PlayerStreaks.clear();
        // Gives the controllers time to fill their pools of ten; the tests index into the pools
        // straight after this.
        world.runFrames(15);
    }
};

}  // namespace

TEST(HudFeedbackContent, BuildsEveryWidgetUnderTheHudAndFillsThePools) {
    // Captures before the HUD is built, so errors logged during building and pool filling count
    // too.
    engine::LogCapture log;
    FeedbackHud hud;
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    for (const engine::Behaviour* widget : std::initializer_list<const engine::Behaviour*>{
             PickUpsRespondController::instance.get(), KillTextResponder::Instance.get(),
             PlayerKillsResponder::instance.get(), KillStreaksController::instance.get()}) {
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->object().transform().parentObject(), hud.root.get()) << widget->object().name();
    }
    EXPECT_EQ(PickUpsRespondController::instance->pickUpResponders.size(), 2u);
    EXPECT_EQ(KillTextResponder::Instance->textResponder.size(), 2u);
    // Asserted, not just expected, because the code below reads entry 0, which an empty pool would
    // not have.
    ASSERT_EQ(PlayerKillsResponder::instance->pooledResponders.size(), 10u);
    ASSERT_EQ(KillStreaksController::instance->pooledResponders.size(), 10u);
    const PKillRespond& row = *PlayerKillsResponder::instance->pooledResponders[0]->object().find<PKillRespond>();
    EXPECT_EQ(row.killerColors.size(), 2u);
    EXPECT_EQ(row.killsColors.size(), 2u);
    EXPECT_FALSE(row.object().activeSelf());
}

TEST(HudFeedbackContent, TheWidgetsShowWhatTheGameTellsThem) {
    FeedbackHud hud;
    PickUpsRespondController::instance->SHowPickUpResponder("Gold", 10);
    const PickUpResponder& toast = *PickUpsRespondController::instance->pickUpResponders[0];
    EXPECT_TRUE(toast.object().activeSelf());
    EXPECT_EQ(toast.amount->text, "+10");

    KillTextResponder::Instance->SHowKillTextResponder(45);
    const engine::UiGroup& pop = *KillTextResponder::Instance->textResponder[0];
    EXPECT_EQ(pop.object().findInChildren<engine::Text>()->text, "+45");

    PlayerKillsResponder::instance->AddNewKillRespond("you", "Bot1", true);
    const PKillRespond& row = *PlayerKillsResponder::instance->pooledResponders[0]->object().find<PKillRespond>();
    EXPECT_EQ(row.killerName->text, "you");
    EXPECT_EQ(row.killsName->text, "Bot1");

    // The announcer's levels: A or B, then C, then D.
    std::string names;
    // Each call announces one more kill, and the newest banner is the last in `responders`. Level
    // 0 gives A or B, the next two C and D, and the fourth stays at D, hence "ACDD" or "BCDD".
    for (int i = 0; i < 4; ++i) {
        KillStreaksController::instance->AddNewKillRespond(false);
        const auto& banner = *KillStreaksController::instance->responders.back()->object().find<KillStreaksComponent>();
        names += banner.streakName->text;
        hud.world.frame();
    }
    EXPECT_TRUE(names == "ACDD" || names == "BCDD") << names;
    // One second is longer than a toast stays, so by now it must have switched itself off.
    hud.world.runUntil(engine::realTime() + 1.0);
    EXPECT_FALSE(toast.object().activeSelf());
}

TEST(HudFeedbackContent, AFeedRowAndABannerOnScreenCostNoAllocationPerFrame) {
    FeedbackHud hud;
    PlayerKillsResponder::instance->AddNewKillRespond("you", "Bot1", true);
    KillStreaksController::instance->AddNewKillRespond(false);
    hud.world.runUntil(engine::realTime() + 0.6);  // both have popped in; they stay for seconds
    // Opened only after the pop-in, so allocations made by showing the widgets are left out and
    // the 60 frames below must make none at all.
    engine::test::AllocationScope scope;
    hud.world.runFrames(60);
    EXPECT_EQ(scope.count(), 0u);
}

// A row or banner looks the same each time it is used: the first showing of a pooled copy starts
// from the same place and the same closed badge as a showing after it went off.
TEST(HudFeedbackContent, APooledWidgetShowsTheSameTheFirstTimeAsLater) {
    FeedbackHud hud;
    PlayerKillsResponder& feed = *PlayerKillsResponder::instance;
    KillStreaksController& streaks = *KillStreaksController::instance;
    // Both references stay on copy 0 of their pool for the whole test, so the two looks compare
    // the same objects.
    const engine::UiRect& row = *feed.pooledResponders[0]->object().find<engine::UiRect>();
    const KillStreaksComponent& banner = *streaks.pooledResponders[0]->object().find<KillStreaksComponent>();

    struct Look {
        engine::Vector2 rowPlace;
        float badgeScale;  // while the flare opens
    };
    const auto showFirstOfEach = [&] {
        feed.AddNewKillRespond("you", "Bot", true);
        streaks.AddNewKillRespond(false);
        // Read before any frame runs, so it is the starting place and not a point on the row's
        // way. The badge is read 0.1 s later, with the flare still opening.
        const engine::Vector2 place = row.pos;
        hud.world.runUntil(engine::realTime() + 0.1);
        return Look{place, banner.streakPng->transform().localScale().x};
    };
    const Look first = showFirstOfEach();
    for (int i = 1; i < 10; ++i) {  // the other nine of each pool, so the next showing takes copy 1 again
        feed.AddNewKillRespond("you", "Bot", true);
        streaks.AddNewKillRespond(false);
        hud.world.frame();
    }
    hud.world.runUntil(engine::realTime() + 8.0);  // every row and banner has gone off
    // Both copies must be off here; otherwise the second look would not be that of a widget shown
    // again after it went off.
    ASSERT_FALSE(feed.pooledResponders[0]->object().activeSelf());
    ASSERT_FALSE(banner.object().activeSelf());
    const Look later = showFirstOfEach();
    // The place fails if the row template and the feed's default position drift apart, the badge
    // scale if the banner template no longer starts with its picture scaled to zero.
    EXPECT_FLOAT_EQ(first.rowPlace.x, later.rowPlace.x);
    EXPECT_FLOAT_EQ(first.rowPlace.y, later.rowPlace.y);
    EXPECT_FLOAT_EQ(first.badgeScale, later.badgeScale);
}
