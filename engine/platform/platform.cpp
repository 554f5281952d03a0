/*
 * Builds the seven services over one shared context and hands them out by reference. Each frame,
 * advanceTo first raises the scheduled app pauses that are due and then lets the scheduler run its
 * events. Pause requests gather in the context until takeAppPauses collects them. Shutdown runs
 * the other way round: scheduler first, then services, then context.
 */
#include "engine/platform/platform.h"

#include "engine/platform/ads/simulated_ads.h"
#include "engine/platform/ads/simulated_consent.h"
#include "engine/platform/analytics/simulated_analytics.h"
#include "engine/platform/device/simulated_device.h"
#include "engine/platform/remote_config/simulated_remote_config.h"
#include "engine/platform/review/simulated_review.h"
#include "engine/platform/store/simulated_store.h"

namespace engine {

// Members are destroyed in reverse order, so ads goes before the consent service it was built
// with.
struct Platform::Services {
    std::unique_ptr<ConsentService> consent;
    std::unique_ptr<AdsService> ads;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<RemoteConfigService> remoteConfig;
    std::unique_ptr<ReviewService> review;
    std::unique_ptr<StoreService> store;
    std::unique_ptr<DeviceService> device;
};

Platform::Platform(PlatformConfig config, PlatformHost host)
    : context(std::make_unique<PlatformContext>(std::move(config), std::move(host))),
      services(std::make_unique<Services>()) {
    // Consent has to exist before the next line, which dereferences it for the ads service.
    services->consent = makeSimulatedConsent(*context);
    services->ads = makeSimulatedAds(*context, *services->consent);
    services->analytics = makeSimulatedAnalytics(*context);
    services->remoteConfig = makeSimulatedRemoteConfig(*context);
    services->review = makeSimulatedReview(*context);
    services->store = makeSimulatedStore(*context);
    services->device = makeSimulatedDevice(*context);
}

Platform::~Platform() {
    // Stop the SDK thread before any service comes apart; pending events are dropped.
    context->scheduler.shutdown();
    // Released by hand while the context is still alive, since the services were built on
    // references to it.
    services.reset();
}

void Platform::advanceTo(double t) {
    const auto& schedule = context->config.ads.pauseSchedule;
    // Entries are taken in list order and each fires once; one at exactly t fires now. A later
    // time holds back what follows: with entries at 5 and 3, advanceTo(4) raises neither. A long
    // step can raise several in one call.
    while (nextScheduled < schedule.size() && schedule[nextScheduled].at <= t) {
        if (schedule[nextScheduled].background) enterBackground();
        else returnToForeground();
        ++nextScheduled;
    }
    // Runs after the pauses, so requests due by t are already raised when the SDK events of the
    // same step run.
    context->scheduler.advanceTo(t);
}

std::vector<bool> Platform::takeAppPauses() { return context->takeAppPauses(); }

// Only records the change and queues a request; the frame loop acts on it once it calls
// takeAppPauses.
void Platform::enterBackground() {
    context->note("app", "enter background");
    context->requestAppPause(true);
}

void Platform::returnToForeground() {
    context->note("app", "return to foreground");
    context->requestAppPause(false);
}

ConsentService& Platform::consent() { return *services->consent; }
AdsService& Platform::ads() { return *services->ads; }
AnalyticsService& Platform::analytics() { return *services->analytics; }
RemoteConfigService& Platform::remoteConfig() { return *services->remoteConfig; }
ReviewService& Platform::review() { return *services->review; }
StoreService& Platform::store() { return *services->store; }
DeviceService& Platform::device() { return *services->device; }

Reachability Platform::reachability() const { return context->reachability(); }
void Platform::setReachability(Reachability r) {
    context->note("device", "reachability", reachabilityName(r));
    context->setReachability(r);
}
PlatformJournal& Platform::journal() { return context->journal; }
SdkScheduler& Platform::scheduler() { return context->scheduler; }
const PlatformConfig& Platform::config() const { return context->config; }

}  // namespace engine
