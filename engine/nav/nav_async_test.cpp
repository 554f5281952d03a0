/*
 * Loads a level in the background and checks which thread bakes its navigation mesh, when the mesh
 * appears, and what is left if the scene is dropped or the bake throws. SetUp installs a
 * replacement bake function that notes its thread and obeys atomic flags, so a test can hold a
 * worker in mid-bake. The tests step frames until the load operation is done, while a probe in the
 * level notes what navigation offers at its Wake hook. The flags and the probe's record are shared
 * by the tests, so SetUp resets them before each one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scenes.h"
#include "engine/data/prefs.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_blob.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/testing/nav_fixture.h"
#include "engine/testing/trace.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// What the level's probe saw when it woke.
struct WakeSight {
    // Stays -1 if the probe never wakes, which keeps that apart from a probe that woke and found 0
    // meshes.
    int meshes = -1;
    bool reachable = false;
};
WakeSight wakeSight;

}  // namespace
}  // namespace engine

ENGINE_SCENE(NavAsyncLevel) {
    engine::test::NavFixture::buildObjects();
    engine::test::Probe& probe = engine::test::addProbe(*engine::SceneObject::create("Watcher"), "watcher");
    probe.onHook[engine::test::Probe::Wake] = [](engine::test::Probe&) {
        engine::wakeSight.meshes = engine::Nav::meshCount();
        // A count alone would not show that queries work, so the probe also looks for mesh within
        // 0.5 of a fixed point.
        engine::wakeSight.reachable = engine::Nav::nearestPoint({-6, 0, 6}, 0.5f).has_value();
    };
}

ENGINE_SCENE(NavAsyncEmptyLevel) {}

namespace engine {
namespace {

namespace fs = std::filesystem;

// The test bake: notes its thread, can be stalled until released, can throw.
std::atomic<std::thread::id> bakeThread;
std::atomic<bool> stall{false};
std::atomic<bool> bakeStarted{false};
std::atomic<bool> bakeThrows{false};

NavMeshBlob watchedBake(const NavGeometry& g, const NavConfig& c, const NavBakeCache* cache) {
    bakeThread.store(std::this_thread::get_id());
    // Set before the stall loop: a test that sees this flag while stall is set knows the bake is
    // under way and cannot finish.
    bakeStarted.store(true);
    while (stall.load()) std::this_thread::yield();
    if (bakeThrows.load()) throw std::runtime_error("bake test failure");
    // The real cached bake does the work, so a mesh file lands in the cache folder for tests that
    // compare files.
    return bakeNavMeshCached(g, c, cache);
}

class NavAsync : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("navasync_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left under a reused process id could hold a cached mesh from an earlier run.
        fs::remove_all(root);
        Nav::setCacheFolder((root / "async").string());
        NavSystem::get().setBakeFunctionForTests(&watchedBake);
        WorkerPool::setDeterministic(false);
        wakeSight = {};
        // A default id belongs to no thread, so it means that no bake has run yet.
        bakeThread.store({});
        stall.store(false);
        bakeStarted.store(false);
        bakeThrows.store(false);
        Scenes::setBackgroundLoadFrames(0);
    }
    void TearDown() override {
        stall.store(false);  // never leave a worker spinning
        WorkerPool::resetForTests();
        fs::remove_all(root);
    }
    // Runs frames until `done` holds; generous wall-clock bound, since the bake runs on its own time.
    bool framesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done()) {
            // The condition is tested before the clock, so one that already holds returns true
            // without running a frame.
            if (std::chrono::steady_clock::now() > limit) return false;
            world.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The same wait without stepping frames, for when the world must stand still or frames have
    // stopped. Work needed on the main thread has to be done inside the condition.
    static bool waitFor(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static std::vector<fs::path> filesIn(const fs::path& folder) {
        std::vector<fs::path> files;
        // A missing folder gives an empty list, so a size check fails plainly where the iterator
        // would throw.
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
        return files;
    }
    static NavMeshBlob readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return NavMeshBlob((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    test::World world;
    fs::path root;
};

TEST_F(NavAsync, BackgroundLoadBakesOnAWorkerAndTheMeshIsThereAtFirstWake) {
    // Compared as a difference, so bakes counted before this test do not matter.
    const int bakes = Nav::bakeCount();
    auto op = Scenes::loadInBackground("NavAsyncLevel");
    world.frame();
    // Prepared and submitted this frame; its result cannot arrive before the next queue drain.
    EXPECT_FALSE(op->done());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(Nav::meshCount(), 0);
    EXPECT_EQ(NavSystem::get().pendingBakeCount(), 1u);
    EXPECT_TRUE(test::trace().empty());

    ASSERT_TRUE(framesUntil([&] { return op->done(); }));
    EXPECT_NE(bakeThread.load(), std::this_thread::get_id());
    // The cleared id also differs from this thread's, so the check above proves a worker bake only
    // together with this one.
    EXPECT_NE(bakeThread.load(), std::thread::id{});
    EXPECT_EQ(wakeSight.meshes, 1);
    EXPECT_TRUE(wakeSight.reachable);
    EXPECT_EQ(Nav::meshCount(), 1);
    EXPECT_EQ(Nav::bakeCount(), bakes + 1);  // baked once, not again at activation
    EXPECT_EQ(NavSystem::get().pendingBakeCount(), 0u);

    // The mesh still belongs to its scene.
    ASSERT_TRUE(Scenes::load("NavAsyncEmptyLevel"));
    world.frame();
    EXPECT_EQ(Nav::meshCount(), 0);
}

TEST_F(NavAsync, DeterministicModeBakesAtActivationOnTheMainThread) {
    WorkerPool::setDeterministic(true);
    auto op = Scenes::loadInBackground("NavAsyncLevel");
    world.frame();
    // One frame is enough here because the bake runs inside it, on the calling thread.
    EXPECT_TRUE(op->done());
    EXPECT_EQ(NavSystem::get().pendingBakeCount(), 0u);
    EXPECT_EQ(bakeThread.load(), std::this_thread::get_id());
    EXPECT_EQ(wakeSight.meshes, 1);
}

TEST_F(NavAsync, WorkerBakeGivesTheSameBytesAsTheSynchronousOne) {
    // Separate folders keep the second load from finding the first one's file, and leave one file
    // from each route to compare.
    Nav::setCacheFolder((root / "sync").string());
    ASSERT_TRUE(Scenes::load("NavAsyncLevel"));
    world.frame();
    ASSERT_EQ(Nav::meshCount(), 1);

    Nav::setCacheFolder((root / "async").string());
    auto op = Scenes::loadInBackground("NavAsyncLevel");
    ASSERT_TRUE(framesUntil([&] { return op->done(); }));
    ASSERT_NE(bakeThread.load(), std::this_thread::get_id());
    ASSERT_EQ(Nav::meshCount(), 1);

    const auto sync = filesIn(root / "sync");
    const auto async = filesIn(root / "async");
    ASSERT_EQ(sync.size(), 1u);
    ASSERT_EQ(async.size(), 1u);
    EXPECT_EQ(sync[0].filename(), async[0].filename());  // same key
    const NavMeshBlob a = readFile(sync[0]);
    // An unreadable file reads as an empty blob, and two empty blobs would compare equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, readFile(async[0]));
}

TEST_F(NavAsync, SceneDroppedWhileItsBakeRunsGetsNoMesh) {
    struct Case {
        const char* name;
        // Returns void because ASSERT_TRUE inside a case's lambda needs a plain return.
        void (*drop)();
    };
    const Case cases[] = {
        {"cancelled by a Replace load", [] { ASSERT_TRUE(Scenes::load("NavAsyncEmptyLevel")); }},
        {"quit", [] { Engine::quitNow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        // SetUp runs once for both cases, so its settings are applied again after each reset.
        Prefs::openInMemory();
        Nav::setCacheFolder((root / "async").string());
        NavSystem::get().setBakeFunctionForTests(&watchedBake);
        WorkerPool::setDeterministic(false);
        Scenes::setBackgroundLoadFrames(0);
        bakeStarted.store(false);
        // Raised before the load starts; otherwise the worker could finish before the scene is
        // dropped.
        stall.store(true);
        LogCapture log;
        auto op = Scenes::loadInBackground("NavAsyncLevel", LoadMode::Add);
        op->setAllowActivation(false);
        world.frame();
        // The drop has to hit a bake that is running, not one still waiting in the queue.
        ASSERT_TRUE(waitFor([] { return bakeStarted.load(); }));
        c.drop();
        world.frame();  // the scene is freed at this frame's scene changes (or was at quit)
        // The worker is still stalled here, so the pending entry goes with the scene and does not
        // wait for the result.
        EXPECT_EQ(NavSystem::get().pendingBakeCount(), 0u);

        stall.store(false);
        // Deliver the result the scene no longer wants (frames stop after a quit: drain directly).
        ASSERT_TRUE(waitFor([] {
            MainThread::drain();
            return WorkerPool::pendingCount() == 0;
        }));
        // With activation still held back, the checks below would pass even for a load that had
        // survived the drop.
        op->setAllowActivation(true);
        world.runFrames(3);
        EXPECT_FALSE(op->done());
        EXPECT_EQ(Nav::meshCount(), 0);
        EXPECT_EQ(Scenes::byName("NavAsyncLevel"), nullptr);
        EXPECT_EQ(log.count(LogLevel::Error), 0);
    }
}

TEST_F(NavAsync, FailedWorkerBakeLogsAndActivatesWithoutAMesh) {
    bakeThrows.store(true);
    LogCapture log;
    auto op = Scenes::loadInBackground("NavAsyncLevel");
    ASSERT_TRUE(framesUntil([&] { return op->done(); }));
    ASSERT_NE(Scenes::active(), nullptr);
    EXPECT_EQ(Scenes::active()->name(), "NavAsyncLevel");
    EXPECT_EQ(Nav::meshCount(), 0);
    // 0 and not -1: the probe did wake, so the scene's objects run without a mesh.
    EXPECT_EQ(wakeSight.meshes, 0);
    EXPECT_TRUE(log.contains("bake test failure"));
    EXPECT_TRUE(log.contains("navigation mesh of scene NavAsyncLevel could not be baked"));
}

// Two workers storing the same level at once (it loads twice in the background) must not share
// a temporary file: every store lands and the file is whole.
TEST_F(NavAsync, ConcurrentStoresOfOneKeyAllLand) {
    const NavBakeCache cache((root / "shared").string());
    const NavMeshBlob blob = bakeNavMesh(test::NavFixture::geometry(), test::NavFixture::config());
    ASSERT_FALSE(blob.empty());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads store the same key 25 times each, 100 overlapping stores in all, and
            // each must report success.
            for (int i = 0; i < 25; ++i)
                if (!cache.store(7, blob)) failures.fetch_add(1);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    NavMeshBlob back;
    ASSERT_TRUE(cache.load(7, back));
    EXPECT_EQ(back, blob);
    EXPECT_EQ(filesIn(root / "shared").size(), 1u);  // no temporary left behind
}

}  // namespace
}  // namespace engine
