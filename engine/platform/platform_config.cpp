#include "engine/platform/platform_config.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {
namespace {

using nlohmann::json;

// Reads one optional field of an object; a value of the wrong kind keeps the default and warns.
class FieldReader {
public:
    FieldReader(const json& obj, std::string path, const PlatformLogSink& log)
        : object(obj), where(std::move(path)), sink(log) {}

    FieldReader child(const char* key) const {
        static const json empty = json::object();
        auto it = object.find(key);
        if (it == object.end()) return {empty, where + key + ".", sink};
        if (!it->is_object()) {
            warn(key, "an object");
            return {empty, where + key + ".", sink};
        }
        return {*it, where + key + ".", sink};
    }
    const json& raw() const { return object; }

    void read(const char* key, bool& out) const {
        if (auto* v = find(key)) { if (v->is_boolean()) out = v->get<bool>(); else warn(key, "true or false"); }
    }
    void read(const char* key, double& out, double min = 0.0) const {
        if (auto* v = find(key)) {
            if (v->is_number() && v->get<double>() >= min) out = v->get<double>();
            else warn(key, "a number");
        }
    }
    void read(const char* key, float& out) const {
        if (auto* v = find(key)) { if (v->is_number()) out = v->get<float>(); else warn(key, "a number"); }
    }
    void read(const char* key, int& out, int min = 0) const {
        if (auto* v = find(key)) {
            if (v->is_number_integer() && v->get<long long>() >= min && v->get<long long>() <= 1000000000) out = v->get<int>();
            else warn(key, "a whole number");
        }
    }
    void read(const char* key, std::size_t& out) const {
        if (auto* v = find(key)) {
            if (v->is_number_unsigned() && v->get<unsigned long long>() > 0) out = static_cast<std::size_t>(v->get<unsigned long long>());
            else warn(key, "a positive whole number");
        }
    }
    void read(const char* key, std::string& out) const {
        if (auto* v = find(key)) { if (v->is_string()) out = v->get<std::string>(); else warn(key, "text"); }
    }
    void read(const char* key, std::vector<std::string>& out) const {
        if (auto* v = find(key)) {
            bool ok = v->is_array() && !v->empty();
            if (ok) for (const auto& e : *v) ok = ok && e.is_string();
            if (ok) { out.clear(); for (const auto& e : *v) out.push_back(e.get<std::string>()); }
            else warn(key, "a non-empty list of texts");
        }
    }
    template <class E, std::size_t N>
    void readEnum(const char* key, E& out, const std::pair<const char*, E> (&names)[N]) const {
        if (auto* v = find(key)) {
            if (v->is_string())
                for (const auto& [name, value] : names)
                    if (*v == name) { out = value; return; }
            warn(key, "one of its names");
        }
    }
    void warn(const char* key, const char* expected) const {
        if (sink) sink(PlatformLogLevel::Warning, "platform.json: " + where + key + " should be " + expected + "; default kept");
    }

private:
    const json* find(const char* key) const {
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }
    const json& object;
    std::string where;
    const PlatformLogSink& sink;
};

void readUnit(const FieldReader& r, AdUnitScript& unit) {
    r.read("load", unit.load);
    r.read("latency", unit.latency);
    r.read("can_show", unit.canShow);
    r.read("show", unit.show);
    r.read("display_seconds", unit.displaySeconds);
    r.read("reward_type", unit.rewardType);
    r.read("reward_amount", unit.rewardAmount);
}

constexpr std::pair<const char*, Reachability> kReachability[] = {
    {"not_reachable", Reachability::NotReachable},
    {"carrier_data", Reachability::CarrierData},
    {"local_network", Reachability::LocalNetwork}};
constexpr std::pair<const char*, ConsentFormMode> kFormModes[] = {
    {"first_launch", ConsentFormMode::FirstLaunch}, {"always", ConsentFormMode::Always}, {"never", ConsentFormMode::Never}};
constexpr std::pair<const char*, PauseOrder> kPauseOrders[] = {
    {"none", PauseOrder::None}, {"after_opened", PauseOrder::AfterOpened}, {"before_opened", PauseOrder::BeforeOpened}};

}  // namespace

const char* reachabilityName(Reachability r) {
    switch (r) {
        case Reachability::NotReachable: return "not_reachable";
        case Reachability::CarrierData: return "carrier_data";
        case Reachability::LocalNetwork: return "local_network";
    }
    return "?";
}

