#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/platform/sdk/platform_task.h"

namespace engine {

enum class FetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Error, Throttled };

// The outcome of the last fetch. Times are UTC seconds since 1970 (0: never).
struct FetchInfo {
    FetchStatus status = FetchStatus::Pending;  // also while one is in flight or none completed yet
    FetchFailureReason reason = FetchFailureReason::None;
    std::int64_t fetchTime = 0;    // when the fetched values arrived
    std::int64_t throttleEnd = 0;  // when the server accepts fetches again
};

// Remote configuration: fetched values become active on activate(); reads see the active set,
// then the defaults. Tasks fault "not available" unless the SDK's dependencies are available.
class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;

    // Values younger than `cacheAgeSeconds` answer without a server step.
    virtual PlatformTaskVoid fetch(double cacheAgeSeconds) = 0;
    // True when a newer fetched set was copied into the active set.
    virtual PlatformTask<bool> activate() = 0;
    // fetch() with the default cache age, then activate().
    virtual PlatformTask<bool> fetchThenActivate() = 0;

    // Defaults by key; numbers and booleans as their JSON text ("5", "true").
    virtual void setDefaults(const std::map<std::string, std::string>& values) = 0;
    virtual bool getBool(const std::string& key) const = 0;
    virtual std::string getText(const std::string& key) const = 0;
    virtual std::optional<double> getNumber(const std::string& key) const = 0;

    virtual FetchInfo lastFetch() const = 0;
};

// "true", "1", "yes", "on" in any case are true; everything else is false.
bool remoteTextIsTrue(const std::string& text);

}  // namespace engine
