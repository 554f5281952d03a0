#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/platform_config.h"
#include "engine/platform/sdk/platform_journal.h"
#include "engine/platform/sdk/platform_log.h"
#include "engine/platform/sdk/platform_task.h"
#include "engine/platform/sdk/sdk_scheduler.h"

namespace engine {

// What the engine gives the platform: folders, the main-thread queue, the log, the wall clock
// and the runner's quit path. The frame loop's system fills it from the engine; tests fill it
// with their own stand-ins.
struct PlatformHost {
    std::string dataFolder;     // the user data folder (state files, analytics, screenshots)
    std::string contentFolder;  // the content root (platform/*.json)
    MainThreadPoster postToMain;
    PlatformLogSink log;
    std::function<std::int64_t()> wallClockSeconds;  // UTC seconds since 1970, injectable
    std::function<void()> quit;                      // the runner's quit path
    bool hasWindow = false;
    int screenWidth = 1280;  // pixels, for captures
    int screenHeight = 720;
    std::uint32_t clearColour = 0x000000ffu;  // RGBA of the main camera's clear colour
    // Windowed runs: the size of the drawn frame, and a request to write the next drawn frame as a
    // PNG of that size times `supersize` (false with `error` when the window cannot). Empty
    // headless, where a capture holds the clear colour at the screen size above.
    std::function<void(int& width, int& height)> frameSize;
    std::function<bool(const std::string& path, int supersize, std::string& error)> captureFrame;
};

// Everything the services share. Built and owned by Platform.
class PlatformContext {
public:
    PlatformContext(PlatformConfig config, PlatformHost host);

    const PlatformConfig config;
    const PlatformHost host;
    PlatformJournal journal;
    SdkScheduler scheduler;

    void log(PlatformLogLevel level, const std::string& line) const;
    void note(const std::string& service, const std::string& operation, const std::string& arguments = {});
    void postToMain(std::function<void()> work) const;

    Reachability reachability() const { return reach.load(); }
    void setReachability(Reachability r) { reach.store(r); }
    bool online() const { return reach.load() != Reachability::NotReachable; }

    double now() const { return scheduler.now(); }
    std::int64_t wallClock() const;
    const char* threadName() const;
    std::string dataPath(const std::string& fileName) const;

    // App pause requests for the frame loop's pause phase, in order.
    void requestAppPause(bool paused);
    std::vector<bool> takeAppPauses();

private:
    std::atomic<Reachability> reach;
    std::thread::id mainThread;
    std::mutex pauseMutex;
    std::vector<bool> pauses;
};

}  // namespace engine
