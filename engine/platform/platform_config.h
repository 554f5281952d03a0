#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/sdk/platform_log.h"

namespace engine {

// How the device reaches the network; read by every server step at the moment it runs.
enum class Reachability { NotReachable, CarrierData, LocalNetwork };

enum class ConsentFormMode { FirstLaunch, Always, Never };

// When a full-screen show or a banner click sends the app pause pair, relative to "opened".
enum class PauseOrder { None, AfterOpened, BeforeOpened };

struct ConsentConfig {
    std::string updateError;                          // empty: the update succeeds
    ConsentFormMode form = ConsentFormMode::FirstLaunch;
    std::string formError;                            // empty: the form completes
    bool userConsents = true;                         // consent or decline: both end "obtained"
    double latency = 0.5;
    bool underAge = false;                            // content setting, passed through
};

// What one ad unit does, load by load. `load` outcomes are consumed one per load, the last
// repeating: "fill", "no_fill", "error:<message>", "error_without_object".
struct AdUnitScript {
    std::vector<std::string> load{"fill"};
    double latency = 1.0;
    bool canShow = true;
    std::string show = "watched";  // "watched", "closed_early" or "error:<message>"
    double displaySeconds = 5.0;
    std::string rewardType = "coins";
    int rewardAmount = 1;
};

struct AppPauseScheduleEntry {
    double at = 0.0;          // platform time
    bool background = true;   // enter background, else return to foreground
};

struct AdsConfig {
    double initLatency = 0.5;
    PauseOrder pauseOrder = PauseOrder::AfterOpened;
    std::map<std::string, AdUnitScript> units;
    AdUnitScript defaultUnit;
    bool showThrows = false;                          // fault option
    std::vector<AppPauseScheduleEntry> pauseSchedule; // for autopilot runs
    // Screen in density-independent pixels and its safe area, for banner placement.
    float screenWidth = 360.0f;
    float screenHeight = 640.0f;
    float safeLeft = 0.0f, safeTop = 0.0f, safeRight = 0.0f, safeBottom = 0.0f;
};

struct AnalyticsConfig {
    std::string dependencyStatus = "available";
    bool collection = true;
    bool logThrows = false;                           // fault option
    std::size_t maxFileBytes = 4u * 1024u * 1024u;
    double latency = 0.1;
};

struct RemoteConfigConfig {
    int maxFetches = 5;
    double windowSeconds = 3600.0;
    double latency = 0.5;
    double activateLatency = 0.05;
    double defaultCacheAge = 43200.0;
};

struct ReviewConfig {
    std::string requestOutcome = "ok";  // "ok" or an error name
    std::string launchOutcome = "ok";
    double latency = 0.1;
};

struct StoreConfig {
    // Outcome per product id and otherwise: "ok", "user_cancelled", "payment_declined".
    std::map<std::string, std::string> outcomes;
    std::string defaultOutcome = "ok";
    double latency = 0.5;
};

struct PlatformConfig {
    Reachability reachability = Reachability::LocalNetwork;
    bool journal = false;
    ConsentConfig consent;
    AdsConfig ads;
    AnalyticsConfig analytics;
    RemoteConfigConfig remoteConfig;
    ReviewConfig review;
    StoreConfig store;
};

// Reads `platform.json` text: defaults kept, unknown fields ignored, a bad value → its default and
// a warning, malformed text → all defaults and an error line.
PlatformConfig parsePlatformConfig(const std::string& text, const PlatformLogSink& log);
// The data folder's platform.json, else content/platform/platform.json, else defaults. A data
// folder copy that cannot be read (not JSON, too deep, too large, not a file) is ignored with an
// error line and left where it is.
PlatformConfig loadPlatformConfig(const std::string& dataFolder, const std::string& contentFolder,
                                  const PlatformLogSink& log);

const char* reachabilityName(Reachability r);

}  // namespace engine
