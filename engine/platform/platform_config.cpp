/*
 * Turns platform.json into a PlatformConfig that starts from defaults and is overwritten field by
 * field where a value is valid. loadPlatformConfig chooses the source: a developer's copy in the
 * data folder, then the shipped file, then plain defaults. The text becomes a StoredDocument,
 * readPlatformConfig walks it through FieldReader, and readChecked reports the problems gathered
 * on the way. A bad value costs only its own field or list, while a refused document costs the
 * whole file.
 */
#include "engine/platform/platform_config.h"

#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>

#include "engine/data/content.h"
#include "engine/data/content_read.h"
#include "engine/data/stored_file.h"

namespace engine {
namespace {

// Times of the simulated services (latencies, windows, cache ages): from none to about four months;
// a larger value is a slip that would overflow the schedules.
constexpr double kMaxSeconds = 1e7;

// Reads optional fields of one object of a strict document; a value of the wrong kind or outside
// its range keeps the default and is noted in the document, with its path.
class FieldReader {
public:
    explicit FieldReader(StoredValue v) : value(std::move(v)) {}

    // The result of expectObject is not used: a reader comes back either way, so callers can chain
    // sections without checking.
    FieldReader child(const char* key) const {
        StoredValue c = value.member(key);
        c.expectObject();
        return FieldReader(c);
    }
    const StoredValue& raw() const { return value; }

