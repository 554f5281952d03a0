#include "engine/platform/platform.h"

#include "engine/platform/ads/simulated_ads.h"
#include "engine/platform/ads/simulated_consent.h"

namespace engine {

struct Platform::Services {
    std::unique_ptr<ConsentService> consent;
    std::unique_ptr<AdsService> ads;
};

Platform::Platform(PlatformConfig config, PlatformHost host)
    : context(std::make_unique<PlatformContext>(std::move(config), std::move(host))),
      services(std::make_unique<Services>()) {
    services->consent = makeSimulatedConsent(*context);
    services->ads = makeSimulatedAds(*context, *services->consent);
}

Platform::~Platform() {
    // Stop the SDK thread before any service comes apart; pending events are dropped.
    context->scheduler.shutdown();
    services.reset();
}

void Platform::advanceTo(double t) {
    const auto& schedule = context->config.ads.pauseSchedule;
    while (nextScheduled < schedule.size() && schedule[nextScheduled].at <= t) {
        if (schedule[nextScheduled].background) enterBackground();
        else returnToForeground();
        ++nextScheduled;
    }
    context->scheduler.advanceTo(t);
}

std::vector<bool> Platform::takeAppPauses() { return context->takeAppPauses(); }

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

Reachability Platform::reachability() const { return context->reachability(); }
void Platform::setReachability(Reachability r) {
    context->note("device", "reachability", reachabilityName(r));
    context->setReachability(r);
}
PlatformJournal& Platform::journal() { return context->journal; }
SdkScheduler& Platform::scheduler() { return context->scheduler; }
const PlatformConfig& Platform::config() const { return context->config; }

}  // namespace engine
