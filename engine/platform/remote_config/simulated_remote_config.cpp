/*
 * Serves text settings from two layers, activated values over defaults, and plays the part of a
 * server whose answers come from a JSON file. A fetch passes through the scheduler to serverFetch,
 * which picks the outcome, and then to finish, which records it, saves the state and ends the
 * caller's task. The getters see only active and default values, so a fetch changes nothing they
 * return until an activation copies the fetched set over. One mutex guards the maps, versions,
 * fetch info and throttle log, and it is released before a task ends.
 */
#include "engine/platform/remote_config/simulated_remote_config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "engine/platform/sdk/state_file.h"

namespace engine {

// Compares the whole text, so "TRUE" and "On" are true while "2", " yes" with a space and the
// empty text are false.
bool remoteTextIsTrue(const std::string& text) {
    std::string lower;
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char for bytes above 127.
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower == "true" || lower == "1" || lower == "yes" || lower == "on";
}

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::string>;

// These names, and those of reasonName, go into the state file and are matched again in the
// constructor, so a name must change in both places at once.
const char* statusName(FetchStatus s) {
    return s == FetchStatus::Success ? "success" : s == FetchStatus::Failure ? "failure" : "pending";
}
const char* reasonName(FetchFailureReason r) {
    return r == FetchFailureReason::Error ? "error" : r == FetchFailureReason::Throttled ? "throttled" : "none";
}

// Values: texts stay texts, numbers and booleans keep their JSON text. Another kind of member is
// wrong; none when `object` is absent or not an object.
std::optional<Values> readValues(const StoredValue& object) {
    if (!object.expectObject()) return std::nullopt;
    Values out;
    for (std::size_t i = 0; i < object.size(); ++i) {
        const StoredValue v = object.memberAt(i);
        const std::string key(object.keyAt(i));
        // The number 5 becomes "5" and true becomes "true", the forms that getNumber and getBool
        // can parse later.
        if (const std::string* text = v.raw().stringPtr()) out[key] = *text;
        else if (v.raw().isNumber() || v.raw().isBool()) out[key] = v.raw().dump();
        else {
            // One bad member drops the whole set, so a caller gets either all the values or none.
            v.markWrong("a text, number or true or false expected");
            return std::nullopt;
        }
    }
    return out;
}

JsonValue toJson(const Values& v) {
    JsonValue out = JsonValue::object();
    for (const auto& [k, value] : v) out.set(k, value);
    return out;
}

// 2^53 is 9007199254740992; up to this size a double holds each integer exactly. It bounds the
// numbers read back from the state file.
constexpr std::int64_t kMaxStoredNumber = std::int64_t{1} << 53;

// Fetching and activating are tied together by two counters: there is something to activate only
// while fetchedVersion is above activeVersion. Scheduled work captures `this`, so the object has
// to outlive any work still queued.
class SimulatedRemoteConfig final : public RemoteConfigService {
public:
    // Restores the saved state. The file is read into a local copy first, and the members change
    // only when the load is accepted; otherwise the service starts empty.
    explicit SimulatedRemoteConfig(PlatformContext& c) : ctx(c), file(c.host.dataFolder, "remote_config.json", c.host.log) {
        struct Stored {
            Values active, fetched;
            long long activeVersion = 0, fetchedVersion = 0;
            FetchInfo info;
            std::deque<std::int64_t> throttleLog;
        } stored;
        const bool keep = file.load([&](const StoredValue& root) {
            stored.active = readValues(root.member("active")).value_or(Values{});
            stored.fetched = readValues(root.member("fetched")).value_or(Values{});
            stored.activeVersion = root.integer("active_version", 0, kMaxStoredNumber).value_or(0);
            stored.fetchedVersion = root.integer("fetched_version", 0, kMaxStoredNumber).value_or(0);
            stored.info.fetchTime = root.integer("fetch_time", -kMaxStoredNumber, kMaxStoredNumber).value_or(0);
            stored.info.throttleEnd = root.integer("throttle_end", -kMaxStoredNumber, kMaxStoredNumber).value_or(0);
            // A missing status falls back to "pending", the same as for a service that has never
            // recorded a fetch result in its file.
            const std::string status = root.choice("last_status", {"success", "failure", "pending"}).value_or("pending");
            stored.info.status = status == "success"   ? FetchStatus::Success
                                 : status == "failure" ? FetchStatus::Failure
                                                       : FetchStatus::Pending;
            const std::string reason = root.choice("last_reason", {"none", "error", "throttled"}).value_or("none");
            stored.info.reason = reason == "error"       ? FetchFailureReason::Error
                                 : reason == "throttled" ? FetchFailureReason::Throttled
                                                         : FetchFailureReason::None;
            const StoredValue log = root.member("throttle_log");
            // Unlike the value sets, a bad entry here is skipped by itself and the other times are
            // kept.
            if (log.expectArray())
                for (std::size_t i = 0; i < log.size(); ++i)
                    if (auto t = log.element(i).asInteger(-kMaxStoredNumber, kMaxStoredNumber))
                        stored.throttleLog.push_back(*t);
        });
        if (!keep) return;
        active = std::move(stored.active);
        fetched = std::move(stored.fetched);
        activeVersion = stored.activeVersion;
        fetchedVersion = stored.fetchedVersion;
        info = stored.info;
        throttleLog = std::move(stored.throttleLog);
        // Called without the mutex, which is fine here because no other thread can have the object
        // during construction.
        if (file.lastLoadReset()) saveLocked();  // the cleaned state replaces the one with bad values
    }

