#pragma once
#include <functional>
#include <string>

namespace engine {

enum class PlatformLogLevel { Info, Warning, Error };

// Where the services write their log lines. The frame loop's system points it at the engine
// log; tests capture it. Safe to call from any thread as long as the sink is.
using PlatformLogSink = std::function<void(PlatformLogLevel, const std::string&)>;

// The last four characters of an identifier, so ad unit and app ids never reach a log whole.
std::string maskIdentifier(const std::string& id);

}  // namespace engine
