#pragma once
// Puts the game log switch back as it was: the start-up code switches it for the whole process,
// and the next test of the binary must not inherit that.
#include "engine/core/log.h"

namespace test_startup {

class LogSwitchGuard {
public:
    LogSwitchGuard() : was(engine::Log::enabled()) {}
    ~LogSwitchGuard() { engine::Log::setEnabled(was); }
    LogSwitchGuard(const LogSwitchGuard&) = delete;
    LogSwitchGuard& operator=(const LogSwitchGuard&) = delete;

private:
    bool was;
};

}  // namespace test_startup
