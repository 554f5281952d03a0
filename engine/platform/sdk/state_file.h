#pragma once
#include <string>

#include "engine/platform/sdk/platform_log.h"

namespace engine {

// One service's persisted state: a JSON object in a file of the user data folder. Writes go to a
// temporary file that is then renamed over the old one, so a crash never leaves half a file. A
// damaged file is logged, moved aside and read as empty; an unwritable folder leaves the state
// in memory with one error line. Nothing here throws.
class StateFile {
public:
    StateFile(std::string folder, std::string fileName, PlatformLogSink log);

    // The stored object as JSON text, or "{}" when there is none or it was damaged.
    std::string load();
    // Writes the JSON text; false (after one error line per file) when the folder is unwritable.
    bool save(const std::string& jsonText);
    const std::string& path() const { return fullPath; }

private:
    std::string folder;
    std::string fullPath;
    PlatformLogSink log;
    bool reportedWriteFailure = false;
};

// Appends one line to a text file and flushes it; false on failure.
bool appendLine(const std::string& path, const std::string& line);

}  // namespace engine
