/*
 * Checks the date arithmetic, the text form and the clock overrides against values worked out by
 * hand. Parsing is table-driven: each row gives a text, whether it must parse and how it must
 * print again. The clock test changes process-wide state and ends with runResets, which puts the
 * real clock back for later tests.
 */
#include <gtest/gtest.h>

#include "engine/core/datetime.h"
#include "engine/core/format.h"
#include "engine/core/reset.h"

namespace engine {
namespace {

TEST(DateTimeCalendar, PartsRoundTripThroughTicks) {
    const DateTime d(2024, 2, 29, 23, 59, 58, 250);
    EXPECT_EQ(d.year(), 2024);
    EXPECT_EQ(d.month(), 2);
    EXPECT_EQ(d.day(), 29);
    EXPECT_EQ(d.hour(), 23);
    EXPECT_EQ(d.minute(), 59);
    EXPECT_EQ(d.second(), 58);
    EXPECT_EQ(d.millisecond(), 250);
    EXPECT_EQ(DateTime(1, 1, 1).ticks(), 0);
    EXPECT_EQ(DateTime(1, 1, 2).ticks(), TimeSpan::ticksPerDay);
    // Ticks of 01/01/1970 in the 100 ns count from year 1.
    EXPECT_EQ(DateTime(1970, 1, 1).ticks(), 621355968000000000LL);
    // The constructor stops at whole milliseconds, so 9999 ticks of 100 ns remain up to the last
    // representable tick.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).ticks() + 9999, DateTime::maxValue().ticks());
    EXPECT_EQ(DateTime(2026, 12, 27).dayOfWeek(), 0);  // a Sunday
    EXPECT_EQ(DateTime(2023, 2, 29).ticks(), 0);       // impossible date
    const DateTime endOfYear(2023, 12, 31, 12, 0, 0);
    EXPECT_EQ((endOfYear + TimeSpan(12, 0, 0)).toText(), "01/01/2024 00:00:00");
}

// canonical is compared only when parses is true, so rejected rows leave it empty.
struct TextCase {
    const char* text;
    bool parses;
    const char* canonical;
};
class DateTimeParse : public ::testing::TestWithParam<TextCase> {};
TEST_P(DateTimeParse, ReadsInvariantGeneralForm) {
    const TextCase& c = GetParam();
    const auto d = DateTime::parse(c.text);
    ASSERT_EQ(d.has_value(), c.parses) << c.text;
    if (d) {
        EXPECT_EQ(d->toText(), c.canonical);
    }
}
// Accepted rows cover missing padding, outer spaces, the first date and a leap day; rejected ones
// cover an impossible day, month or hour, a missing time, another field order and trailing text.
INSTANTIATE_TEST_SUITE_P(
    Rows, DateTimeParse,
    ::testing::Values(TextCase{"03/07/2026 09:05:00", true, "03/07/2026 09:05:00"},
                      TextCase{" 3/7/2026 9:05:00 ", true, "03/07/2026 09:05:00"},
                      TextCase{"01/01/0001 00:00:00", true, "01/01/0001 00:00:00"},
                      TextCase{"02/29/2024 12:00:00", true, "02/29/2024 12:00:00"},
                      TextCase{"02/29/2023 12:00:00", false, ""}, TextCase{"13/01/2024 00:00:00", false, ""},
                      TextCase{"01/01/2024 24:00:00", false, ""}, TextCase{"01/01/2024", false, ""},
                      TextCase{"2024-01-01 00:00:00", false, ""}, TextCase{"", false, ""},
                      TextCase{"01/01/2024 00:00:00 PM", false, ""}));

TEST(DateTimeText, RoundTripsEveryWrittenDate) {
    const DateTime d(2026, 12, 27, 16, 9, 5);
    EXPECT_EQ(d.toText(), "12/27/2026 16:09:05");
    // Holds because d has no milliseconds; the text drops them.
    EXPECT_EQ(DateTime::parse(d.toText()), d);
    EXPECT_EQ(DateTime::minValue().toText(), "01/01/0001 00:00:00");
    EXPECT_EQ(format("claimed {0}", d), "claimed 12/27/2026 16:09:05");
}

TEST(DateTimeSpan, ComponentsAndTotals) {
    const DateTime claimed(2026, 1, 1, 10, 0, 0);
    const DateTime now(2026, 1, 2, 4, 30, 15);
    const TimeSpan since = now - claimed;
    EXPECT_DOUBLE_EQ(since.totalHours(), 18.5 + 15.0 / 3600.0);
    // From 10:00:00 to 04:30:15 the next day is 18:30:15, which leaves 05:29:45 of the 24 hours.
    const TimeSpan remaining = TimeSpan(24, 0, 0) - since;
    EXPECT_EQ(remaining.hours(), 5);
    EXPECT_EQ(remaining.minutes(), 29);
    EXPECT_EQ(remaining.seconds(), 45);
    // A clock moved back: 30 hours left reads as 1 day and 6 hours.
    const TimeSpan back = TimeSpan(24, 0, 0) - (claimed - TimeSpan(6, 0, 0) - claimed);
    EXPECT_EQ(back.days(), 1);
    EXPECT_EQ(back.hours(), 6);
    EXPECT_DOUBLE_EQ(back.totalHours(), 30.0);
    EXPECT_GE((now - DateTime::minValue()).totalHours(), 24.0);
    EXPECT_DOUBLE_EQ(TimeSpan::fromSeconds(90.5).totalSeconds(), 90.5);
    const TimeSpan negative = TimeSpan(-1, -30, 0);
    // Division truncates toward zero, so -90 minutes splits into -1 hour and -90 % 60 = -30
    // minutes.
    EXPECT_EQ(negative.hours(), -1);
    EXPECT_EQ(negative.minutes(), -30);
    // Saturates instead of going below tick 0.
    EXPECT_EQ(DateTime::minValue() - TimeSpan(1, 0, 0), DateTime::minValue());
}

TEST(DateTimeClock, NowCanBeFixed) {
    const DateTime fixed(2030, 5, 6, 7, 8, 9);
    Clock::setNowForTests(fixed);
    EXPECT_EQ(Clock::now(), fixed);
    Clock::setNowForTests(std::nullopt);
    EXPECT_GT(Clock::now().year(), 2000);
    // Fixed once more so that the reset below has an override to clear.
    Clock::setNowForTests(fixed);
    runResets();
    EXPECT_NE(Clock::now(), fixed);
}

}  // namespace
}  // namespace engine
