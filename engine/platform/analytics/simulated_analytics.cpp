/*
 * Writes analytics events as JSON lines to a file in the data folder, under a size cap with one
 * older file kept. Construction reads and raises a stored launch count, and both log overloads go
 * through one private write that checks availability, then collection, then rotates and appends.
 * One mutex guards the collection switch, the sequence and the drop count, so logging may come
 * from several threads.
 */
#include "engine/platform/analytics/simulated_analytics.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "engine/platform/sdk/state_file.h"
#include "engine/platform/sdk/utc_time.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SimulatedAnalytics final : public AnalyticsService {
public:
    explicit SimulatedAnalytics(PlatformContext& c)
        : ctx(c), state(c.host.dataFolder, "analytics.json", c.host.log), collecting(c.config.analytics.collection),
          eventsPath(c.dataPath("analytics_events.jsonl")), rotatedPath(c.dataPath("analytics_events.1.jsonl")) {
        long long previous = 0;
        // A missing or out-of-range count becomes 0, giving launch 1; a stored 4 gives launch 5.
        // The upper limit keeps the addition far from overflow.
        if (!state.load([&](const StoredValue& root) {
                previous = root.integer("launches", 0, std::numeric_limits<std::int32_t>::max()).value_or(0);
            }))
            previous = 0;
        launch = previous + 1;
        // Saved at construction, so a launch counts even if it logs no event.
        state.save("{\"launches\":" + std::to_string(launch) + "}");
    }

    void checkDependencies(std::function<void(const std::string&)> done) override {
        ctx.note("analytics", "check dependencies");
        ctx.scheduler.schedule(ctx.config.analytics.latency, [this, done = std::move(done)] {
            ctx.note("analytics", "dependency status", ctx.config.analytics.dependencyStatus);
            if (done) done(ctx.config.analytics.dependencyStatus);
        });
    }

    void setCollection(bool on) override {
        std::lock_guard lock(mutex);
        collecting = on;
    }

    bool collection() const override {
        std::lock_guard lock(mutex);
        return collecting;
    }

    void log(const std::string& name) override { write(name, std::nullopt); }

    void log(const std::string& name, const std::string& parameter, long long value) override {
        write(name, std::make_pair(parameter, value));
    }

    std::size_t droppedEvents() const override {
        std::lock_guard lock(mutex);
        return dropped;
    }

private:
    void write(const std::string& name, const std::optional<std::pair<std::string, long long>>& parameter) {
        // Tested before the collection switch, so an unavailable SDK throws even while collection
        // is off.
        if (ctx.config.analytics.logThrows || ctx.config.analytics.dependencyStatus != "available")
            throw std::runtime_error("analytics not available");
        // Held until the append is done, so lines land in sequence order and the size measured for
        // rotation still holds when the line is written.
        std::lock_guard lock(mutex);
        // Returning before the sequence is raised means skipped events leave no gap in the
        // numbers, whereas a failed write does use one up.
        if (!collecting) return;
        nlohmann::json line{{"sequence", ++sequence},
                            {"launch", launch},
                            {"time", formatUtc(ctx.wallClock())},
                            {"real_time", ctx.now()},
                            {"name", name},
                            {"parameters", nlohmann::json::object()}};
        if (parameter) line["parameters"][parameter->first] = parameter->second;
        // Invalid UTF-8 in a name is replaced rather than thrown out of a log call.
        const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // The extra byte is the newline. Rotating before the append keeps a line from being split
        // across two files.
        rotateIfFull(text.size() + 1);
        if (!appendJsonLine(eventsPath, text)) {
            ++dropped;
            // The flag is not cleared again, so a service logs one error however many events it
            // drops.
            if (!reportedFailure) {
                reportedFailure = true;
                ctx.log(PlatformLogLevel::Error, "analytics: cannot write analytics_events.jsonl; events are dropped");
            }
        }
    }

    // Keeps the file under its cap: the full file becomes the one kept older file.
    void rotateIfFull(std::size_t adding) {
        // With the error_code overload a missing file, as before the first event, sets ec instead
        // of throwing, and nothing is rotated.
        std::error_code ec;
        const auto size = fs::file_size(eventsPath, ec);
        // With a cap of 400, a 324-byte file and 108 bytes to add make 432, so it rotates; at 216
        // bytes the sum is 324 and the file stays.
        if (ec || size + adding <= ctx.config.analytics.maxFileBytes) return;
        // The rename replaces an earlier rotated file, so the oldest events are discarded at this
        // point.
        fs::rename(eventsPath, rotatedPath, ec);
    }

    PlatformContext& ctx;
    StateFile state;
    mutable std::mutex mutex;
    bool collecting;
    long long launch = 1;
    long long sequence = 0;
    std::size_t dropped = 0;
    bool reportedFailure = false;
    const std::string eventsPath;
    const std::string rotatedPath;
};

}  // namespace

std::unique_ptr<AnalyticsService> makeSimulatedAnalytics(PlatformContext& ctx) {
    return std::make_unique<SimulatedAnalytics>(ctx);
}

}  // namespace engine
