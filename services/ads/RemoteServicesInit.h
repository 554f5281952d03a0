#pragma once
#include <string>
#include <variant>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/math/vector2.h"

namespace engine {
template <class T>
class PlatformTask;
}

// Starts the analytics and remote-configuration services, logs analytics events by name for the
// whole game, fetches the remote configuration once per launch and copies five of the values
// already active into GameUtils (so a fetched value takes effect at the next launch).
class RemoteServicesInit : public engine::Behaviour {
    ENGINE_COMPONENT(RemoteServicesInit, engine::Behaviour)

public:
    static inline engine::Instance<RemoteServicesInit> Instance{"Instance"};  // the last one that woke
    static inline bool IsReady = false;               // kept for scenes; nothing sets or reads it
    static constexpr int kMaxLogSize = 16382;         // characters of logText

    bool app = false;  // the services' application handle was obtained (not read)
    std::string logText;
    engine::Vector2 scrollViewVector{};

    // One analytics event; failures of the service are logged, never passed on.
    void LogEvent(std::string name);
    void LogEvent(const std::string& name, const std::string& parameter, int value);
    // Copies the five remote values that are active now into GameUtils.
    void DisplayData();
    void FetchDataAsync();
    void FetchComplete(const engine::PlatformTask<std::monostate>& fetchTask);
    void DebugLog(const std::string& s);

protected:
    void onStart() override;

private:
    void OnDependencies(const std::string& status);
};
