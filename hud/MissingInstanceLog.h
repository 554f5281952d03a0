#pragma once
// Remembers whether a missing scene singleton was already reported in the running scene, so a
// caller that reaches for it every kill or pick-up writes one error line per scene, not a flood.
#include <cstdint>

class MissingInstanceLog {
public:
    explicit MissingInstanceLog(const char* line) : line_(line) {}

    // Writes the line unless it was written since the active scene was loaded.
    void Report();
    // Forgets what was reported (engine reset).
    void Clear() { reported_ = false; }

private:
    const char* line_;
    bool reported_ = false;
    std::uint32_t scene_ = 0;
};
