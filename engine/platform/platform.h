#pragma once
#include <memory>
#include <vector>

#include "engine/platform/platform_config.h"
#include "engine/platform/sdk/platform_context.h"

namespace engine {

class AdsService;
class AnalyticsService;
class ConsentService;
class DeviceService;
class RemoteConfigService;
class ReviewService;
class StoreService;

// Owns every platform service, built from one configuration. Game code reaches the services
// through their interfaces only. advanceTo() is the per-frame hand-over to the SDK thread;
// destroying the Platform drops whatever is still pending.
class Platform {
public:
    Platform(PlatformConfig config, PlatformHost host);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Frame loop (or a test in manual mode): run every SDK event due by real time `t`.
    void advanceTo(double t);
    // App pause requests raised since the last call, for the frame loop's pause phase.
    std::vector<bool> takeAppPauses();
    // The app leaves or returns to the foreground (tests, a developer key, the configured schedule).
    void enterBackground();
    void returnToForeground();

    ConsentService& consent();
    AdsService& ads();
    AnalyticsService& analytics();
    RemoteConfigService& remoteConfig();
    ReviewService& review();
    StoreService& store();
    DeviceService& device();

    Reachability reachability() const;
    void setReachability(Reachability r);
    PlatformJournal& journal();
    SdkScheduler& scheduler();
    const PlatformConfig& config() const;

private:
    struct Services;
    std::unique_ptr<PlatformContext> context;
    std::unique_ptr<Services> services;
    std::size_t nextScheduled = 0;
};

}  // namespace engine
