#include "engine/platform/remote_config/simulated_remote_config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/sdk/state_file.h"

namespace engine {

bool remoteTextIsTrue(const std::string& text) {
    std::string lower;
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower == "true" || lower == "1" || lower == "yes" || lower == "on";
}

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Values = std::map<std::string, std::string>;

const char* statusName(FetchStatus s) {
    return s == FetchStatus::Success ? "success" : s == FetchStatus::Failure ? "failure" : "pending";
}
const char* reasonName(FetchFailureReason r) {
    return r == FetchFailureReason::Error ? "error" : r == FetchFailureReason::Throttled ? "throttled" : "none";
}

// Server values: texts stay texts, numbers and booleans keep their JSON text.
std::optional<Values> readValues(const json& object) {
    if (!object.is_object()) return std::nullopt;
    Values out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it->is_string()) out[it.key()] = it->get<std::string>();
        else if (it->is_number() || it->is_boolean()) out[it.key()] = it->dump();
        else return std::nullopt;
    }
    return out;
}

json toJson(const Values& v) {
    json out = json::object();
    for (const auto& [k, value] : v) out[k] = value;
    return out;
}

class SimulatedRemoteConfig final : public RemoteConfigService {
public:
    explicit SimulatedRemoteConfig(PlatformContext& c) : ctx(c), file(c.host.dataFolder, "remote_config.json", c.host.log) {
        json stored = json::parse(file.load(), nullptr, false);
        if (!stored.is_object()) return;
        active = readValues(stored.value("active", json::object())).value_or(Values{});
        fetched = readValues(stored.value("fetched", json::object())).value_or(Values{});
        activeVersion = stored.value("active_version", 0LL);
        fetchedVersion = stored.value("fetched_version", 0LL);
        info.fetchTime = stored.value("fetch_time", 0LL);
        info.throttleEnd = stored.value("throttle_end", 0LL);
        const std::string status = stored.value("last_status", "pending");
        info.status = status == "success" ? FetchStatus::Success : status == "failure" ? FetchStatus::Failure : FetchStatus::Pending;
        const std::string reason = stored.value("last_reason", "none");
        info.reason = reason == "error" ? FetchFailureReason::Error
                      : reason == "throttled" ? FetchFailureReason::Throttled
                                              : FetchFailureReason::None;
        if (auto log = stored.find("throttle_log"); log != stored.end() && log->is_array())
            for (const auto& t : *log)
                if (t.is_number_integer()) throttleLog.push_back(t.get<std::int64_t>());
    }

    PlatformTaskVoid fetch(double cacheAgeSeconds) override {
        PlatformTaskSource<std::monostate> source(ctx.host.postToMain);
        ctx.note("remote_config", "fetch", "cache_age=" + std::to_string(static_cast<long long>(cacheAgeSeconds)));
        if (!available()) {
            source.fault("not available");
            return source.task();
        }
        {
            std::lock_guard lock(mutex);
            if (fetchedVersion > 0 && info.fetchTime > 0 &&
                static_cast<double>(ctx.wallClock() - info.fetchTime) < cacheAgeSeconds) {
                ctx.scheduler.schedule(0.0, [source]() mutable { source.complete({}); });
                return source.task();
            }
            ++inFlight;
        }
        ctx.scheduler.schedule(ctx.config.remoteConfig.latency, [this, source]() mutable { serverFetch(source); });
        return source.task();
    }

    PlatformTask<bool> activate() override {
        PlatformTaskSource<bool> source(ctx.host.postToMain);
        ctx.note("remote_config", "activate");
        if (!available()) {
            source.fault("not available");
            return source.task();
        }
        ctx.scheduler.schedule(ctx.config.remoteConfig.activateLatency, [this, source]() mutable {
            bool changed = false;
            {
                std::lock_guard lock(mutex);
                if (fetchedVersion > activeVersion) {
                    active = fetched;
                    activeVersion = fetchedVersion;
                    changed = true;
                    saveLocked();
                }
            }
            ctx.note("remote_config", "activated", changed ? "changed" : "unchanged");
            source.complete(changed);
        });
        return source.task();
    }

    PlatformTask<bool> fetchThenActivate() override {
        PlatformTaskSource<bool> source(ctx.host.postToMain);
        fetch(ctx.config.remoteConfig.defaultCacheAge).then([this, source](const PlatformTaskVoid& fetchTask) mutable {
            if (fetchTask.faulted()) source.fault(fetchTask.error());
            else if (fetchTask.cancelled()) source.cancel();
            else activate().then([source](const PlatformTask<bool>& activated) mutable {
                if (activated.completed()) source.complete(activated.value());
                else source.fault(activated.error());
            });
        });
        return source.task();
    }

    void setDefaults(const Values& values) override {
        std::lock_guard lock(mutex);
        defaults = values;
    }

    bool getBool(const std::string& key) const override {
        auto v = lookup(key);
        return v && remoteTextIsTrue(*v);
    }

    std::string getText(const std::string& key) const override { return lookup(key).value_or(""); }

    std::optional<double> getNumber(const std::string& key) const override {
        auto v = lookup(key);
        if (!v || v->empty()) return std::nullopt;
        char* end = nullptr;
        const double d = std::strtod(v->c_str(), &end);
        if (end != v->c_str() + v->size()) return std::nullopt;
        return d;
    }

    FetchInfo lastFetch() const override {
        std::lock_guard lock(mutex);
        FetchInfo out = info;
        if (inFlight > 0) out.status = FetchStatus::Pending;
        return out;
    }

private:
    bool available() const { return ctx.config.analytics.dependencyStatus == "available"; }

