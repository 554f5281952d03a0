#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/data/assets.h"
#include "engine/testing/log_lines.h"
#include "services/ads/AdIds.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/testing/ads_test_run.h"

// The shipped services object: real shows (never the test switch), the back-off of 30 s, and unit
// identifiers that pass the core's start check, so consent is asked for at start.
TEST(AppServices, TheAdsCoreShipsLiveWithIdentifiersThatPassItsCheck) {
    AdsTestRun run(adsTestConfig("all_fill"), {}, "ServicesTest");
    const AdNetworkManager& core = run.core();
    EXPECT_FALSE(core.isTest);
    EXPECT_FALSE(core.showDebugs);
    EXPECT_EQ(core.retryBackoffSeconds, 30.0f);
    EXPECT_EQ(core.adId.name(), "AdIds");
    run.runUntil(3.0);
    EXPECT_EQ(engine::test::linesWith(run.log, "AdIds"), 0);
    EXPECT_EQ(run.count("consent", "update"), 1);
    EXPECT_EQ(run.count("ads", "load"), 4);
}

// Fake identifiers only, each told apart by the four characters the journal keeps.
TEST(AppServices, TheShippedIdentifiersDifferInTheirLastFourCharacters) {
    engine::test::World world;
    std::set<std::string> tails;
    for (const std::string& id : shippedAdIdentifiers()) {
        ASSERT_GE(id.size(), 4u);
        EXPECT_TRUE(id.rfind("test-", 0) == 0 || id.rfind("ca-app-pub-0000000000000000", 0) == 0) << id;
        tails.insert(id.substr(id.size() - 4));
    }
    EXPECT_EQ(tails.size(), 19u);
}