    // Ends at once from the cache when an earlier success is young enough, else queues a server
    // fetch. With fetchTime 1000 and a cache age of 600, a call at 1500 uses the cache (500 < 600)
    // and one at 1600 goes to the server (600 < 600 is false).
    PlatformTaskVoid fetch(double cacheAgeSeconds) override {
        PlatformTaskSource<std::monostate> source(ctx.host.postToMain);
        ctx.note("remote_config", "fetch", "cache_age=" + std::to_string(static_cast<long long>(cacheAgeSeconds)));
        if (!available()) {
            source.fault("not available");
            return source.task();
        }
        {
            std::lock_guard lock(mutex);
            // Both tests are needed: a version of 0 means nothing was fetched yet, and without a
            // host clock wallClock() gives 0, so a success recorded then has no usable age.
            if (fetchedVersion > 0 && info.fetchTime > 0 &&
                static_cast<double>(ctx.wallClock() - info.fetchTime) < cacheAgeSeconds) {
                // The answer is already known, but it still goes through the scheduler like a
                // server answer. This path leaves info and inFlight alone.
                ctx.scheduler.schedule(0.0, [source]() mutable { source.complete({}); });
                return source.task();
            }
            // Raised before the work is queued, so lastFetch reports Pending from this moment.
            // finish lowers it again, so each path through serverFetch must call finish exactly
            // once.
            ++inFlight;
        }
        ctx.scheduler.schedule(ctx.config.remoteConfig.latency, [this, source]() mutable { serverFetch(source); });
        return source.task();
    }

