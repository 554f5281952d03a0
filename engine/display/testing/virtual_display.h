#pragma once
// Window tests run on a virtual X display: the first call starts Xvfb on a free display number
// (it picks one itself) for the rest of the test process and points DISPLAY at it.
#include <string>

namespace engine::test {

// True when a display is ready; false with `why` when Xvfb cannot start (the test then skips).
bool ensureVirtualDisplay(std::string& why);

}  // namespace engine::test

// In a window test: skips with a clear message when no virtual display can start.
#define ENGINE_REQUIRE_DISPLAY()                                                  \
    do {                                                                          \
        std::string engineDisplayWhy_;                                            \
        if (!::engine::test::ensureVirtualDisplay(engineDisplayWhy_))             \
            GTEST_SKIP() << "window test skipped: " << engineDisplayWhy_;         \
    } while (false)
