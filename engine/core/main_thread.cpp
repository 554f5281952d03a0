/*
 * Runs callbacks on the main thread and background work on a small pool, joining the two through
 * one queue. Any thread may post; drain() runs what was posted, on the main thread. Pool work
 * either runs on worker threads, which post their completion to that queue, or, in deterministic
 * mode, runs inside drain() itself. Done callbacks therefore run only when the queue is drained. A
 * generation number ties each task to the time before or after a reset, so late results are
 * dropped.
 */
#include "engine/core/main_thread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/errors.h"
#include "engine/data/data_log.h"

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    // Posts go here, also those made while a drain is under way; drain() swaps the list with
    // running.
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> running;  // reused between drains: no allocation per frame
    // Set while callbacks run, so a nested drain() cannot swap or clear the list being walked.
    bool draining = false;
};

Queue& queue() {
    static Queue q;
    return q;
}

// Starts as the id of the first thread to call this, which is why it is touched during static
// initialisation.
std::atomic<std::thread::id>& mainId() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

// A default id matches no running thread, so nothing counts as handed over until a HandOver is
// made.
std::atomic<std::thread::id>& handedOverId() {
    static std::atomic<std::thread::id> id{};
    return id;
}

// Touch the ids during static initialisation, on the thread that starts the process.
[[maybe_unused]] const bool kIdsBound = (mainId(), handedOverId(), true);

// Rethrows because an exception_ptr does not expose its type in any other way.
std::string describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(std::move(e));
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

void MainThread::post(std::function<void()> fn) {
    if (!fn) return;
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.pending.push_back(std::move(fn));
}

int MainThread::drain() {
    if (!check("MainThread::drain")) return 0;
    Queue& q = queue();
    {
        std::lock_guard lock(q.mutex);
        if (q.draining) return 0;  // a callback draining again: its posts wait for the next frame
        q.draining = true;
        // running was cleared by the last drain, so pending becomes empty but keeps usable
        // capacity.
        std::swap(q.pending, q.running);
    }
    int count = 0;
    // The lock is not held here, so a callback may post; its post waits for the next drain.
    for (auto& fn : q.running) {
        try {
            fn();
        } catch (...) {
            // Like every engine-to-game call: one engine error, and the queue goes on.
            reportEngineError("exception in a main-thread callback: " + describe(std::current_exception()));
        }
        ++count;
    }
    std::lock_guard lock(q.mutex);
    q.running.clear();
    q.draining = false;
    return count;
}

int MainThread::pendingCount() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    return static_cast<int>(q.pending.size());
}

bool MainThread::isMainThread() {
    std::thread::id self = std::this_thread::get_id();
    return self == mainId().load() || self == handedOverId().load();
}

void MainThread::bindToCurrentThread() { mainId().store(std::this_thread::get_id()); }

bool MainThread::check(std::string_view what) {
    if (isMainThread()) return true;
    data_detail::error(std::string(what) + " called off the main thread");
    return false;
}

// Keeps the id it replaces and restores it on destruction, so nested hand-overs must end in
// reverse order.
MainThread::HandOver::HandOver(std::thread::id other) : previous_(handedOverId().exchange(other)) {}

MainThread::HandOver::~HandOver() { handedOverId().store(previous_); }

void MainThread::resetForTests() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.pending.clear();
}

// ------------------------------------------------------------------------------------ worker pool
namespace {

struct Task {
    std::function<void()> work;
    std::function<void(bool)> done;
};

struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    std::vector<std::thread> threads;
    bool stopping = false;
    bool deterministic = true;
    // Bumped by a reset, so results of tasks from before it are dropped.
    std::atomic<uint64_t> generation{0};
    // Goes up in submit() and down on the main thread just before done is called, so finished work
    // still counts until its result is drained.
    std::atomic<int> outstanding{0};
};

Pool& pool() {
    static Pool p;
    return p;
}

// Runs a task's work; true when it returned normally.
bool runWork(Task& task) {
    try {
        if (task.work) task.work();
        return true;
    } catch (...) {
        data_detail::error("worker task threw: " + describe(std::current_exception()));
        return false;
    }
}

