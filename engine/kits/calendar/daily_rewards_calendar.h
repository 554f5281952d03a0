#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/kits/calendar/daily_calendar.h"

namespace engine {

// The daily-rewards calendar screen's state: one claim list per day (bound to the game's reward),
// tile states and the time left, on the engine's wall clock.
class DailyRewardsCalendar : public Component {
    ENGINE_COMPONENT(DailyRewardsCalendar, Component)

public:
    std::string calendarId = "daily";
    std::vector<EventList<>> dayClaimed;  // one list per day; their count is the number of days
    bool restartAfterLast = true;

    // Claims a day (reached by the tile's button); nothing when it is not claimable.
    void Claim(int day);
    bool claimable(int day) const;
    DailyCalendar::TileState tileState(int day) const;
    double remainingSeconds() const;
    int nextDay() const;

protected:
    void onWake() override;

private:
    std::unique_ptr<DailyCalendar> calendar;
};

}  // namespace engine
