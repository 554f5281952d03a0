#pragma once
// Shared set-up of the ads tests (test-only header).
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/ads/ads_service.h"
#include "engine/platform/testing/platform_fixture.h"

namespace engine::test {

inline PlatformConfig adsConfig() {
    PlatformConfig c;
    c.journal = true;
    c.consent.latency = 0.25;
    c.ads.initLatency = 0.25;
    c.ads.defaultUnit.latency = 1.0;
    c.ads.defaultUnit.displaySeconds = 2.0;
    return c;
}

// Consent update and form, then start; returns with the SDK started (or refused).
inline void consentAndStart(PlatformHarness& h, Platform& p, bool underAge = false) {
    p.consent().update(underAge, [&p](const std::optional<std::string>& error) {
        if (!error) p.consent().runForm([&p](const std::optional<std::string>&) { p.ads().initialize({}); });
    });
    h.runUntil(p, p.scheduler().now() + 1.0, 0.25);
}

}  // namespace engine::test
