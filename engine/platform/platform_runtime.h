#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/platform_config.h"

namespace engine {

class Platform;

// The running app's platform. The runner starts it once it knows the user data folder; the
// frame loop then hands the SDK work over every frame (phase 2) and delivers the app pause calls
// the services raise. The engine reset stops it.
class PlatformRuntime {
public:
    // Builds the Platform from `config`, or from platform.json (data folder, else content) when
    // none is given. A running one is replaced.
    static Platform& start(const std::string& dataFolder, std::optional<PlatformConfig> config = std::nullopt);
    static void stop();
    // The running platform, or null.
    static Platform* current();

    // Manual mode (tests): the frame loop no longer advances the SDK clock; only advanceTo() does.
    // Pause calls are still delivered every frame.
    static void setManual(bool manual);
    static bool manual();
    // Advances the running platform to `seconds` of real time now (manual mode).
    static void advanceTo(double seconds);
};

// The engine's wall clock (injectable through Clock) as UTC seconds since 1970.
std::int64_t engineWallClockSeconds();

}  // namespace engine
