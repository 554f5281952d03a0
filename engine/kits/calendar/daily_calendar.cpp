/*
 * Tracks which day of a reward calendar comes next and when it opens. The state is the next day's
 * index plus the time of the last claim; load() restores both from the preference store and
 * claim() writes both back. Tile states and the time left are worked out from these on each call,
 * so nothing has to tick.
 */
#include "engine/kits/calendar/daily_calendar.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "engine/platform/sdk/utc_time.h"

namespace engine {

// The handler list's size is the day count, so at least one slot is kept and index 0 always
// exists.
DailyCalendar::DailyCalendar(std::string calendarId, int dayCount, std::function<std::int64_t()> wallClock)
    : id(std::move(calendarId)), clock(std::move(wallClock)), handlers(static_cast<std::size_t>(std::max(dayCount, 1))) {}

std::string DailyCalendar::key(const char* field) const { return "calendar." + id + "." + field; }

void DailyCalendar::load() {
    next = 0;
    hasClaim = false;
    lastClaim = 0;
    const int storedDay = Prefs::getInt(key("next_day"), 0);
    const std::string storedTime = Prefs::getString(key("last_claim"), "");
    if (storedDay < 0 || storedDay >= days()) {
        logWarning("calendar " + id + ": stored day " + std::to_string(storedDay) + " is out of range; starting at day 0");
        return;
    }
    // A day without a claim time means no cooldown is running, so that day is open at once.
    if (storedTime.empty()) {
        next = storedDay;
        return;
    }
    // Parsed before anything is assigned, so an unreadable time also discards the stored day.
    auto parsed = parseUtc(storedTime);
    if (!parsed) {
        logWarning("calendar " + id + ": stored claim time \"" + storedTime + "\" is unreadable; starting at day 0");
        return;
    }
    next = storedDay;
    hasClaim = true;
    lastClaim = *parsed;
}

bool DailyCalendar::claimable(int day) const {
    if (day != next || day < 0 || day >= days()) return false;
    return !hasClaim || remainingSeconds() <= 0.0;
}

bool DailyCalendar::claim(int day) {
    if (!claimable(day)) return false;
    hasClaim = true;
    lastClaim = clock ? clock() : 0;
    next = day + 1;
    // Without a restart the index stays on the last day, which keeps the stored value inside the
    // range load() accepts.
    if (next >= days()) next = restartAfterLast ? 0 : days() - 1;
    Prefs::setInt(key("next_day"), next);
    Prefs::setString(key("last_claim"), formatUtc(lastClaim));
    Prefs::save();
    // Runs after the save, so the handler already sees the advanced state. claimable() has checked
    // the index.
    if (handlers[static_cast<std::size_t>(day)]) handlers[static_cast<std::size_t>(day)]();
    return true;
}

DailyCalendar::TileState DailyCalendar::tileState(int day) const {
    if (day < next) return TileState::Claimed;
    if (day > next) return TileState::Locked;
    return claimable(day) ? TileState::Claimable : TileState::Waiting;
}

double DailyCalendar::remainingSeconds() const {
    if (!hasClaim) return 0.0;
    // With a day's cooldown, 86399 seconds after the claim leaves 1. A clock set back makes the
    // wait longer.
    const double left = static_cast<double>(lastClaim) + cooldownSeconds - static_cast<double>(clock ? clock() : 0);
    return std::max(0.0, left);
}

void DailyCalendar::setHandler(int day, std::function<void()> handler) {
    if (day >= 0 && day < days()) handlers[static_cast<std::size_t>(day)] = std::move(handler);
}

}  // namespace engine
