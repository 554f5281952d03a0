#include "engine/platform/platform_config.h"

#include <filesystem>

#include "engine/data/stored_file.h"

namespace engine {
namespace {

// Reads one optional field of an object; a value of the wrong kind keeps the default and warns.
class FieldReader {
public:
    FieldReader(const JsonValue& obj, std::string path, const PlatformLogSink& log)
        : object(obj), where(std::move(path)), sink(log) {}

    FieldReader child(const char* key) const {
        static const JsonValue empty = JsonValue::object();
        const JsonValue* v = object.find(key);
        if (!v) return {empty, where + key + ".", sink};
        if (!v->isObject()) {
            warn(key, "an object");
            return {empty, where + key + ".", sink};
        }
        return {*v, where + key + ".", sink};
    }
    const JsonValue& raw() const { return object; }

    void read(const char* key, bool& out) const {
        if (auto* v = find(key)) { if (v->isBool()) out = v->asBool(); else warn(key, "true or false"); }
    }
    void read(const char* key, double& out, double min = 0.0) const {
        if (auto* v = find(key)) {
            if (v->isNumber() && v->asDouble() >= min) out = v->asDouble();
            else warn(key, "a number");
        }
    }
    void read(const char* key, float& out) const {
        if (auto* v = find(key)) { if (v->isNumber()) out = v->asFloat(out); else warn(key, "a number"); }
    }
    void read(const char* key, int& out, int min = 0) const {
        if (auto* v = find(key)) {
            if (v->isInteger() && v->asInt() >= min && v->asInt() <= 1000000000) out = static_cast<int>(v->asInt());
            else warn(key, "a whole number");
        }
    }
    void read(const char* key, std::size_t& out) const {
        if (auto* v = find(key)) {
            if (v->isInteger() && v->asInt() > 0) out = static_cast<std::size_t>(v->asInt());
            else warn(key, "a positive whole number");
        }
    }
    void read(const char* key, std::string& out) const {
        if (auto* v = find(key)) { if (v->isString()) out = v->asString(); else warn(key, "text"); }
    }
    void read(const char* key, std::vector<std::string>& out) const {
        if (auto* v = find(key)) {
            bool ok = v->isArray() && v->size() > 0;
            if (ok) for (const auto& e : v->items()) ok = ok && e.isString();
            if (ok) { out.clear(); for (const auto& e : v->items()) out.push_back(e.asString()); }
            else warn(key, "a non-empty list of texts");
        }
    }
    template <class E, std::size_t N>
    void readEnum(const char* key, E& out, const std::pair<const char*, E> (&names)[N]) const {
        if (auto* v = find(key)) {
            if (const std::string* text = v->stringPtr())
                for (const auto& [name, value] : names)
                    if (*text == name) { out = value; return; }
            warn(key, "one of its names");
        }
    }
    void warn(std::string_view key, const char* expected) const {
        if (sink)
            sink(PlatformLogLevel::Warning,
                 "platform.json: " + where + std::string(key) + " should be " + expected + "; default kept");
    }

private:
    const JsonValue* find(const char* key) const { return object.find(key); }
    const JsonValue& object;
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

namespace {

PlatformConfig readPlatformConfig(const JsonValue& root, const PlatformLogSink& log) {
    PlatformConfig config;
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
        for (const std::string& name : units.raw().keys()) {
            AdUnitScript unit = config.ads.defaultUnit;
            readUnit(units.child(name.c_str()), unit);
            config.ads.units[name] = unit;
        }
        if (const JsonValue* schedule = a.raw().find("pause_schedule")) {
            bool ok = schedule->isArray();
            std::vector<AppPauseScheduleEntry> entries;
            if (ok)
                for (const auto& e : schedule->items()) {
                    const JsonValue* at = e.find("at");
                    const JsonValue* event = e.find("event");
                    const std::string* name = event ? event->stringPtr() : nullptr;
                    if (!at || !at->isNumber() || !name || (*name != "background" && *name != "foreground")) {
                        ok = false;
                        break;
                    }
                    entries.push_back({at->asDouble(), *name == "background"});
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
        const JsonValue& list = outcomes.raw();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (const std::string* text = list.items()[i].stringPtr()) config.store.outcomes[list.keys()[i]] = *text;
            else outcomes.warn(list.keys()[i], "text");
        }
    }
    return config;
}

}  // namespace

PlatformConfig parsePlatformConfig(const std::string& text, const PlatformLogSink& log) {
    StoredDocument doc = StoredDocument::parse(text);
    if (doc.findings().refused()) {
        if (log) log(PlatformLogLevel::Error, "platform.json: " + doc.findings().problem() + "; all defaults used");
        return PlatformConfig{};
    }
    return readPlatformConfig(doc.value(), log);
}

PlatformConfig loadPlatformConfig(const std::string& dataFolder, const std::string& contentFolder,
                                  const PlatformLogSink& log) {
    namespace fs = std::filesystem;
    // A developer's copy in the data folder wins; one that cannot be read is ignored (it is theirs
    // to mend, so it stays where it is) and the shipped file is used.
    if (!dataFolder.empty()) {
        const std::string path = (fs::path(dataFolder) / "platform.json").string();
        StoredFileText file = readStoredFile(path, StoredJsonLimits{}.maxBytes);
        if (file.status == StoredFileText::Status::Ok) {
            StoredDocument doc = StoredDocument::parse(file.text);
            if (!doc.findings().refused()) return readPlatformConfig(doc.value(), log);
            file.why = doc.findings().problem();
        }
        if (file.status != StoredFileText::Status::Absent && log)
            log(PlatformLogLevel::Error, "platform.json: " + path + ": " + file.why + "; it is ignored");
    }
    if (!contentFolder.empty()) {
        StoredFileText file =
            readStoredFile((fs::path(contentFolder) / "platform" / "platform.json").string(), StoredJsonLimits{}.maxBytes);
        if (file.status == StoredFileText::Status::Ok) return parsePlatformConfig(file.text, log);
    }
    return PlatformConfig{};
}

}  // namespace engine
