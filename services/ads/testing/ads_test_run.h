#pragma once
// A headless run of the app services against the simulated ads SDK, for the ads tests: the
// platform started from a configuration of content/testdata/ads/ (journal on), the services
// object created, and questions about what the journal recorded.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/platform/platform_config.h"
#include "engine/platform/sdk/platform_journal.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/world.h"

namespace engine {
class Platform;
enum class Key : std::uint8_t;
}  // namespace engine
class AdNetworkManager;

// content/testdata/ads/<name>.json read as a platform configuration.
engine::PlatformConfig adsTestConfig(const std::string& name);

// `config` with the script of `unit` (or the default script) changed by `edit`.
engine::PlatformConfig withUnit(engine::PlatformConfig config, const std::string& unit,
                                const std::function<void(engine::AdUnitScript&)>& edit);

// The shipped unit identifiers of "AdIds", whole.
std::vector<std::string> shippedAdIdentifiers();

struct AdsTestRun {
    // Starts the platform with `config` and creates "AppServices" (or loads `scene` when given);
    // `setUp` sees the manager before it starts.
    explicit AdsTestRun(engine::PlatformConfig config, const std::function<void(AdNetworkManager&)>& setUp = {},
                        const char* scene = nullptr);

    AdNetworkManager& core() const;
    void runFor(double seconds);
    void runUntil(double seconds) { world.runUntil(seconds); }
    // A key pressed and released through the test input source (two frames).
    void tap(engine::Key key);

    // Calls into "ads" and "consent" (not their callbacks), as "<service> <operation> <arguments>".
    std::vector<std::string> calls() const;
    // Times of the loads of one format ("interstitial", "rewarded", ...), and their masked units.
    std::vector<double> loadTimes(const std::string& format) const;
    std::vector<std::string> loadedUnits(const std::string& format) const;
    // "ads show" entries, as "<format> <masked unit>".
    std::vector<std::string> shows() const;
    int count(const std::string& service, const std::string& operation) const;
    // The masked units of the "banner <operation>" entries ("create", "load", ...).
    std::vector<std::string> banners(const std::string& operation) const;

    // What every ads test expects of its run: every call into the SDK (banners included) made on the main thread,
    // never a start refused for want of consent, no identifier whole in the log.
    void expectSoundRun() const;

    engine::test::World world;
    engine::test::TempFolder folder;
    engine::LogCapture log;
    engine::Platform* platform = nullptr;
    engine::Ref<AdNetworkManager> manager;
};
