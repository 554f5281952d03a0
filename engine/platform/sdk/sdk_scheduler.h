#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "engine/platform/sdk/platform_log.h"

namespace engine {

// The simulated SDKs' own thread and clock. Work is scheduled at a platform time (real seconds);
// nothing runs until advanceTo(t) hands every event due by t to the SDK thread, in (due time,
// scheduling order), and waits until they and anything they schedule that falls due by t have run.
// Scheduling works from any thread; the lock is never held while an event runs. Destroying the
// scheduler drops whatever is still pending.
class SdkScheduler {
public:
    explicit SdkScheduler(PlatformLogSink log);
    ~SdkScheduler();
    SdkScheduler(const SdkScheduler&) = delete;
    SdkScheduler& operator=(const SdkScheduler&) = delete;

    // Runs `work` on the SDK thread `delaySeconds` after now().
    void schedule(double delaySeconds, std::function<void()> work);
    // Runs `work` at the start of the next advanceTo, whatever time it advances to.
    void scheduleNextStep(std::function<void()> work);

    // Drops everything pending and stops the thread; later calls do nothing. The destructor
    // does this too; owners call it first so no event runs while they come apart.
    void shutdown();

    // Called once per frame by the loop (or by a test). Times never go back.
    void advanceTo(double t);

    // Platform time: the due time of the running event on the SDK thread, else the last advance.
    double now() const;
    bool onSdkThread() const;
    std::thread::id sdkThreadId() const;
    std::size_t pendingCount() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace engine