PlatformConfig parsePlatformConfig(const std::string& text, const PlatformLogSink& log) {
    PlatformConfig config;
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (log) log(PlatformLogLevel::Error, "platform.json: not a JSON object; all defaults used");
        return config;
    }
    FieldReader top(root, "", log);
    top.readEnum("reachability", config.reachability, kReachability);
    top.read("journal", config.journal);

    {
        FieldReader c = top.child("consent");
        std::string update, form;
        c.read("update", update);  // "ok" or "error:<message>"
        if (update.rfind("error:", 0) == 0) config.consent.updateError = update.substr(6);
        c.readEnum("form", config.consent.form, kFormModes);
        c.read("form_result", form);
        if (form.rfind("error:", 0) == 0) config.consent.formError = form.substr(6);
        std::string choice;
        c.read("user_choice", choice);
        if (choice == "decline") config.consent.userConsents = false;
        else if (!choice.empty() && choice != "consent") c.warn("user_choice", "consent or decline");
        c.read("latency", config.consent.latency);
        c.read("under_age", config.consent.underAge);
    }
    {
        FieldReader a = top.child("ads");
        a.read("init_latency", config.ads.initLatency);
        a.readEnum("pause_order", config.ads.pauseOrder, kPauseOrders);
        a.read("show_throws", config.ads.showThrows);
        a.read("screen_width", config.ads.screenWidth);
        a.read("screen_height", config.ads.screenHeight);
        FieldReader safe = a.child("safe_area");
        safe.read("left", config.ads.safeLeft);
        safe.read("top", config.ads.safeTop);
        safe.read("right", config.ads.safeRight);
        safe.read("bottom", config.ads.safeBottom);
        readUnit(a.child("default_unit"), config.ads.defaultUnit);
        FieldReader units = a.child("units");
        for (auto it = units.raw().begin(); it != units.raw().end(); ++it) {
            AdUnitScript unit = config.ads.defaultUnit;
            readUnit(units.child(it.key().c_str()), unit);
            config.ads.units[it.key()] = unit;
        }
        auto schedule = a.raw().find("pause_schedule");
        if (schedule != a.raw().end()) {
            bool ok = schedule->is_array();
            std::vector<AppPauseScheduleEntry> entries;
            if (ok)
                for (const auto& e : *schedule) {
                    if (!e.is_object() || !e.contains("at") || !e["at"].is_number() || !e.contains("event") ||
                        (e["event"] != "background" && e["event"] != "foreground")) { ok = false; break; }
                    entries.push_back({e["at"].get<double>(), e["event"] == "background"});
                }
            if (ok) config.ads.pauseSchedule = entries;
            else a.warn("pause_schedule", "a list of {at, event: background|foreground}");
        }
    }
    {
        FieldReader a = top.child("analytics");
        a.read("dependency_status", config.analytics.dependencyStatus);
        a.read("collection", config.analytics.collection);
        a.read("log_throws", config.analytics.logThrows);
        a.read("max_file_bytes", config.analytics.maxFileBytes);
        a.read("latency", config.analytics.latency);
    }
    {
        FieldReader r = top.child("remote_config");
        r.read("max_fetches", config.remoteConfig.maxFetches, 1);
        r.read("window_seconds", config.remoteConfig.windowSeconds);
        r.read("latency", config.remoteConfig.latency);
        r.read("activate_latency", config.remoteConfig.activateLatency);
        r.read("default_cache_age", config.remoteConfig.defaultCacheAge);
    }
    {
        FieldReader r = top.child("review");
        r.read("request", config.review.requestOutcome);
        r.read("launch", config.review.launchOutcome);
        r.read("latency", config.review.latency);
    }
    {
        FieldReader s = top.child("store");
        s.read("default_outcome", config.store.defaultOutcome);
        s.read("latency", config.store.latency);
        FieldReader outcomes = s.child("outcomes");
        for (auto it = outcomes.raw().begin(); it != outcomes.raw().end(); ++it) {
            if (it->is_string()) config.store.outcomes[it.key()] = it->get<std::string>();
            else outcomes.warn(it.key().c_str(), "text");
        }
    }
    return config;
}

PlatformConfig loadPlatformConfig(const std::string& dataFolder, const std::string& contentFolder,
                                  const PlatformLogSink& log) {
    for (const std::filesystem::path& p : {std::filesystem::path(dataFolder) / "platform.json",
                                           std::filesystem::path(contentFolder) / "platform" / "platform.json"}) {
        std::error_code ec;
        if (p.empty() || !std::filesystem::is_regular_file(p, ec)) continue;
        std::ifstream in(p, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return parsePlatformConfig(text.str(), log);
    }
    return PlatformConfig{};
}

}  // namespace engine
