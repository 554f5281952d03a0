/*
 * Plays the engine's side for a Platform under test. The host's callbacks store posted work and
 * log lines in the harness, and frame() advances the platform, runs the queued work, then records
 * pauses. One mutex guards the queue, the log and the timeline, while the wall clock and quit
 * counter are plain fields.
 */
#include "engine/platform/testing/platform_fixture.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace engine::test {

namespace fs = std::filesystem;

PlatformHarness::PlatformHarness(std::string folder) : dataFolder(std::move(folder)) {
    // A runtime environment variable wins over the compile-time macro of the same name.
    const char* source = std::getenv("SHOOTER_SOURCE_DIR");
    contentFolder = (fs::path(source ? source : SHOOTER_SOURCE_DIR) / "content").string();
}

// The callbacks capture this harness by pointer, so it must outlive every Platform built from the
// host.
PlatformHost PlatformHarness::host() {
    PlatformHost h;
    h.dataFolder = dataFolder;
    h.contentFolder = contentFolder;
    h.postToMain = [this](std::function<void()> work) {
        std::lock_guard lock(mutex);
        mainQueue.push_back(std::move(work));
    };
    h.log = [this](PlatformLogLevel level, const std::string& line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(level, line);
    };
    h.wallClockSeconds = [this] { return wallClock; };
    h.quit = [this] { ++quitCalls; };
    return h;
}

std::unique_ptr<Platform> PlatformHarness::platform(PlatformConfig config) {
    return std::make_unique<Platform>(std::move(config), host());
}

void PlatformHarness::drainMainThread() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex);
        // Swapping under the lock and running outside it lets work post more work without
        // deadlocking on the non-recursive mutex.
        batch.swap(mainQueue);
    }
    for (auto& work : batch) work();
}

void PlatformHarness::frame(Platform& p, double t) {
    p.advanceTo(t);
    drainMainThread();
    for (bool paused : p.takeAppPauses()) mark(paused ? "pause:true" : "pause:false");
}

void PlatformHarness::runUntil(Platform& p, double t, double step) {
    double now = p.scheduler().now();
    // The 1e-9 slack keeps rounding in the repeated additions from losing the last full step. From
    // 0 to 0.12 by 0.05, frames fall at 0.05, 0.10 and, through the shorter step below, 0.12.
    while (now + step <= t + 1e-9) {
        now += step;
        frame(p, now);
    }
    if (now < t) frame(p, t);
}

void PlatformHarness::mark(const std::string& what) {
    std::lock_guard lock(mutex);
    events.push_back(what);
}

std::vector<std::string> PlatformHarness::timeline() const {
    std::lock_guard lock(mutex);
    return events;
}

std::vector<std::string> PlatformHarness::logLines(PlatformLogLevel level) const {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& [l, text] : lines)
        if (l == level) out.push_back(text);
    return out;
}

// Counts matching lines, not occurrences within a line. The lock is left to logLines(), since
// taking it here as well would deadlock.
std::size_t PlatformHarness::countLog(PlatformLogLevel level, const std::string& fragment) const {
    std::size_t n = 0;
    for (const auto& line : logLines(level))
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace engine::test