    // All read overloads share one pattern: out is assigned only when a valid value was found, so
    // it must already hold the default.
    void read(const char* key, bool& out) const {
        if (auto v = value.flag(key)) out = *v;
    }
    // Accepts min to 1e7, with 0 as the usual lower end, so negative times are turned down.
    void read(const char* key, double& out, double min = 0.0) const {
        if (auto v = value.number(key, min, kMaxSeconds)) out = *v;
    }
    // Floats may be negative, unlike the other numbers; the bounds only ensure that the value fits
    // the narrower type.
    void read(const char* key, float& out) const {
        if (auto v = value.number(key, -FLT_MAX, FLT_MAX)) out = static_cast<float>(*v);
    }
    // The upper bound of 1000000000 fits a 32-bit int, so the cast cannot overflow.
    void read(const char* key, int& out, int min = 0) const {
        if (auto v = value.integer(key, min, 1000000000)) out = static_cast<int>(*v);
    }
    // Starts at 1, so a size of zero is turned down and the default stays.
    void read(const char* key, std::size_t& out) const {
        if (auto v = value.integer(key, 1, std::numeric_limits<std::int64_t>::max())) out = static_cast<std::size_t>(*v);
    }
    void read(const char* key, std::string& out) const {
        if (auto v = value.text(key)) out = *v;
    }
    // A list is taken whole or not at all, and an empty one is marked as wrong.
    void read(const char* key, std::vector<std::string>& out) const {
        const StoredValue list = value.member(key);
        if (!list.expectArray()) return;
        if (list.size() == 0) {
            list.markWrong("a non-empty list of texts expected, an empty list found");
            return;
        }
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (auto t = list.element(i).asText()) texts.push_back(*t);
        // A shorter result means some element was not text: with two texts out of three the sizes
        // differ, and the default list stays.
        if (texts.size() == list.size()) out = std::move(texts);
    }
    // Looks the text up in a table of name and value pairs, matching case exactly. The first match
    // is stored and ends the search.
    template <class E, std::size_t N>
    void readEnum(const char* key, E& out, const std::pair<const char*, E> (&names)[N]) const {
        const StoredValue v = value.member(key);
        const std::optional<std::string> text = v.asText();
        if (!text) return;
        // Collects the names passed over, so that after a full miss the message can list every
        // choice: "later" for pause_order gives "one of none, after_opened, before_opened
        // expected".
        std::string list;
        for (const auto& [name, e] : names) {
            if (*text == name) {
                out = e;
                return;
            }
            list += (list.empty() ? "" : ", ") + std::string(name);
        }
        v.markWrong("one of " + list + " expected, \"" + *text + "\" found");
    }
    // For values the caller checks by hand: it marks the field as wrong, so the problem is
    // reported along with those the readers find.
    void warn(std::string_view key, const char* expected) const {
        value.member(key).markWrong(std::string(expected) + " expected");
    }

private:
    StoredValue value;
};

// Fields that are absent keep what unit already holds. The per-unit overrides below rely on this.
void readUnit(const FieldReader& r, AdUnitScript& unit) {
    r.read("load", unit.load);
    r.read("latency", unit.latency);
    r.read("can_show", unit.canShow);
    r.read("show", unit.show);
    r.read("display_seconds", unit.displaySeconds);
    r.read("reward_type", unit.rewardType);
    r.read("reward_amount", unit.rewardAmount);
}

// The spellings accepted in the file. Those for reachability must stay in step with
// reachabilityName, which writes the same words.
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
    // Reached only by a value that none of the cases covers, such as a number cast to the enum.
    return "?";
}

namespace {

// Reads the sections one after another into a default config. Problems are not returned; they
// collect in the document behind root, where readChecked fetches them.
PlatformConfig readPlatformConfig(const StoredValue& root) {
    PlatformConfig config;
    FieldReader top(root);
    top.readEnum("reachability", config.reachability, kReachability);
    top.read("journal", config.journal);

    {
        FieldReader c = top.child("consent");
        std::string update, form;
        c.read("update", update);  // "ok" or "error:<message>"
        // The six characters of "error:" are cut off, so "error:timeout" stores "timeout". Text
        // without the prefix leaves updateError as it was, with no warning.
        if (update.rfind("error:", 0) == 0) config.consent.updateError = update.substr(6);
        c.readEnum("form", config.consent.form, kFormModes);
        c.read("form_result", form);
        if (form.rfind("error:", 0) == 0) config.consent.formError = form.substr(6);
        std::string choice;
        c.read("user_choice", choice);
        // An absent choice stays empty and passes silently, and "consent" keeps the default. Any
        // other word, such as "maybe", is marked as wrong and also keeps the default.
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
        // Must come before the units, because each of them starts as a copy of this one.
        readUnit(a.child("default_unit"), config.ads.defaultUnit);
        FieldReader units = a.child("units");
        for (std::size_t i = 0; i < units.raw().size(); ++i) {
            const std::string name(units.raw().keyAt(i));
            // A unit needs to give only what differs: if default_unit has latency 2 and the unit
            // sets just "load", its latency is 2 as well.
            AdUnitScript unit = config.ads.defaultUnit;
            readUnit(units.child(name.c_str()), unit);
            config.ads.units[name] = unit;
        }
        const StoredValue schedule = a.raw().member("pause_schedule");
        if (schedule.expectArray()) {
            // The schedule is accepted only as a whole, since dropping one entry could leave the
            // app in the background with no return. The loop still goes on after a bad entry, so
            // later ones are checked too.
            bool ok = true;
            std::vector<AppPauseScheduleEntry> entries;
            for (std::size_t i = 0; i < schedule.size(); ++i) {
                const StoredValue e = schedule.element(i);
                if (!e.expectObject()) {
                    ok = false;
                    continue;
                }
                // Both members are read before either is tested, so a wrong time does not keep the
                // event from being checked.
                const std::optional<double> at = requiredMember(e, "at").asNumber(0.0, kMaxSeconds);
                const std::optional<std::string> event = requiredMember(e, "event").asChoice({"background", "foreground"});
                if (!at || !event) ok = false;
                else entries.push_back({*at, *event == "background"});
            }
            // Entries keep the order of the file; nothing sorts them, and Platform::advanceTo
            // works through them in that order.
            if (ok) config.ads.pauseSchedule = entries;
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
        // The lower bound is 1 here instead of 0, so a limit that forbids every fetch is not
        // accepted.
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
        // The keys of this object are free names, so it is walked by index. Each text is stored as
        // given, without a check against known outcomes; a value that is not text adds no entry.
        const StoredValue outcomes = s.child("outcomes").raw();
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            if (auto text = outcomes.memberAt(i).asText()) config.store.outcomes[std::string(outcomes.keyAt(i))] = *text;
    }
    return config;
}

}  // namespace

namespace {

using Report = std::function<void(const std::string&)>;

// Reads the text in strict mode; each problem goes out as a line naming the file and the field: a
// refused text (every default) to `refused`, a bad value (its default kept) to `badValue`.
PlatformConfig readChecked(const std::string& text, const std::string& file, const Report& refused,
                           const Report& badValue) {
    const StoredDocument doc = StoredDocument::content(text);
    // Nothing can be read from a refused text, so it gives one line and plain defaults.
    if (doc.findings().refused()) {
        refused(file + ": " + doc.findings().refusal + "; all defaults used");
        return PlatformConfig{};
    }
    // Has to run before doc.errors() is read, because reading the fields is what marks the bad
    // values.
    PlatformConfig config = readPlatformConfig(doc.root());
    for (const std::string& error : doc.errors()) badValue(file + ": " + error + "; default kept");
    return config;
}

}  // namespace

// A developer's copy: a bad value is a warning, text that cannot be read an error.
PlatformConfig parsePlatformConfig(const std::string& text, const PlatformLogSink& log) {
    // The sink may be empty, and calling an empty std::function throws, so both callbacks test it
    // first.
    return readChecked(
        text, "platform.json", [&](const std::string& line) { if (log) log(PlatformLogLevel::Error, line); },
        [&](const std::string& line) { if (log) log(PlatformLogLevel::Warning, line); });
}

// Gives a usable config in every case: a source that fails leads to the next one, and the last
// resort is the built-in defaults.
PlatformConfig loadPlatformConfig(const std::string& dataFolder, const std::string& contentFolder,
                                  const PlatformLogSink& log) {
    namespace fs = std::filesystem;
    // A developer's copy in the data folder wins; one that cannot be read is ignored (it is theirs
    // to mend, so it stays where it is) and the shipped file is used.
    if (!dataFolder.empty()) {
        const std::string path = (fs::path(dataFolder) / "platform.json").string();
        StoredFileText file = readStoredFile(path, StoredJsonLimits{}.maxBytes);
        if (file.status == StoredFileText::Status::Ok) {
            // Parsed here just to learn whether it is refused. Handing refused text to
            // parsePlatformConfig would return defaults and the shipped file would never be tried.
            // Accepted text is parsed a second time there.
            StoredDocument doc = StoredDocument::content(file.text);
            if (!doc.findings().refused()) return parsePlatformConfig(file.text, log);
            // The file itself was read without trouble, so the reason for the line below has to
            // come from the parser.
            file.why = doc.findings().refusal;
        }
        // Having no developer's copy is the normal case and stays silent; only one that exists but
        // cannot be used is reported.
        if (file.status != StoredFileText::Status::Absent && log)
            log(PlatformLogLevel::Error, "platform.json: " + path + ": " + file.why + "; it is ignored");
    }
    if (!contentFolder.empty()) {
        StoredFileText file =
            readStoredFile((fs::path(contentFolder) / "platform" / "platform.json").string(), StoredJsonLimits{}.maxBytes);
        // The shipped file is content: its problems are engine errors.
        if (file.status == StoredFileText::Status::Ok)
            return readChecked(file.text, "platform/platform.json", &Content::reportEngineError, &Content::reportEngineError);
    }
    // Reached when no folder gave a readable file; this last step adds no line of its own.
    return PlatformConfig{};
}

}  // namespace engine
