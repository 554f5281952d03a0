/*
 * Ties the one running Platform to the engine: it owns the instance, gives it engine callbacks for
 * logging, main-thread work, time, quitting and screen capture, and drives it from the frame loop.
 * A run hook starts it on the run's data folder and stops it at the end. In between, each platform
 * step polls the developer keys, hands time to the SDK scheduler and delivers the queued pause
 * calls. The instance and the manual flag share one static state, and the flag decides whether the
 * frame loop moves the SDK clock.
 */
#include "engine/platform/platform_runtime.h"

#include <memory>

#include "engine/core/app.h"
#include "engine/core/datetime.h"
#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/reset.h"
#include "engine/core/runner.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/data/content.h"
#include "engine/input/input.h"
#include "engine/platform/ads/ads_service.h"
#include "engine/platform/platform.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

// `platform` is null before start() and after stop(). `manual` outlives both, since only
// setManual() and resetRuntime() change it.
struct RuntimeState {
    std::unique_ptr<Platform> platform;
    bool manual = false;
};

RuntimeState& state() {
    static RuntimeState s;
    return s;
}

void routeLog(PlatformLogLevel level, const std::string& line) {
    switch (level) {
        case PlatformLogLevel::Info: logInfo(line); break;
        case PlatformLogLevel::Warning: detail::warningLine(line); break;
        case PlatformLogLevel::Error: detail::errorLine(line); break;
    }
}

PlatformHost engineHost(const std::string& dataFolder) {
    PlatformHost host;
    host.dataFolder = dataFolder;
    host.contentFolder = Content::root();
    host.postToMain = [](std::function<void()> work) { MainThread::post(std::move(work)); };
    host.log = routeLog;
    host.wallClockSeconds = engineWallClockSeconds;
    host.quit = [] { App::quit(); };
    // Without a window at this moment, frameSize and captureFrame stay unset for the life of this
    // host.
    if (Runner::window()) {
        host.frameSize = [](int& width, int& height) {
            width = Screen::width();
            height = Screen::height();
        };
        host.captureFrame = [](const std::string& path, int supersize, std::string& error) {
            // The window is looked up again for each capture, because it may have closed since the
            // host was built.
            Runner::Window* window = Runner::window();
            if (!window) {
                error = "the window is closed";
                return false;
            }
            return window->requestCapture(path, supersize, error);
        };
    }
    return host;
}

// Runs the hand-over with the SDK thread allowed to use engine APIs while the main thread waits.
void handOver(Platform& p, double seconds) {
    // The permission lasts as long as this object, so it must be a named local: an unnamed
    // temporary would end before advanceTo() runs.
    MainThread::HandOver allowed(p.scheduler().sdkThreadId());
    p.advanceTo(seconds);
}

// Developer keys, for trying the offline and ad paths on a desktop run:
//   F9  steps the reachability: not reachable -> carrier data -> local network -> not reachable;
//   F10 taps the banner on screen (the newest displayed slot), as a user would.
// Read at the platform step, so the press acts before this frame's SDK hand-over.
constexpr Key kReachabilityKey = Key::F9;
constexpr Key kBannerClickKey = Key::F10;

void developerKeys(Platform& p) {
    if (Input::keyPressed(kReachabilityKey)) {
        switch (p.reachability()) {
            case Reachability::NotReachable: p.setReachability(Reachability::CarrierData); break;
            case Reachability::CarrierData: p.setReachability(Reachability::LocalNetwork); break;
            case Reachability::LocalNetwork: p.setReachability(Reachability::NotReachable); break;
        }
        logInfo([&] { return std::string("developer key: reachability ") + reachabilityName(p.reachability()); });
    }
    // The click is tried only when the key was pressed, and the line is logged only when no
    // displayed banner took it.
    if (Input::keyPressed(kBannerClickKey) && !p.ads().clickDisplayedBanner())
        logInfo("developer key: no banner on screen to click");
}

class PlatformSystem : public System {
public:
    void platformStep() override {
        RuntimeState& s = state();
        if (!s.platform) return;
        developerKeys(*s.platform);
        if (!s.manual) handOver(*s.platform, realTime());
        // Pauses are taken after the hand-over, so one raised by SDK work in this step goes out in
        // the same step. This runs in manual mode too.
        for (bool paused : s.platform->takeAppPauses()) App::setPaused(paused);
    }
    void reset() override { PlatformRuntime::stop(); }
};

ENGINE_SYSTEM(PlatformSystem)

void resetRuntime() {
    PlatformRuntime::stop();
    // stop() leaves the flag alone, so the reset clears it here. Otherwise a test that set it
    // would leave the next one with an SDK clock that the frame loop does not move.
    state().manual = false;
}
ON_ENGINE_RESET(resetRuntime)

// The app's run starts the services on its data folder and stops them after the last frame.
const bool kRunHook = (Runner::addRunHook({[](const Runner::Options& options) { PlatformRuntime::start(options.dataDir); },
                                           [] { PlatformRuntime::stop(); }}),
                       true);

}  // namespace

std::int64_t engineWallClockSeconds() {
    static const std::int64_t epoch = DateTime(1970, 1, 1).ticks();
    const std::int64_t ticks = Clock::now().ticks() - epoch;
    // Rounds down on both sides of 1970. One tick before the epoch gives -((1 + ticksPerSecond -
    // 1) / ticksPerSecond) = -1, where plain integer division would cut it to 0 and merge it with
    // the first second after.
    return ticks >= 0 ? ticks / TimeSpan::ticksPerSecond : -((-ticks + TimeSpan::ticksPerSecond - 1) / TimeSpan::ticksPerSecond);
}

// The returned reference is valid until the next start(), stop() or engine reset. A given config
// bypasses platform.json entirely.
Platform& PlatformRuntime::start(const std::string& dataFolder, std::optional<PlatformConfig> config) {
    RuntimeState& s = state();
    // The old platform is destroyed before the config is read and the new one is built, so two
    // never run on the same data folder.
    s.platform.reset();
    PlatformConfig c = config ? *config : loadPlatformConfig(dataFolder, Content::root(), routeLog);
    s.platform = std::make_unique<Platform>(std::move(c), engineHost(dataFolder));
    return *s.platform;
}

// Both PlatformSystem::reset() and resetRuntime() come here; a second call finds a null pointer
// and does nothing.
void PlatformRuntime::stop() { state().platform.reset(); }

Platform* PlatformRuntime::current() { return state().platform.get(); }

void PlatformRuntime::setManual(bool manual) { state().manual = manual; }
bool PlatformRuntime::manual() { return state().manual; }

void PlatformRuntime::advanceTo(double seconds) {
    // Does nothing without a running platform. The manual flag is not checked, so outside manual
    // mode the frame loop goes on advancing the same clock as well.
    if (Platform* p = current()) handOver(*p, seconds);
}

}  // namespace engine
