/*
 * Puts a DailyCalendar behind a scene component and turns each claimed day into a raise of that
 * day's event list. Before waking there is no calendar, and the methods fall back to closed
 * answers.
 */
#include "engine/kits/calendar/daily_rewards_calendar.h"

#include "engine/core/methods.h"
#include "engine/platform/platform_runtime.h"

ENGINE_METHODS(engine::DailyRewardsCalendar, Claim)
ENGINE_FIELDS(engine::DailyRewardsCalendar, calendarId, restartAfterLast)

namespace engine {

void DailyRewardsCalendar::onWake() {
    calendar = std::make_unique<DailyCalendar>(calendarId, static_cast<int>(dayClaimed.size()), engineWallClockSeconds);
    calendar->restartAfterLast = restartAfterLast;
    // The lists are looked up at claim time, so listeners added later still run, but the vector
    // must not shrink after waking.
    for (int d = 0; d < static_cast<int>(dayClaimed.size()); ++d)
        calendar->setHandler(d, [this, d] { dayClaimed[static_cast<std::size_t>(d)].raise(); });
    calendar->load();
}

void DailyRewardsCalendar::Claim(int day) {
    if (calendar) calendar->claim(day);
}

bool DailyRewardsCalendar::claimable(int day) const { return calendar && calendar->claimable(day); }

DailyCalendar::TileState DailyRewardsCalendar::tileState(int day) const {
    return calendar ? calendar->tileState(day) : DailyCalendar::TileState::Locked;
}

// Zero before waking does not mean a day is open; claimable() is false then.
double DailyRewardsCalendar::remainingSeconds() const { return calendar ? calendar->remainingSeconds() : 0.0; }

int DailyRewardsCalendar::nextDay() const { return calendar ? calendar->nextDay() : 0; }

}  // namespace engine
