#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A length of time in 100 ns ticks. Components (days, hours, ...) carry the sign of the whole.
class TimeSpan {
public:
    static constexpr std::int64_t ticksPerMillisecond = 10'000;
    static constexpr std::int64_t ticksPerSecond = 10'000'000;
    static constexpr std::int64_t ticksPerMinute = 60 * ticksPerSecond;
    static constexpr std::int64_t ticksPerHour = 60 * ticksPerMinute;
    static constexpr std::int64_t ticksPerDay = 24 * ticksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : ticks_(hours * ticksPerHour + minutes * ticksPerMinute + seconds * ticksPerSecond) {}

    // Rounded to the nearest millisecond.
    static TimeSpan fromSeconds(double s);
    static TimeSpan fromMinutes(double m);
    static TimeSpan fromHours(double h);
    static TimeSpan fromDays(double d);

    constexpr std::int64_t ticks() const { return ticks_; }
    constexpr int days() const { return static_cast<int>(ticks_ / ticksPerDay); }
    // 0..23 (or 0..-23 for a negative span).
    constexpr int hours() const { return static_cast<int>((ticks_ / ticksPerHour) % 24); }
    constexpr int minutes() const { return static_cast<int>((ticks_ / ticksPerMinute) % 60); }
    constexpr int seconds() const { return static_cast<int>((ticks_ / ticksPerSecond) % 60); }
    constexpr int milliseconds() const { return static_cast<int>((ticks_ / ticksPerMillisecond) % 1000); }
    constexpr double totalDays() const { return static_cast<double>(ticks_) / ticksPerDay; }
    constexpr double totalHours() const { return static_cast<double>(ticks_) / ticksPerHour; }
    constexpr double totalMinutes() const { return static_cast<double>(ticks_) / ticksPerMinute; }
    constexpr double totalSeconds() const { return static_cast<double>(ticks_) / ticksPerSecond; }

    constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    std::int64_t ticks_ = 0;
};

constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks() + b.ticks()); }
constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks() - b.ticks()); }

// A local calendar date and time of day, in 100 ns ticks since 01/01/0001 00:00:00
// (proleptic Gregorian calendar), from 01/01/0001 to 12/31/9999.
class DateTime {
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(std::int64_t ticks) : ticks_(ticks) {}
    // Out-of-range parts give minValue(); use isValidDate first when the parts come from outside.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0);

    static constexpr DateTime minValue() { return DateTime(0); }
    static constexpr DateTime maxValue() { return DateTime(3'155'378'975'999'999'999LL); }
    static bool isValidDate(int year, int month, int day);
    static int daysInMonth(int year, int month);

    constexpr std::int64_t ticks() const { return ticks_; }
    int year() const;
    int month() const;
    int day() const;
    int hour() const { return static_cast<int>((ticks_ / TimeSpan::ticksPerHour) % 24); }
    int minute() const { return static_cast<int>((ticks_ / TimeSpan::ticksPerMinute) % 60); }
    int second() const { return static_cast<int>((ticks_ / TimeSpan::ticksPerSecond) % 60); }
    int millisecond() const { return static_cast<int>((ticks_ / TimeSpan::ticksPerMillisecond) % 1000); }
    // 0 = Sunday .. 6 = Saturday.
    int dayOfWeek() const { return static_cast<int>((ticks_ / TimeSpan::ticksPerDay + 1) % 7); }
    // Midnight of the same day.
    DateTime date() const { return DateTime(ticks_ - ticks_ % TimeSpan::ticksPerDay); }

    // Saturates at minValue/maxValue.
    DateTime operator+(TimeSpan t) const;
    DateTime operator-(TimeSpan t) const { return *this + (-t); }
    TimeSpan operator-(DateTime o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr auto operator<=>(const DateTime&) const = default;

    // "MM/dd/yyyy HH:mm:ss", e.g. "03/07/2026 09:05:00".
    std::string toText() const;
    // Reads toText's form back (one- or two-digit month, day, hour, minute and second are
    // accepted; white space around is ignored). None for anything else or an impossible date.
    static std::optional<DateTime> parse(std::string_view text);

private:
    std::int64_t ticks_ = 0;
};

// So format("{0}", date) writes the same text.
inline std::string toText(const DateTime& d) { return d.toText(); }

// The device's local wall clock. Tests and scripted runs fix it.
class Clock {
public:
    static DateTime now();
    // While set, now() returns this value; none restores the real clock.
    static void setNowForTests(std::optional<DateTime> fixed);
    // Headless runs: while set, now() is `start` plus the run's unscaled time, so the dates a run
    // sees replay like the rest of it; none restores the real clock.
    static void setVirtualStart(std::optional<DateTime> start);
    // Back to the real clock (runs with every engine reset).
    static void resetForTests();
};

}  // namespace engine
