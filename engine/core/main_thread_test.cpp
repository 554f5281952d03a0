/*
 * Checks the main-thread queue and the worker pool through their public calls alone. Callbacks go
 * in through post or submit, and nothing runs until the test itself calls drain, so each test can
 * look at the state before and after that call. Both classes keep their state in static functions,
 * which is why the fixture resets them around every test. Tests with real threads use atomics or
 * join to order what the threads share, and check the results on the main thread.
 */
#include "engine/core/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

class MainThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::resetForTests();
        WorkerPool::resetForTests();
    }
    // Resetting the pool also restores deterministic mode, so a test that switched to real workers
    // cannot affect the next one. The workers stop before the queue is cleared.
    void TearDown() override {
        WorkerPool::resetForTests();
        MainThread::resetForTests();
    }
};

TEST_F(MainThreadTest, DrainRunsInPostOrderAndDefersPostsMadeDuringIt) {
    std::vector<std::string> trace;
    MainThread::post([&] { trace.push_back("a"); });
    MainThread::post([&] {
        trace.push_back("b");
        MainThread::post([&] { trace.push_back("posted in drain"); });
        // A drain called from inside a callback returns 0 even though the two callbacks posted
        // below are still waiting.
        EXPECT_EQ(MainThread::drain(), 0);  // no nested drain
    });
    MainThread::post([&] { throw std::runtime_error("boom"); });
    MainThread::post([&] { trace.push_back("after throw"); });
    // The throwing callback counts as run, so the four posted above give 4. The one posted during
    // the drain is left over, which is the single pending entry checked next.
    EXPECT_EQ(MainThread::drain(), 4);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "after throw"}));
    EXPECT_EQ(MainThread::pendingCount(), 1);
    EXPECT_EQ(MainThread::drain(), 1);
    EXPECT_EQ(trace.back(), "posted in drain");
    EXPECT_EQ(MainThread::drain(), 0);
}

TEST_F(MainThreadTest, PostsFromManyThreadsRunOnceInEachThreadsOrder) {
    constexpr int kThreads = 6, kPosts = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            // The callbacks write to seen without a lock because they run later, inside the drain
            // on the main thread; here the threads only post.
            for (int i = 0; i < kPosts; ++i) MainThread::post([&seen, t, i] { seen[t].push_back(i); });
        });
    for (auto& th : threads) th.join();
    // 6 threads with 500 posts each give 3000 callbacks. Threads may interleave in any way, so the
    // loop below checks order only within each thread's own list.
    EXPECT_EQ(MainThread::drain(), kThreads * kPosts);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPosts));
        for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST_F(MainThreadTest, OnlyTheMainThreadOrAHandedOverThreadPassesTheCheck) {
    EXPECT_TRUE(MainThread::isMainThread());
    std::atomic<int> phase{0};
    // Each flag starts at the opposite of its expected value, so a step that never assigns it
    // fails the test.
    bool before = true, during = false, after = true, drainOff = true;
    MainThread::post([] {});
    std::thread other([&] {
        before = MainThread::check("test");
        drainOff = MainThread::drain() != 0 || MainThread::pendingCount() != 1;
        phase = 1;
        while (phase != 2) std::this_thread::yield();
        during = MainThread::isMainThread();
        phase = 3;
        while (phase != 4) std::this_thread::yield();
        after = MainThread::isMainThread();
    });
    while (phase != 1) std::this_thread::yield();
    {
        // The phases pin the order: 1 means the checks without a hand-over are done, 2 that the
        // scope is open, 3 that the thread has looked inside it, and 4 that the scope has closed.
        MainThread::HandOver handOver(other.get_id());
        phase = 2;
        while (phase != 3) std::this_thread::yield();  // the main thread is blocked meanwhile
    }
    phase = 4;
    other.join();
    EXPECT_FALSE(before);
    EXPECT_FALSE(drainOff);  // an off-thread drain runs nothing
    EXPECT_TRUE(during);
    EXPECT_FALSE(after);
    EXPECT_TRUE(MainThread::isMainThread());
    EXPECT_EQ(MainThread::drain(), 1);
}

TEST_F(MainThreadTest, DeterministicPoolRunsTasksAtTheNextDrainInOrder) {
    ASSERT_TRUE(WorkerPool::deterministic());
    std::vector<std::string> trace;
    WorkerPool::submit([&] { trace.push_back("work 1"); }, [&](bool ok) { trace.push_back(ok ? "done 1" : "failed 1"); });
    WorkerPool::submit([] { throw std::runtime_error("bake failed"); },
                       [&](bool ok) { trace.push_back(ok ? "done 2" : "failed 2"); });
    WorkerPool::submit([&] { trace.push_back("work 3"); });
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(WorkerPool::pendingCount(), 3);
    MainThread::drain();
    // Task 2 throws before it can record anything, so only its done callback shows up. Each done
    // follows its own work before the next task starts.
    EXPECT_EQ(trace, (std::vector<std::string>{"work 1", "done 1", "failed 2", "work 3"}));
    EXPECT_EQ(WorkerPool::pendingCount(), 0);
}

TEST_F(MainThreadTest, ThreadedPoolDeliversResultsOnTheMainThread) {
    WorkerPool::setDeterministic(false);
    constexpr int kTasks = 32;
    std::vector<long> results(kTasks, 0);
    std::atomic<int> offMainWork{0};
    int doneOnMain = 0, failed = 0;
    for (int i = 0; i < kTasks; ++i) {
        WorkerPool::submit(
            [&, i] {
                // Counted before the throw below, so task 5 is included and the total is still 32.
                if (!MainThread::isMainThread()) ++offMainWork;
                if (i == 5) throw std::runtime_error("task 5");
                long sum = 0;
                for (int k = 0; k <= i * 1000; ++k) sum += k;
                results[i] = sum;
            },
            [&](bool ok) {
                if (MainThread::isMainThread()) ++doneOnMain;
                if (!ok) ++failed;
            });
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A task stays pending until its done has run, which takes a drain on this thread, so the loop
    // must keep draining rather than just wait. The deadline turns a hang into a failed assertion.
    while (WorkerPool::pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        MainThread::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(WorkerPool::pendingCount(), 0);
    EXPECT_EQ(offMainWork.load(), kTasks);
    EXPECT_EQ(doneOnMain, kTasks);
    EXPECT_EQ(failed, 1);
    // Task 10 sums 0 to 10000, which is 50005000.
    EXPECT_EQ(results[10], 10000L * 10001L / 2);
}

TEST_F(MainThreadTest, ResetDropsQueuedWorkAndResults) {
    int ran = 0;
    WorkerPool::submit([&] { ++ran; }, [&](bool) { ++ran; });
    MainThread::post([&] { ++ran; });
    WorkerPool::resetForTests();
    MainThread::resetForTests();
    // Neither the work, its done callback nor the plain post may survive the resets, so ran stays
    // 0.
    EXPECT_EQ(MainThread::drain(), 0);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(WorkerPool::pendingCount(), 0);
}

}  // namespace
}  // namespace engine
