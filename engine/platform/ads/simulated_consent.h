#pragma once
#include <memory>

#include "engine/platform/ads/consent_service.h"
#include "engine/platform/sdk/platform_context.h"

namespace engine {

// Consent simulation: status stored in consent.json, so the form shows once per installation.
std::unique_ptr<ConsentService> makeSimulatedConsent(PlatformContext& ctx);

}  // namespace engine
