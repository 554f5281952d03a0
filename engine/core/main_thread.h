#pragma once
// The main-thread queue and the worker pool.
//
// Engine objects belong to the main thread. Other threads hand work to it with post(); the frame
// loop runs the queue once per frame with drain(). The one exception is a lockstep hand-over: while
// the main thread is blocked inside a HandOver scope, the named thread may call engine APIs.
#include <functional>
#include <string_view>
#include <thread>

namespace engine {

class MainThread {
public:
    // Queues fn to run on the main thread at the next drain. Any thread.
    static void post(std::function<void()> fn);
    // Runs, in post order, the callbacks queued before this call; posts made meanwhile wait for
    // the next drain. A throwing callback logs an error line and the rest still run. Main thread
    // only; returns how many ran.
    static int drain();
    static int pendingCount();

    // The thread that started the process, unless bindToCurrentThread() moved it.
    static bool isMainThread();
    static void bindToCurrentThread();
    // The debug check for engine APIs: false plus an error line naming `what` off the main thread.
    static bool check(std::string_view what);

    // While alive, `other` counts as the main thread. Create it on the main thread right before
    // blocking on the other thread, and keep the main thread blocked until it is destroyed.
    class HandOver {
    public:
        explicit HandOver(std::thread::id other);
        ~HandOver();
        HandOver(const HandOver&) = delete;
        HandOver& operator=(const HandOver&) = delete;

    private:
        std::thread::id previous_;
    };

    // Drops queued callbacks. For test isolation.
    static void resetForTests();
};

// Background work with results delivered on the main thread.
//
// In deterministic mode (the default, used by headless runs and tests) a task runs on the main
// thread at the next drain, tasks in submission order, so results never depend on timing.
class WorkerPool {
public:
    // `work` runs on a worker (or at the next drain); then `done(completed)` runs on the main thread
    // at a drain, with completed == false when `work` threw (an error line says why).
    static void submit(std::function<void()> work, std::function<void(bool completed)> done = {});

    static void setDeterministic(bool deterministic);
    static bool deterministic();
    // Tasks submitted but whose `done` has not run yet.
    static int pendingCount();

    // Stops the workers, dropping tasks not yet started; results of running ones are discarded.
    // Back to deterministic mode. For test isolation and shutdown.
    static void resetForTests();
};

}  // namespace engine
