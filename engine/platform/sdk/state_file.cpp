/*
 * Connects the engine's stored-file reader to the platform log, keeping each line's level and
 * prefixing it with "platform: ".
 */
#include "engine/platform/sdk/state_file.h"

#include "engine/core/log.h"

namespace engine {

StoredLogSink storedLogSink(PlatformLogSink log) {
    // An empty sink must stay empty: a wrapper would look callable and throw
    // std::bad_function_call on the first line.
    if (!log) return {};
    return [log = std::move(log)](LogLevel level, const std::string& line) {
        switch (level) {
            case LogLevel::Info: log(PlatformLogLevel::Info, "platform: " + line); break;
            case LogLevel::Warning: log(PlatformLogLevel::Warning, "platform: " + line); break;
            case LogLevel::Error: log(PlatformLogLevel::Error, "platform: " + line); break;
        }
    };
}

StateFile::StateFile(std::string folder, std::string fileName, PlatformLogSink log)
    : StoredJsonFile(std::move(folder), std::move(fileName), storedLogSink(std::move(log))) {}

}  // namespace engine
