#pragma once
#include <memory>

#include "engine/platform/remote_config/remote_config_service.h"
#include "engine/platform/sdk/platform_context.h"

namespace engine {

// Remote configuration against the server stand-in remote_config_server.json (data folder copy,
// else content/platform/), read at the moment of each server fetch. State in remote_config.json.
std::unique_ptr<RemoteConfigService> makeSimulatedRemoteConfig(PlatformContext& ctx);

}  // namespace engine
