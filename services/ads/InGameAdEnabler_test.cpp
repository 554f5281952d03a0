/*
 * Checks that the shared switch decides, at the moment the component is spawned, whether the ad
 * object stays active and becomes `Instance`, and that `StartShowing` then toggles that object
 * directly. Every case builds its own `World`, and the switch has to be set before the spawn
 * because `onEnable` reads it there.
 */
#include "services/ads/InGameAdEnabler.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "frontend/GameUtils.h"

namespace {

TEST(InGameAdEnabler, ShowsOnlyWhileInGameAdsAreOn) {
    for (const int showAds : {1, 0}) {
        SCOPED_TRACE(showAds);
        engine::test::World world;
        GameUtils::ShowGadsMe = showAds;
        // Capturing starts before the spawn, since the line is logged during it.
        engine::LogCapture log;
        engine::Ref<InGameAdEnabler> ad = world.spawn<InGameAdEnabler>("InGameAd");
        if (showAds) {
            EXPECT_EQ(InGameAdEnabler::Instance, ad);
            ASSERT_FALSE(log.lines().empty());
            EXPECT_EQ(log.lines().back().text, "AdsWorking");
            EXPECT_EQ(log.lines().back().level, engine::LogLevel::Error);
            EXPECT_TRUE(ad->object().activeSelf());
        } else {
            // With 0, `onEnable` returns before both the claim and the log line, so neither may
            // leave a trace.
            EXPECT_FALSE(InGameAdEnabler::Instance);
            EXPECT_FALSE(log.contains("AdsWorking"));
            EXPECT_FALSE(ad->object().activeSelf());
        }
    }
}

TEST(InGameAdEnabler, StartShowingSwitchesItsObject) {
    engine::test::World world;
    GameUtils::ShowGadsMe = 1;
    engine::Ref<InGameAdEnabler> ad = world.spawn<InGameAdEnabler>("InGameAd");
    ad->StartShowing(false);
    EXPECT_FALSE(ad->object().activeSelf());
    ad->StartShowing(true);
    EXPECT_TRUE(ad->object().activeSelf());
}

}  // namespace
