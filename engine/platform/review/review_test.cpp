/*
 * Checks the review flow through the platform, from asking for a ticket to spending it.
 * requestAndLaunch makes one complete pass in a fresh folder, and the table test runs it once per
 * configuration. The other test keeps several launches open together to check that a ticket is
 * spent once and that the dialog is counted and logged once.
 */
#include <gtest/gtest.h>

#include "engine/platform/review/review_service.h"
#include "engine/platform/testing/platform_fixture.h"

namespace engine {
namespace {

struct ReviewRun {
    std::string requestError;
    std::string launchError;
    // True if either task was already done when its call returned, before the harness ran
    // anything.
    bool doneInTheCallingFrame = false;
};

ReviewRun requestAndLaunch(const PlatformConfig& config, bool offline) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    auto p = h.platform(config);
    if (offline) p->setReachability(Reachability::NotReachable);
    ReviewRun run;
    auto request = p->review().request();
    run.doneInTheCallingFrame = request.done();
    h.runUntil(*p, 1.0);
    run.requestError = request.value().error;
    // Without a ticket there is nothing to launch, so launchError stays empty; the request error
    // and offline rows expect exactly that.
    if (request.value().ticket) {
        auto launch = p->review().launch(*request.value().ticket);
        // The or keeps an early finish seen at the request from being overwritten by the launch.
        run.doneInTheCallingFrame = run.doneInTheCallingFrame || launch.done();
        h.runUntil(*p, 2.0);
        run.launchError = launch.value();
    }
    return run;
}

TEST(PlatformReview, OutcomesByConfigurationAndNetwork) {
    struct Case {
        const char* name;
        std::string request, launch;
        bool offline;
        std::string requestError, launchError;
    } cases[] = {
        {"ok then ok", "ok", "ok", false, "", ""},
        {"request error", "internal_error", "ok", false, "internal_error", ""},
        {"launch error", "ok", "review_error", false, "", "review_error"},
        {"offline", "ok", "ok", true, "network_error", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformConfig config;
        config.review.requestOutcome = c.request;
        config.review.launchOutcome = c.launch;
        config.review.latency = 0.0;  // still at least one frame later
        ReviewRun run = requestAndLaunch(config, c.offline);
        EXPECT_EQ(run.requestError, c.requestError);
        EXPECT_EQ(run.launchError, c.launchError);
        EXPECT_FALSE(run.doneInTheCallingFrame);
    }
}

TEST(PlatformReview, ASuccessfulLaunchIsLoggedOnceAndATicketWorksOnce) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    auto p = h.platform({});
    auto request = p->review().request();
    h.runUntil(*p, 1.0);
    ASSERT_TRUE(request.value().ticket);
    auto first = p->review().launch(*request.value().ticket);
    // Queued before the first launch has run, so the refusal has to come from the order in which
    // the work runs, not from the time of the call.
    auto second = p->review().launch(*request.value().ticket);
    // Only one request was made, so number 99 was never given out.
    auto forged = p->review().launch(ReviewTicket{99});
    h.runUntil(*p, 2.0);
    EXPECT_EQ(first.value(), "");
    EXPECT_EQ(second.value(), "invalid_request");
    EXPECT_EQ(forged.value(), "invalid_request");
    EXPECT_EQ(p->review().dialogsShown(), 1);
    EXPECT_EQ(h.countLog(PlatformLogLevel::Info, "review dialog shown"), 1u);
}

}  // namespace
}  // namespace engine
