/*
 * Joins the configuration, the host's callbacks, the journal and the scheduler into the one object
 * the services share. The log, main-thread queue and clock callbacks may be empty: lines are then
 * dropped, posted work runs at once in the calling thread, and the time reads 0.
 */
#include "engine/platform/sdk/platform_context.h"

#include <filesystem>

namespace engine {

// The thread that builds the context is taken as the main thread. The scheduler and reach are set
// from the members, not from c and h, which are already moved from; this relies on config and host
// being declared first.
PlatformContext::PlatformContext(PlatformConfig c, PlatformHost h)
    : config(std::move(c)), host(std::move(h)), scheduler(host.log), reach(config.reachability),
      mainThread(std::this_thread::get_id()) {
    journal.setEnabled(config.journal);
}

void PlatformContext::log(PlatformLogLevel level, const std::string& line) const {
    if (host.log) host.log(level, line);
}

void PlatformContext::note(const std::string& service, const std::string& operation, const std::string& arguments) {
    // Avoids building an entry when the journal is off; record tests again under its own lock.
    if (!journal.enabled()) return;
    journal.record({now(), threadName(), service, operation, arguments});
}

void PlatformContext::postToMain(std::function<void()> work) const {
    if (host.postToMain) host.postToMain(std::move(work));
    else work();
}

std::int64_t PlatformContext::wallClock() const { return host.wallClockSeconds ? host.wallClockSeconds() : 0; }

const char* PlatformContext::threadName() const {
    const auto id = std::this_thread::get_id();
    if (id == mainThread) return "main";
    if (scheduler.onSdkThread()) return "sdk";
    return "other";
}

std::string PlatformContext::dataPath(const std::string& fileName) const {
    return (std::filesystem::path(host.dataFolder) / fileName).string();
}

void PlatformContext::requestAppPause(bool paused) {
    note("app", paused ? "pause" : "resume");
    std::lock_guard lock(pauseMutex);
    pauses.push_back(paused);
}

std::vector<bool> PlatformContext::takeAppPauses() {
    std::lock_guard lock(pauseMutex);
    std::vector<bool> out;
    // Swapping under the lock empties the queue in one step, so no request is lost or handed out
    // twice.
    out.swap(pauses);
    return out;
}

}  // namespace engine
