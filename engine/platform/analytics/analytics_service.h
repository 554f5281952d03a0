#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// The analytics SDK: events by name, written one JSON line each to analytics_events.jsonl in the
// data folder. Names and parameters are data, never formats; no device or user id is added.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    // Reports the dependency status ("available" or another name) on the SDK thread.
    virtual void checkDependencies(std::function<void(const std::string& status)> done) = 0;
    virtual void setCollection(bool on) = 0;
    virtual bool collection() const = 0;
    // Throw std::runtime_error("analytics not available") while the SDK is not available.
    virtual void log(const std::string& name) = 0;
    virtual void log(const std::string& name, const std::string& parameter, long long value) = 0;
    // Events that could not be written.
    virtual std::size_t droppedEvents() const = 0;
};

}  // namespace engine