void deliver(Task task, bool completed, uint64_t generation) {
    MainThread::post([done = std::move(task.done), completed, generation]() {
        Pool& p = pool();
        // Must come before the decrement: a reset has already set outstanding to 0, and a stale
        // result would take it to -1.
        if (p.generation.load() != generation) return;
        p.outstanding.fetch_sub(1);
        if (done) done(completed);
    });
}

void workerLoop() {
    Pool& p = pool();
    for (;;) {
        Task task;
        uint64_t generation;
        {
            std::unique_lock lock(p.mutex);
            // The condition is checked again after each wake-up. Stopping is tested first, so a
            // stopping worker takes no further task.
            p.wake.wait(lock, [&] { return p.stopping || !p.tasks.empty(); });
            if (p.stopping) return;
            task = std::move(p.tasks.front());
            p.tasks.pop_front();
            generation = p.generation.load();
        }
        // Runs without the lock, so other workers can take tasks and submit() is not held up by
        // long work.
        bool completed = runWork(task);
        deliver(std::move(task), completed, generation);
    }
}

// Drops tasks not yet started and waits for running ones to finish. The joins happen without the
// lock because workers need it to see stopping, and the flag is cleared afterwards so that new
// threads can be started later.
void stopThreads(Pool& p) {
    {
        std::lock_guard lock(p.mutex);
        p.stopping = true;
        p.tasks.clear();
    }
    p.wake.notify_all();
    for (auto& t : p.threads) t.join();
    p.threads.clear();
    std::lock_guard lock(p.mutex);
    p.stopping = false;
}

// Joins the workers before static destruction tears down what they use.
struct PoolShutdown {
    // Constructing them here makes the pool and the queue outlive this object.
    PoolShutdown() {
        pool();
        queue();
    }
    ~PoolShutdown() { stopThreads(pool()); }
};
PoolShutdown poolShutdown;

}  // namespace

void WorkerPool::submit(std::function<void()> work, std::function<void(bool)> done) {
    Pool& p = pool();
    p.outstanding.fetch_add(1);
    uint64_t generation = p.generation.load();
    std::unique_lock lock(p.mutex);
    if (p.deterministic) {
        lock.unlock();
        // Queues the work itself, so it runs in submission order on the main thread, with done
        // straight after it in the same callback.
        MainThread::post([task = Task{std::move(work), std::move(done)}, generation]() mutable {
            Pool& inner = pool();
            if (inner.generation.load() != generation) return;
            bool completed = runWork(task);
            inner.outstanding.fetch_sub(1);
            if (task.done) task.done(completed);
        });
        return;
    }
    // Threads start with the first task that needs them. The count is one less than the hardware
    // threads, between 1 and 4: 4 gives 3, 16 gives 4, and an unknown count of 0 gives 1.
    if (p.threads.empty()) {
        unsigned n = std::thread::hardware_concurrency();
        n = n > 2 ? (n - 1 < 4 ? n - 1 : 4) : 1;
        for (unsigned i = 0; i < n; ++i) p.threads.emplace_back(workerLoop);
    }
    p.tasks.push_back(Task{std::move(work), std::move(done)});
    lock.unlock();
    p.wake.notify_one();
}

void WorkerPool::setDeterministic(bool deterministic) {
    Pool& p = pool();
    // Affects later submissions only; tasks already queued keep the path they took.
    std::lock_guard lock(p.mutex);
    p.deterministic = deterministic;
}

bool WorkerPool::deterministic() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.deterministic;
}

int WorkerPool::pendingCount() { return pool().outstanding.load(); }

void WorkerPool::resetForTests() {
    Pool& p = pool();
    // The workers are joined before the generation changes, so completions they posted carry the
    // old number and are ignored when drained.
    stopThreads(p);
    p.generation.fetch_add(1);
    p.outstanding.store(0);
    std::lock_guard lock(p.mutex);
    p.deterministic = true;
}

}  // namespace engine
