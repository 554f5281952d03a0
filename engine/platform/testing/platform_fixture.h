#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/testing/temp_folder.h"

namespace engine::test {

// Stand-ins for what the engine gives the platform: a main-thread queue with the engine's drain
// rule (work posted during a drain waits for the next one), captured log lines, a settable wall
// clock. Builds Platforms on one data folder, so "launch 2" is just a second platform().
class PlatformHarness {
public:
    explicit PlatformHarness(std::string dataFolder);

    PlatformHost host();
    std::unique_ptr<Platform> platform(PlatformConfig config);

    // One frame at real time `t`: hand-over, main-thread drain, pause delivery (recorded).
    void frame(Platform& p, double t);
    // Frames every `step` seconds up to `t`.
    void runUntil(Platform& p, double t, double step = 0.05);
    void drainMainThread();

    // What happened, in order: "pause:true", "pause:false" and whatever tests add with mark().
    void mark(const std::string& what);
    std::vector<std::string> timeline() const;
    std::vector<std::string> logLines(PlatformLogLevel level) const;
    std::size_t countLog(PlatformLogLevel level, const std::string& fragment) const;

    std::int64_t wallClock = 1767261600;  // 2026-01-01 10:00:00 UTC
    int quitCalls = 0;
    const std::string dataFolder;
    std::string contentFolder;

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> mainQueue;
    std::vector<std::pair<PlatformLogLevel, std::string>> lines;
    std::vector<std::string> events;
};

}  // namespace engine::test
