#pragma once
#include <string>

#include "engine/data/stored_file.h"
#include "engine/platform/sdk/platform_log.h"

namespace engine {

// One service's persisted state: a JSON object in a file of the user data folder, read and
// written as every stored file of the engine is (see engine/data/stored_file.h), with the lines
// going to the platform's log sink.
class StateFile : public StoredJsonFile {
public:
    StateFile(std::string folder, std::string fileName, PlatformLogSink log);
};

// The platform's log sink as the stored-file code's sink.
StoredLogSink storedLogSink(PlatformLogSink log);

}  // namespace engine