    // Completes with true only if newer values were put in place; a second activation without a
    // new fetch in between gives false.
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
                // Compared when the scheduled work runs, not at the call, so a fetch that finishes
                // during the activation latency is included.
                if (fetchedVersion > activeVersion) {
                    // A copy, not a move: saveLocked writes the fetched set as well.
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

    // Chains the two tasks. A faulted or cancelled fetch is passed on and the activation is
    // skipped, even if values from an earlier fetch are still waiting. The fetch uses the default
    // cache age, so it may end without a server answer.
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

    // Replaces the whole set instead of merging: a key left out of the new values loses its
    // default. Defaults are not saved, so they must be set again in each run.
    void setDefaults(const Values& values) override {
        std::lock_guard lock(mutex);
        defaults = values;
    }

    // A key found in neither layer reads as false.
    bool getBool(const std::string& key) const override {
        auto v = lookup(key);
        return v && remoteTextIsTrue(*v);
    }

    // A missing key and a stored empty text both give "", so the caller cannot tell them apart.
    std::string getText(const std::string& key) const override { return lookup(key).value_or(""); }

    // The whole text has to be a number: "12.5" gives 12.5, while "12px" gives none because
    // parsing stops before the end.
    std::optional<double> getNumber(const std::string& key) const override {
        auto v = lookup(key);
        // strtod stops at the start of an empty text, which is also its end, so without this test
        // "" would pass the check below and read as 0.
        if (!v || v->empty()) return std::nullopt;
        char* end = nullptr;
        const double d = std::strtod(v->c_str(), &end);
        if (end != v->c_str() + v->size()) return std::nullopt;
        return d;
    }

    // While a fetch is in flight only the status is replaced; the reason and times still describe
    // the last recorded result.
    FetchInfo lastFetch() const override {
        std::lock_guard lock(mutex);
        FetchInfo out = info;
        if (inFlight > 0) out.status = FetchStatus::Pending;
        return out;
    }

private:
    // Gates fetch and activate on the analytics dependency status. The getters do not ask, so
    // stored values and defaults stay readable.
    bool available() const { return ctx.config.analytics.dependencyStatus == "available"; }

    // An active value hides the default even when it is empty. Returns a copy, so nothing refers
    // into the maps once the lock is released.
    std::optional<std::string> lookup(const std::string& key) const {
        std::lock_guard lock(mutex);
        if (auto it = active.find(key); it != active.end()) return it->second;
        if (auto it = defaults.find(key); it != defaults.end()) return it->second;
        return std::nullopt;
    }

    // Runs on the SDK thread: the moment the simulated server answers.
    void serverFetch(PlatformTaskSource<std::monostate>& source) {
        // Read once, so that pruning, the new log entry and the throttle end all use the same
        // time.
        const std::int64_t now = ctx.wallClock();
        const auto window = static_cast<std::int64_t>(ctx.config.remoteConfig.windowSeconds);
        std::string outcome = "ok";
        std::optional<Values> values;
        bool throttledByUs = false;
        {
            // Times are appended as fetches happen, so pruning stops at the first one still inside
            // the window. With a window of 3600, an entry at 1000 leaves at 4600.
            std::lock_guard lock(mutex);
            while (!throttleLog.empty() && throttleLog.front() + window <= now) throttleLog.pop_front();
            if (static_cast<int>(throttleLog.size()) >= ctx.config.remoteConfig.maxFetches) {
                throttledByUs = true;
                // The oldest entry is the next to leave the window, which is when a fetch becomes
                // possible again.
                info.throttleEnd = throttleLog.front() + window;
            } else if (ctx.online()) {
                // Only online fetches use up the allowance. The limit is tested first, so a full
                // log reports "throttled" even when offline.
                throttleLog.push_back(now);
            }
        }
        // Handled after the block because finish takes the same mutex, which is not recursive.
        if (throttledByUs) {
            finish(source, "throttled", FetchStatus::Failure, FetchFailureReason::Throttled, {});
            return;
        }
        if (!ctx.online()) {
            finish(source, "offline", FetchStatus::Failure, FetchFailureReason::Error, {});
            return;
        }
        std::string serverPath;
        std::optional<StoredDocument> server = readServer(serverPath);
        if (server) {
            const StoredValue root = server->root();
            values = readValues(root.member("values"));
            // An absent "values" member counts as an empty set and can succeed; one that is
            // present but wrong leaves no values and fails the fetch.
            if (!values && !root.member("values").present()) values = Values{};
            const StoredValue respond = root.member("respond");
            if (respond.present()) {
                std::vector<std::string> answers;
                if (respond.expectArray())
                    for (std::size_t i = 0; i < respond.size(); ++i)
                        if (auto a = respond.element(i).asText()) answers.push_back(std::move(*a));
                // The sizes differ when some element was not a text, so a partly valid list is
                // refused as a whole.
                if (!answers.empty() && answers.size() == respond.size()) {
                    // Answers are used in turn and the last one repeats: with ["error", "ok"] the
                    // first fetch fails and the later ones succeed.
                    outcome = answers[std::min(serverFetches, answers.size() - 1)];
                } else {
                    values.reset();
                }
            }
            if (server->findings().bad()) {
                // Read, but with a member of the wrong kind: as bad an answer as unreadable text.
                if (!server->findings().refused())
                    ctx.log(PlatformLogLevel::Error, "remote config: " + serverPath + ": " +
                                                         server->findings().problem() + "; the fetch fails");
                values.reset();
            }
        }
        // Counts failed reads too, so a missing server file still moves the position in the answer
        // list. Throttled and offline fetches return earlier and do not.
        ++serverFetches;
        if (!values) {
            finish(source, "server file missing or malformed", FetchStatus::Failure, FetchFailureReason::Error, {});
            return;
        }
        // Only this outcome hands values to finish; the others leave the previously fetched set
        // and its time as they were.
        if (outcome == "ok") finish(source, "", FetchStatus::Success, FetchFailureReason::None, values);
        else if (outcome == "throttled") {
            {
                std::lock_guard lock(mutex);
                // This time is only reported through lastFetch; the limit on later fetches is
                // counted from throttleLog.
                info.throttleEnd = now + window;
            }
            finish(source, "throttled", FetchStatus::Failure, FetchFailureReason::Throttled, {});
        } else if (outcome == "error") finish(source, "fetch failed", FetchStatus::Failure, FetchFailureReason::Error, {});
        else if (outcome == "no_reason") finish(source, "fetch failed", FetchStatus::Failure, FetchFailureReason::None, {});
        else if (outcome == "cancelled") finish(source, "cancelled", FetchStatus::Failure, FetchFailureReason::None, {});
        else if (outcome == "pending") finish(source, "", FetchStatus::Pending, FetchFailureReason::None, {});
        else {
            // An outcome name outside the list above fails the fetch, so a misspelt answer shows
            // up in the log instead of passing as "ok".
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
                // One above both counters, so a new set can always be activated: with active 4 and
                // fetched 2 it becomes 5.
                fetchedVersion = std::max(fetchedVersion, activeVersion) + 1;
                info.fetchTime = ctx.wallClock();
            }
            // Comes before the task ends, so whoever waits for the task continues after the state
            // has been handed to the file.
            saveLocked();
        }
        ctx.note("remote_config", "fetch done",
                 std::string(statusName(status)) + " " + reasonName(reason) + (error.empty() ? "" : " " + error));
        // Cancellation is recognised by the error text, which must match the one passed by
        // serverFetch. A Pending status falls through to the last branch and completes the task
        // normally.
        if (status == FetchStatus::Failure && error == "cancelled") source.cancel();
        else if (status == FetchStatus::Failure) source.fault(error);
        else source.complete({});
    }

