#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// A daily-rewards calendar of N days claimed one after another, each at least a cooldown after
// the previous claim; after the last day it starts again at day 0. Progress lives in the
// preference store under "calendar.<id>.next_day" and "calendar.<id>.last_claim" (UTC text).
class DailyCalendar {
public:
    enum class TileState { Claimed, Claimable, Waiting, Locked };

    // `clock` is the engine's wall clock in UTC seconds (injectable in tests).
    DailyCalendar(std::string id, int days, std::function<std::int64_t()> clock);

    // Reads the stored progress; out-of-range or unreadable values start at day 0 with a warning.
    void load();

    bool claimable(int day) const;
    // Runs the day's handler once, stores the time, advances and saves the preference store.
    // False (nothing happens) when the day is not claimable.
    bool claim(int day);

    int nextDay() const { return next; }
    int days() const { return static_cast<int>(handlers.size()); }
    TileState tileState(int day) const;
    // Seconds until the next day opens: max(0, last claim + cooldown − now).
    double remainingSeconds() const;

    // What claiming a day does (bound to the game's reward).
    void setHandler(int day, std::function<void()> handler);

    double cooldownSeconds = 24.0 * 3600.0;
    bool restartAfterLast = true;

private:
    std::string key(const char* field) const;

    std::string id;
    std::function<std::int64_t()> clock;
    std::vector<std::function<void()>> handlers;
    int next = 0;
    bool hasClaim = false;
    std::int64_t lastClaim = 0;
};

}  // namespace engine
