#include "services/ads/RemoteServicesInit.h"

#include <cctype>
#include <climits>
#include <exception>
#include <optional>
#include <string_view>

#include "engine/core/datetime.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/platform/analytics/analytics_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/remote_config/remote_config_service.h"
#include "frontend/GameUtils.h"

ENGINE_METHODS(RemoteServicesInit, DisplayData, FetchDataAsync, DebugLog)
ENGINE_FIELDS(RemoteServicesInit, app, logText, scrollViewVector)

namespace {
void resetServices() {
    RemoteServicesInit::IsReady = false;
}
ON_ENGINE_RESET(resetServices)

engine::Platform* platform(const char* operation) {
    engine::Platform* p = engine::PlatformRuntime::current();
    if (!p) engine::logError(std::string("RemoteServicesInit.") + operation + ": no platform services are running");
    return p;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Remote text is outside input: optional blanks around, an optional sign and decimal digits that
// fit 32 bits. Anything else (empty text, partial numbers, other digits) does not parse.
std::optional<int> parseWholeNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// UTC seconds since 1970 as the engine's date text.
std::string utcText(std::int64_t seconds) {
    return (engine::DateTime(1970, 1, 1) + engine::TimeSpan(seconds * engine::TimeSpan::ticksPerSecond)).toText();
}

}  // namespace

// The dependency check answers on the services' own thread; the rest of the start-up is handed
// to the main thread, in the same order, so the services and GameUtils are touched from one
// thread only. A copy whose object is being removed (a second services object) starts nothing.
void RemoteServicesInit::onStart() {
    if (object().isDestroyMarked()) return;
    engine::logInfo("In Start");
    engine::Platform* p = platform("Start");
    if (!p) return;
    const engine::Ref<RemoteServicesInit> me = self();
    p->analytics().checkDependencies([me](const std::string& status) {
        engine::MainThread::post([me, status] {
            if (RemoteServicesInit* services = me.get()) services->OnDependencies(status);
        });
    });
}

void RemoteServicesInit::OnDependencies(const std::string& status) {
    engine::Platform* p = platform("Start");
    if (!p) return;
    if (status == "available") {
        p->analytics().setCollection(true);
        app = true;
        engine::logError("Remote services are ready to use.");
        FetchDataAsync();
    } else {
        engine::logError("Could not resolve all remote services dependencies: " + status);
    }
}

void RemoteServicesInit::FetchDataAsync() {
    engine::logError("Fetching data...");
    engine::Platform* p = platform("FetchDataAsync");
    if (!p) return;
    const engine::Ref<RemoteServicesInit> me = self();
    p->remoteConfig().fetch(0.0).thenOnMain([me](const engine::PlatformTaskVoid& task) {
        if (RemoteServicesInit* services = me.get()) services->FetchComplete(task);
    });
}

void RemoteServicesInit::FetchComplete(const engine::PlatformTaskVoid& fetchTask) {
    if (fetchTask.cancelled()) engine::logError("Fetch canceled.");
    else if (fetchTask.faulted()) engine::logError("Fetch encountered an error.");
    else if (fetchTask.completed()) engine::logError("Fetch completed successfully!");

    engine::Platform* p = platform("FetchComplete");
    if (!p) return;
    engine::RemoteConfigService& config = p->remoteConfig();
    const engine::FetchInfo info = config.lastFetch();
    switch (info.status) {
        case engine::FetchStatus::Success:
            // Not awaited: the copy below reads the values that were already active.
            config.fetchThenActivate();
            engine::logError(engine::format("Remote data loaded and ready (last fetch time {0}).", utcText(info.fetchTime)));
            DisplayData();
            break;
        case engine::FetchStatus::Failure:
            if (info.reason == engine::FetchFailureReason::Throttled)
                engine::logInfo("Fetch throttled until " + utcText(info.throttleEnd));
            else if (info.reason == engine::FetchFailureReason::Error)
                engine::logInfo("Fetch failed for unknown reason");
            break;
        case engine::FetchStatus::Pending:
            engine::logInfo("Latest Fetch call still pending.");
            break;
    }
}

// Each value is stored before the next is read. A count that does not parse stops the copy:
// the keys before it stay copied, it and the later one keep their built-in values.
void RemoteServicesInit::DisplayData() {
    engine::Platform* p = platform("DisplayData");
    if (!p) return;
    const engine::RemoteConfigService& config = p->remoteConfig();
    GameUtils::Latest_DisableMainMenuInterstial = config.getBool("Latest_DisableMainMenuInterstial");
    GameUtils::Latest_DisableMainMenuInterstial_2 = config.getBool("Latest_DisableMainMenuInterstial_2");
    GameUtils::Latest_DisableMainMenuInterstial_3 = config.getBool("Latest_DisableMainMenuInterstial_3");

    const std::optional<int> deaths = parseWholeNumber(config.getText("Latest_MP_ShowAdAfterDeathCount"));
    if (!deaths) {
        // Also on the first launch, before any fetched value was activated: not an error.
        engine::logInfo("Remote value Latest_MP_ShowAdAfterDeathCount is not a whole number; the counts stay built-in");
        return;
    }
    GameUtils::Latest_MP_ShowAdAfterDeathCount = *deaths;

    const std::optional<int> waves = parseWholeNumber(config.getText("Latest_ShowAd_AfterWavesCount"));
    if (!waves) {
        engine::logInfo("Remote value Latest_ShowAd_AfterWavesCount is not a whole number; it stays built-in");
        return;
    }
    GameUtils::Latest_ShowAd_AfterWavesCount = *waves;
}

void RemoteServicesInit::LogEvent(std::string name) {
    engine::Platform* p = platform("LogEvent");
    if (!p) return;
    try {
        p->analytics().log(name);
    } catch (const std::exception& e) {
        engine::logError(std::string("LogEvent failed: ") + e.what());
    }
}

void RemoteServicesInit::LogEvent(const std::string& name, const std::string& parameter, int value) {
    engine::Platform* p = platform("LogEvent");
    if (!p) return;
    try {
        p->analytics().log(name, parameter, value);
    } catch (const std::exception& e) {
        engine::logError(std::string("LogEvent failed: ") + e.what());
    }
}

void RemoteServicesInit::DebugLog(const std::string& s) {
    engine::logInfo(s);
    logText += s;
    logText += '\n';
    while (logText.size() > static_cast<size_t>(kMaxLogSize)) {
        const size_t lineEnd = logText.find('\n');
        logText.erase(0, lineEnd == std::string::npos ? logText.size() : lineEnd + 1);
    }
    scrollViewVector.y = 2147483648.0f;
}