    std::optional<std::string> lookup(const std::string& key) const {
        std::lock_guard lock(mutex);
        if (auto it = active.find(key); it != active.end()) return it->second;
        if (auto it = defaults.find(key); it != defaults.end()) return it->second;
        return std::nullopt;
    }

    // Runs on the SDK thread: the moment the simulated server answers.
    void serverFetch(PlatformTaskSource<std::monostate>& source) {
        const std::int64_t now = ctx.wallClock();
        const auto window = static_cast<std::int64_t>(ctx.config.remoteConfig.windowSeconds);
        std::string outcome = "ok";
        std::optional<Values> values;
        bool throttledByUs = false;
        {
            std::lock_guard lock(mutex);
            while (!throttleLog.empty() && throttleLog.front() + window <= now) throttleLog.pop_front();
            if (static_cast<int>(throttleLog.size()) >= ctx.config.remoteConfig.maxFetches) {
                throttledByUs = true;
                info.throttleEnd = throttleLog.front() + window;
            } else if (ctx.online()) {
                throttleLog.push_back(now);
            }
        }
        if (throttledByUs) {
            finish(source, "throttled", FetchStatus::Failure, FetchFailureReason::Throttled, {});
            return;
        }
        if (!ctx.online()) {
            finish(source, "offline", FetchStatus::Failure, FetchFailureReason::Error, {});
            return;
        }
        json server = readServer();
        if (server.is_object()) {
            values = readValues(server.value("values", json::object()));
            if (auto respond = server.find("respond"); respond != server.end()) {
                if (respond->is_array() && !respond->empty() && std::all_of(respond->begin(), respond->end(),
                                                                             [](const json& e) { return e.is_string(); })) {
                    const std::size_t index = std::min(serverFetches, respond->size() - 1);
                    outcome = (*respond)[index].get<std::string>();
                } else {
                    values.reset();
                }
            }
        }
        ++serverFetches;
        if (!values) {
            finish(source, "server file missing or malformed", FetchStatus::Failure, FetchFailureReason::Error, {});
            return;
        }
        if (outcome == "ok") finish(source, "", FetchStatus::Success, FetchFailureReason::None, values);
        else if (outcome == "throttled") {
            {
                std::lock_guard lock(mutex);
                info.throttleEnd = now + window;
            }
            finish(source, "throttled", FetchStatus::Failure, FetchFailureReason::Throttled, {});
        } else if (outcome == "error") finish(source, "fetch failed", FetchStatus::Failure, FetchFailureReason::Error, {});
        else if (outcome == "no_reason") finish(source, "fetch failed", FetchStatus::Failure, FetchFailureReason::None, {});
        else if (outcome == "cancelled") finish(source, "cancelled", FetchStatus::Failure, FetchFailureReason::None, {});
        else if (outcome == "pending") finish(source, "", FetchStatus::Pending, FetchFailureReason::None, {});
        else {
            ctx.log(PlatformLogLevel::Warning, "remote config: unknown server outcome " + outcome + ", answered as error");
            finish(source, "fetch failed", FetchStatus::Failure, FetchFailureReason::Error, {});
        }
    }

    // Records the outcome, saves, then finishes the task (outside the lock).
    void finish(PlatformTaskSource<std::monostate>& source, const std::string& error, FetchStatus status,
                FetchFailureReason reason, const std::optional<Values>& values) {
        {
            std::lock_guard lock(mutex);
            --inFlight;
            info.status = status;
            info.reason = reason;
            if (values) {
                fetched = *values;
                fetchedVersion = std::max(fetchedVersion, activeVersion) + 1;
                info.fetchTime = ctx.wallClock();
            }
            saveLocked();
        }
        ctx.note("remote_config", "fetch done",
                 std::string(statusName(status)) + " " + reasonName(reason) + (error.empty() ? "" : " " + error));
        if (status == FetchStatus::Failure && error == "cancelled") source.cancel();
        else if (status == FetchStatus::Failure) source.fault(error);
        else source.complete({});
    }

    json readServer() const {
        for (const fs::path& p : {fs::path(ctx.host.dataFolder) / "remote_config_server.json",
                                  fs::path(ctx.host.contentFolder) / "platform" / "remote_config_server.json"}) {
            std::error_code ec;
            if (p.empty() || !fs::is_regular_file(p, ec)) continue;
            std::ifstream in(p, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return json::parse(text.str(), nullptr, false);
        }
        return json();
    }

    void saveLocked() {
        json log = json::array();
        for (auto t : throttleLog) log.push_back(t);
        file.save(json{{"active", toJson(active)},
                       {"fetched", toJson(fetched)},
                       {"active_version", activeVersion},
                       {"fetched_version", fetchedVersion},
                       {"fetch_time", info.fetchTime},
                       {"last_status", statusName(info.status)},
                       {"last_reason", reasonName(info.reason)},
                       {"throttle_end", info.throttleEnd},
                       {"throttle_log", log}}
                      .dump());
    }

    PlatformContext& ctx;
    StateFile file;
    mutable std::mutex mutex;
    Values active, fetched, defaults;
    long long activeVersion = 0, fetchedVersion = 0;
    FetchInfo info;
    std::deque<std::int64_t> throttleLog;
    std::size_t serverFetches = 0;
    int inFlight = 0;
};

}  // namespace

std::unique_ptr<RemoteConfigService> makeSimulatedRemoteConfig(PlatformContext& ctx) {
    return std::make_unique<SimulatedRemoteConfig>(ctx);
}

}  // namespace engine