    // The server stand-in: the data folder's copy, else the shipped one. None when neither is
    // there or the one found cannot be read (then the fetch fails as a bad answer would).
    std::optional<StoredDocument> readServer(std::string& path) const {
        // The order matters: a copy in the data folder overrides the shipped one.
        std::vector<fs::path> places;
        if (!ctx.host.dataFolder.empty()) places.push_back(fs::path(ctx.host.dataFolder) / "remote_config_server.json");
        if (!ctx.host.contentFolder.empty())
            places.push_back(fs::path(ctx.host.contentFolder) / "platform" / "remote_config_server.json");
        for (const fs::path& p : places) {
            StoredFileText server = readStoredFile(p.string(), StoredJsonLimits{}.maxBytes);
            // Only an absent file leads on to the next place. A copy that exists but cannot be
            // read ends the search, so it is never silently replaced by the shipped one.
            if (server.status == StoredFileText::Status::Absent) continue;
            path = p.string();
            StoredDocument doc = server.status == StoredFileText::Status::Ok ? StoredDocument::parse(server.text)
                                                                            : StoredDocument::refusedWith(server.why);
            if (doc.findings().refused()) {
                ctx.log(PlatformLogLevel::Error,
                        "remote config: " + p.string() + ": " + doc.findings().problem() + "; the fetch fails");
                return std::nullopt;
            }
            return doc;
        }
        return std::nullopt;
    }

    // The caller must hold the mutex, except in the constructor. Defaults, inFlight and
    // serverFetches are left out and start afresh in each run.
    void saveLocked() {
        JsonValue log = JsonValue::array();
        for (auto t : throttleLog) log.push(t);
        JsonValue root = JsonValue::object();
        root.set("active", toJson(active));
        root.set("fetched", toJson(fetched));
        root.set("active_version", activeVersion);
        root.set("fetched_version", fetchedVersion);
        root.set("fetch_time", info.fetchTime);
        root.set("last_status", statusName(info.status));
        root.set("last_reason", reasonName(info.reason));
        root.set("throttle_end", info.throttleEnd);
        root.set("throttle_log", std::move(log));
        file.save(root.dump());
    }

    PlatformContext& ctx;
    StateFile file;
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex;
    Values active, fetched, defaults;
    long long activeVersion = 0, fetchedVersion = 0;
    FetchInfo info;
    // Wall-clock times of the fetches that count against the limit, oldest first. Saved, so a
    // restart does not reset the limit.
    std::deque<std::int64_t> throttleLog;
    // Used only by serverFetch on the SDK thread, which is why it is touched outside the mutex.
    std::size_t serverFetches = 0;
    int inFlight = 0;
};

}  // namespace

// The service keeps a reference to ctx, so ctx must outlive it.
std::unique_ptr<RemoteConfigService> makeSimulatedRemoteConfig(PlatformContext& ctx) {
    return std::make_unique<SimulatedRemoteConfig>(ctx);
}

}  // namespace engine
