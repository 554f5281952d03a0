/*
 * Runs scheduled work on one dedicated thread, in batches that advanceTo hands over and waits for.
 * The caller sets target and batchRequested under the mutex and wakes the loop; the loop runs
 * next-step work, then due events up to target, moves the clock and signals batchFinished. The
 * clock, both queues and the stop flag share that mutex, which is released around each callback so
 * that work can schedule more work. shutdown sets stopping, which ends the loop and frees a
 * waiting advanceTo.
 */
#include "engine/platform/sdk/sdk_scheduler.h"

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

struct SdkScheduler::State {
    PlatformLogSink log;
    mutable std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable batchFinished;
    // Keyed by due time, then sequence: equal times run in the order they were scheduled, and no
    // two keys collide, so emplace never drops an event.
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> due;
    std::vector<std::function<void()>> nextStep;
    std::uint64_t sequence = 0;
    double clock = 0.0;
    double target = 0.0;
    bool batchRequested = false;
    bool stopping = false;
    std::thread thread;
    std::thread::id threadId;

    // An exception leaving the thread function would terminate the process, so it ends here and
    // the batch goes on.
    void run(std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& e) {
            if (log) log(PlatformLogLevel::Error, std::string("platform: a callback threw: ") + e.what());
        } catch (...) {
            if (log) log(PlatformLogLevel::Error, "platform: a callback threw an unknown exception");
        }
    }

    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            workReady.wait(lock, [&] { return stopping || batchRequested; });
            if (stopping) return;
            std::vector<std::function<void()>> steps;
            // Work that a step queues with scheduleNextStep lands in the emptied vector and waits
            // for the next advanceTo.
            steps.swap(nextStep);
            for (auto& work : steps) {
                lock.unlock();
                run(work);
                lock.lock();
                if (stopping) return;
            }
            while (!due.empty() && due.begin()->first.first <= target) {
                auto node = due.extract(due.begin());
                // now() reads as the event's own due time, so delays chain: an event at 0.1 that
                // schedules 0.1 more lands at 0.2 and still runs in a batch with target 1.0.
                clock = node.key().first;
                lock.unlock();
                run(node.mapped());
                node = {};  // the event's captures die outside the lock too
                lock.lock();
                if (stopping) return;
            }
            clock = target;
            batchRequested = false;
            batchFinished.notify_all();
        }
    }
};

SdkScheduler::SdkScheduler(PlatformLogSink log) : state(std::make_unique<State>()) {
    state->log = std::move(log);
    state->thread = std::thread([s = state.get()] { s->loop(); });
    std::lock_guard lock(state->mutex);
    state->threadId = state->thread.get_id();
}

SdkScheduler::~SdkScheduler() { shutdown(); }

void SdkScheduler::shutdown() {
    // The SDK thread cannot join itself, so a call from an event changes nothing.
    if (onSdkThread()) return;
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> dropped;
    std::vector<std::function<void()>> droppedSteps;
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
        dropped.swap(state->due);
        droppedSteps.swap(state->nextStep);
        state->batchFinished.notify_all();
    }
    state->workReady.notify_all();
    if (state->thread.joinable()) state->thread.join();
    // `dropped` dies here, outside the lock: pending events' captures may own services' state.
}

void SdkScheduler::schedule(double delaySeconds, std::function<void()> work) {
    std::lock_guard lock(state->mutex);
    if (state->stopping) return;
    // A negative or NaN delay counts as zero, so no event is due before the clock.
    const double delay = delaySeconds > 0.0 ? delaySeconds : 0.0;
    state->due.emplace(std::make_pair(state->clock + delay, state->sequence++), std::move(work));
}

void SdkScheduler::scheduleNextStep(std::function<void()> work) {
    std::lock_guard lock(state->mutex);
    if (state->stopping) return;
    state->nextStep.push_back(std::move(work));
}

void SdkScheduler::advanceTo(double t) {
    if (onSdkThread()) {
        if (state->log) state->log(PlatformLogLevel::Error, "platform: advanceTo called on the SDK thread, ignored");
        return;
    }
    std::unique_lock lock(state->mutex);
    if (state->stopping) return;
    if (t < state->clock) t = state->clock;
    const bool anythingDue = !state->nextStep.empty() || (!state->due.empty() && state->due.begin()->first.first <= t);
    if (!anythingDue) {
        state->clock = t;  // nothing to hand over: no thread round trip
        return;
    }
    state->target = t;
    state->batchRequested = true;
    state->workReady.notify_all();
    // The loop leaves batchRequested set when it stops mid-batch, so stopping must end this wait
    // too.
    state->batchFinished.wait(lock, [&] { return !state->batchRequested || state->stopping; });
}

double SdkScheduler::now() const {
    std::lock_guard lock(state->mutex);
    return state->clock;
}

bool SdkScheduler::onSdkThread() const { return std::this_thread::get_id() == state->threadId; }

std::thread::id SdkScheduler::sdkThreadId() const { return state->threadId; }

std::size_t SdkScheduler::pendingCount() const {
    std::lock_guard lock(state->mutex);
    return state->due.size() + state->nextStep.size();
}

}  // namespace engine
