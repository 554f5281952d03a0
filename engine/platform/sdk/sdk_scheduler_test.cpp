/*
 * Checks the scheduler through a platform built by the test harness, and PlatformTask on top of
 * it. Time passes only when a test advances it, so the cases need no sleeping. An advance returns
 * after the SDK thread has finished its batch, which is why callbacks can write plain locals that
 * the test then reads. Work posted to the main thread is a second stage that waits for a drain.
 */
#include "engine/platform/sdk/sdk_scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/platform/platform.h"
#include "engine/platform/sdk/platform_task.h"
#include "engine/platform/testing/platform_fixture.h"

namespace engine {
namespace {

TEST(PlatformScheduler, CompletionRunsOnTheSdkThreadOnlyWhenDue) {
    test::TempFolder folder;
    test::PlatformHarness harness(folder.path());
    auto platform = harness.platform({});
    std::thread::id ranOn;
    bool posted = false;
    platform->scheduler().schedule(1.0, [&] {
        ranOn = std::this_thread::get_id();
        harness.host().postToMain([&] { posted = true; });
    });

    // The event due at 1.0 stays pending at 0.9 and runs at exactly 1.0, because the due check is
    // inclusive.
    platform->advanceTo(0.9);
    EXPECT_EQ(ranOn, std::thread::id{});
    platform->advanceTo(1.0);
    EXPECT_EQ(ranOn, platform->scheduler().sdkThreadId());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(posted) << "posted work waits for the main thread's drain";
    harness.drainMainThread();
    EXPECT_TRUE(posted);
}

TEST(PlatformScheduler, WorkPostedDuringADrainRunsAtTheNextOne) {
    test::TempFolder folder;
    test::PlatformHarness harness(folder.path());
    auto platform = harness.platform({});
    int stage = 0;
    platform->scheduler().schedule(0.0, [&] {
        harness.host().postToMain([&] {
            stage = 1;
            harness.host().postToMain([&] { stage = 2; });
        });
    });
    // The first frame runs the event and drains the outer post; the inner one, queued during that
    // drain, has to wait for the second frame.
    harness.frame(*platform, 0.02);
    EXPECT_EQ(stage, 1);
    harness.frame(*platform, 0.04);
    EXPECT_EQ(stage, 2);
}

TEST(PlatformScheduler, NothingCompletesWhileNobodyAdvances) {
    test::TempFolder folder;
    test::PlatformHarness harness(folder.path());
    auto platform = harness.platform({});
    bool ran = false;
    platform->scheduler().schedule(0.5, [&] { ran = true; });
    // Draining alone moves no clock, so 600 rounds leave the 0.5 second event in the queue.
    for (int frame = 0; frame < 600; ++frame) harness.drainMainThread();
    EXPECT_FALSE(ran);
    EXPECT_EQ(platform->scheduler().pendingCount(), 1u);
}

TEST(PlatformScheduler, RunsInDueOrderIncludingEventsScheduledOnTheWay) {
    test::TempFolder folder;
    test::PlatformHarness harness(folder.path());
    auto platform = harness.platform({});
    std::vector<std::string> order;
    auto& s = platform->scheduler();
    s.schedule(0.3, [&] { order.push_back("b@" + std::to_string(s.now()).substr(0, 3)); });
    s.schedule(0.1, [&] {
        order.push_back("a");
        // Scheduled at 0.1 with a delay of 0.1, this is due at 0.2, ahead of b, and runs in the
        // same advance; late is due at 5.1 and stays out.
        s.schedule(0.1, [&] { order.push_back("a2@" + std::to_string(s.now()).substr(0, 3)); });
        s.schedule(5.0, [&] { order.push_back("late"); });
    });
    // Shares 0.3 with b, so scheduling order puts it second.
    s.schedule(0.3, [&] { order.push_back("c"); });
    platform->advanceTo(1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a2@0.2", "b@0.3", "c"}));
    EXPECT_DOUBLE_EQ(s.now(), 1.0);
}

TEST(PlatformScheduler, AThrowingCallbackIsLoggedAndTheNextStillRuns) {
    test::TempFolder folder;
    test::PlatformHarness harness(folder.path());
    auto platform = harness.platform({});
    bool next = false;
    platform->scheduler().schedule(0.1, [] { throw std::runtime_error("boom"); });
    // This event is later in the same batch, so it runs only if the throw did not end the loop.
    platform->scheduler().schedule(0.2, [&] { next = true; });
    platform->advanceTo(1.0);
    EXPECT_TRUE(next);
    EXPECT_EQ(harness.countLog(PlatformLogLevel::Error, "boom"), 1u);
}

TEST(PlatformScheduler, DestroyingThePlatformDropsPendingEvents) {
    test::TempFolder folder;
    test::PlatformHarness harness(folder.path());
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        auto platform = harness.platform({});
        platform->scheduler().schedule(1.0, [ran] { ++*ran; });
        platform->scheduler().scheduleNextStep([ran] { ++*ran; });
        platform->advanceTo(0.5);  // next-step work runs, the timed one is not due
        EXPECT_EQ(*ran, 1);
        // No advance follows, so this one is dropped with the timed event when the platform goes
        // out of scope.
        platform->scheduler().scheduleNextStep([ran] { ++*ran; });
    }
    EXPECT_EQ(*ran, 1);
}

TEST(PlatformTask, StatesAndContinuationsOnBothThreads) {
    test::TempFolder folder;
    test::PlatformHarness harness(folder.path());
    auto platform = harness.platform({});
    // The poster given here is what lets thenOnMain reach the main thread; without one the
    // continuation would run on the finishing thread.
    PlatformTaskSource<int> source(harness.host().postToMain);
    PlatformTask<int> task = source.task();
    std::thread::id sdkSide, mainSide;
    int seen = 0;
    task.then([&](const PlatformTask<int>&) { sdkSide = std::this_thread::get_id(); });
    task.thenOnMain([&](const PlatformTask<int>& t) {
        mainSide = std::this_thread::get_id();
        seen = t.value();
    });
    platform->scheduler().schedule(0.1, [&] { source.complete(7); });
    EXPECT_FALSE(task.done());
    // The frame completes the task on the SDK thread at 0.1, where the first continuation runs,
    // and its drain then runs the posted one.
    harness.frame(*platform, 0.2);
    EXPECT_TRUE(task.completed());
    EXPECT_EQ(sdkSide, platform->scheduler().sdkThreadId());
    EXPECT_EQ(mainSide, std::this_thread::get_id());
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(source.fault("late")) << "a task finishes once";
    EXPECT_TRUE(task.completed());

    PlatformTaskSource<int> faulting;
    faulting.fault("not available");
    EXPECT_TRUE(faulting.task().faulted());
    EXPECT_EQ(faulting.task().error(), "not available");
    bool ranAtOnce = false;
    // The task is no longer pending, so attach calls the function before then returns.
    faulting.task().then([&](const PlatformTask<int>&) { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce) << "a continuation on a finished task runs at once";
}

}  // namespace
}  // namespace engine
