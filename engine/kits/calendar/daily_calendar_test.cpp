/*
 * Checks the calendar's rules against a clock the tests set by hand and an in-memory preference
 * store, then the component that wraps it. The fixture's make() stands for a launch: it builds a
 * calendar, binds handlers that record the claimed days and loads the stored progress. Calling it
 * twice in one test therefore shows what survives between launches. The last test uses the engine
 * clock instead.
 */
#include "engine/kits/calendar/daily_calendar.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/data/prefs.h"

namespace engine {
namespace {

constexpr std::int64_t kTen = 1767261600;  // 2026-01-01 10:00:00 UTC
constexpr std::int64_t kHour = 3600;

struct KitsCalendar : ::testing::Test {
    // Starts each test from an empty store; otherwise progress claimed in one test would be loaded
    // by the next.
    void SetUp() override {
        Prefs::resetForTests();
        Prefs::openInMemory();
    }
    void TearDown() override { Prefs::resetForTests(); }

    // Read through the fixture on each clock call, so changing it moves time for calendars already
    // made.
    std::int64_t now = kTen;
    std::vector<int> claimed;
    DailyCalendar make(int days = 3) {
        DailyCalendar c("daily", days, [this] { return now; });
        // The lambda captures the fixture and the day number, not the local calendar, so it stays
        // valid once the calendar is returned.
        for (int d = 0; d < days; ++d) c.setHandler(d, [this, d] { claimed.push_back(d); });
        c.load();
        return c;
    }
};

TEST_F(KitsCalendar, FirstRunOpensDayZeroOnly) {
    auto c = make();
    EXPECT_TRUE(c.claimable(0));
    EXPECT_FALSE(c.claimable(1));
    EXPECT_EQ(c.tileState(0), DailyCalendar::TileState::Claimable);
    EXPECT_EQ(c.tileState(2), DailyCalendar::TileState::Locked);
    EXPECT_DOUBLE_EQ(c.remainingSeconds(), 0.0);
}

TEST_F(KitsCalendar, ClaimWaitsAFullCooldown) {
    auto c = make();
    ASSERT_TRUE(c.claim(0));
    EXPECT_FALSE(c.claim(0)) << "a claimed day is not raised twice";
    EXPECT_EQ(claimed, std::vector<int>{0});
    // One second short of the cooldown, then exactly on it: the day opens when the time left
    // reaches 0.
    now = kTen + 24 * kHour - 1;
    EXPECT_FALSE(c.claimable(1));
    EXPECT_EQ(c.tileState(1), DailyCalendar::TileState::Waiting);
    EXPECT_DOUBLE_EQ(c.remainingSeconds(), 1.0);
    now = kTen + 24 * kHour;
    EXPECT_TRUE(c.claim(1));
    EXPECT_EQ(claimed, (std::vector<int>{0, 1}));
    EXPECT_EQ(c.tileState(0), DailyCalendar::TileState::Claimed);
}

TEST_F(KitsCalendar, ClockSetBackLengthensTheWait) {
    auto c = make();
    c.claim(0);
    now = kTen - 6 * kHour;
    // 24 hours of cooldown plus the 6 the clock went back.
    EXPECT_DOUBLE_EQ(c.remainingSeconds(), 30.0 * kHour);
}

TEST_F(KitsCalendar, ProgressSurvivesALaunchAndRestartsAfterTheLastDay) {
    {
        // The inner scope destroys this calendar, so the next one can learn of the claim only from
        // the preference store.
        auto c = make(2);
        c.claim(0);
    }
    EXPECT_EQ(Prefs::getString("calendar.daily.last_claim"), "2026-01-01T10:00:00Z");
    now += 24 * kHour;
    auto c = make(2);
    EXPECT_EQ(c.nextDay(), 1);
    ASSERT_TRUE(c.claim(1));
    EXPECT_EQ(c.nextDay(), 0);
    EXPECT_FALSE(c.claimable(0)) << "day 0 again, but a day later";
    now += 24 * kHour;
    EXPECT_TRUE(c.claim(0));
}

TEST_F(KitsCalendar, BadStoredProgressResetsWithAWarning) {
    struct Case {
        int day;
        // Valid days are 0 to 2, so -3 and 99 fail on range. In the third case day 1 is valid, but
        // its unreadable time sends the calendar back to day 0.
        const char* time;
    } cases[] = {{-3, "2026-01-01T10:00:00Z"}, {99, "2026-01-01T10:00:00Z"}, {1, "yesterday at noon"}};
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.time);
        Prefs::setInt("calendar.daily.next_day", bad.day);
        Prefs::setString("calendar.daily.last_claim", bad.time);
        // Has to exist before make(), which loads and so logs the warning.
        LogCapture log;
        auto c = make();
        EXPECT_EQ(c.nextDay(), 0);
        EXPECT_TRUE(c.claimable(0));
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
    }
}

}  // namespace
}  // namespace engine

#include "engine/core/datetime.h"
#include "engine/core/scene_object.h"
#include "engine/kits/calendar/daily_rewards_calendar.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(KitsDailyRewardsCalendar, ClaimRaisesTheDaysListOnceOnTheEngineClock) {
    test::World world;
    Clock::setNowForTests(DateTime(2026, 1, 1, 10, 0, 0));
    auto o = world.spawnObject("Calendar");
    // Kept inactive while the lists are set up, because waking fixes the number of days from the
    // size of dayClaimed.
    o->setActive(false);
    auto& c = o->add<DailyRewardsCalendar>();
    c.dayClaimed.resize(7);
    int rewards = 0;
    c.dayClaimed[0].add([&] { ++rewards; });
    o->setActive(true);
    c.Claim(0);
    c.Claim(0);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(c.tileState(1), DailyCalendar::TileState::Waiting);
    Clock::setNowForTests(DateTime(2026, 1, 2, 10, 0, 0));
    EXPECT_TRUE(c.claimable(1));
    // Gives the clock back, so later tests do not run on the fixed time.
    Clock::setNowForTests(std::nullopt);
}

}  // namespace
}  // namespace engine
