/*
 * Converts between calendar parts, text and one count of 100 ns ticks, and supplies the current
 * local time. Parts enter through the DateTime constructor, which counts whole days and adds the
 * time of day; they come back by dividing the ticks into a day number that civilFromDays splits.
 * parse checks its numbers before using that constructor. Clock::now prefers a fixed time, then a
 * virtual start plus run time, then the system clock; the first two are shared state behind one
 * mutex.
 */
#include "engine/core/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "engine/core/reset.h"
#include "engine/core/text.h"
#include "engine/core/time.h"

namespace engine {

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days before each month, by leap flag. Entry m - 1 belongs to month m and the last entry is the
// year's length, so entry m minus entry m - 1 is the length of month m.
constexpr int kCumulative[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Year 1 gives 0. For 1970: 1969 * 365 + 492 - 19 + 4 = 719162 days.
std::int64_t daysBeforeYear(int year) {
    const std::int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

// Year, month and day of a day number (0 = 01/01/0001).
void civilFromDays(std::int64_t n, int& year, int& month, int& day) {
    const std::int64_t n400 = n / 146097;
    n %= 146097;
    // The 400th year adds a leap day, so the last day of a cycle, n = 146096, divides to 4 and
    // must be kept in the fourth century.
    std::int64_t n100 = n / 36524;
    if (n100 == 4) n100 = 3;
    n -= n100 * 36524;
    const std::int64_t n4 = n / 1461;
    n -= n4 * 1461;
    std::int64_t n1 = n / 365;
    // December 31 of a leap year is offset 1460 in its four-year group and divides to 4; held at
    // 3, it leaves n = 365, the last day of that year.
    if (n1 == 4) n1 = 3;
    n -= n1 * 365;
    year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
    const int* cum = kCumulative[isLeap(year) ? 1 : 0];
    month = 1;
    while (n >= cum[month]) ++month;
    day = static_cast<int>(n - cum[month - 1]) + 1;
}

std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}

std::optional<DateTime>& fixedNow() {
    static std::optional<DateTime> v;
    return v;
}

std::optional<DateTime>& virtualStart() {
    static std::optional<DateTime> v;
    return v;
}

// Reads 1..maxDigits digits at pos; advances pos.
bool readNumber(std::string_view s, std::size_t& pos, int minDigits, int maxDigits, int& out) {
    int n = 0;
    int count = 0;
    // Stopping at maxDigits leaves a surplus digit for the next expect to reject, as in month 123.
    while (pos < s.size() && count < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        n = n * 10 + (s[pos] - '0');
        ++pos;
        ++count;
    }
    // On failure out is untouched but pos may have moved, so the caller has to give up.
    if (count < minDigits) return false;
    out = n;
    return true;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// Takes 0..99 only; toText splits a year such as 2026 into 20 and 26.
void append2(std::string& out, int v) {
    out.push_back(static_cast<char>('0' + v / 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

TimeSpan TimeSpan::fromSeconds(double s) {
    return TimeSpan(static_cast<std::int64_t>(std::llround(s * 1000.0)) * ticksPerMillisecond);
}
TimeSpan TimeSpan::fromMinutes(double m) { return fromSeconds(m * 60.0); }
TimeSpan TimeSpan::fromHours(double h) { return fromSeconds(h * 3600.0); }
TimeSpan TimeSpan::fromDays(double d) { return fromSeconds(d * 86400.0); }

bool DateTime::isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

int DateTime::daysInMonth(int year, int month) {
    if (month < 1 || month > 12) return 0;
    const int* cum = kCumulative[isLeap(year) ? 1 : 0];
    return cum[month] - cum[month - 1];
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    if (!isValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
        ticks_ = 0;
        return;
    }
    const std::int64_t days =
        daysBeforeYear(year) + kCumulative[isLeap(year) ? 1 : 0][month - 1] + (day - 1);
    ticks_ = days * TimeSpan::ticksPerDay + hour * TimeSpan::ticksPerHour +
             minute * TimeSpan::ticksPerMinute + second * TimeSpan::ticksPerSecond +
             millisecond * TimeSpan::ticksPerMillisecond;
}

int DateTime::year() const {
    int y, m, d;
    civilFromDays(ticks_ / TimeSpan::ticksPerDay, y, m, d);
    return y;
}

int DateTime::month() const {
    int y, m, d;
    civilFromDays(ticks_ / TimeSpan::ticksPerDay, y, m, d);
    return m;
}

int DateTime::day() const {
    int y, m, d;
    civilFromDays(ticks_ / TimeSpan::ticksPerDay, y, m, d);
    return d;
}

DateTime DateTime::operator+(TimeSpan t) const {
    const std::int64_t maxTicks = maxValue().ticks();
    // Compares with the room left before adding, so a sum past the end is never formed.
    if (t.ticks() > 0 && ticks_ > maxTicks - t.ticks()) return maxValue();
    if (t.ticks() < 0 && ticks_ < -t.ticks()) return minValue();
    return DateTime(ticks_ + t.ticks());
}

std::string DateTime::toText() const {
    int y, m, d;
    civilFromDays(ticks_ / TimeSpan::ticksPerDay, y, m, d);
    std::string out;
    out.reserve(19);
    append2(out, m);
    out.push_back('/');
    append2(out, d);
    out.push_back('/');
    append2(out, y / 100);
    append2(out, y % 100);
    out.push_back(' ');
    append2(out, hour());
    out.push_back(':');
    append2(out, minute());
    out.push_back(':');
    append2(out, second());
    return out;
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    const std::string_view s = trim(text);
    std::size_t pos = 0;
    int mo, d, y, h, mi, se;
    // Short-circuiting means no part is used before readNumber has set it, and the final pos check
    // refuses trailing text.
    if (!readNumber(s, pos, 1, 2, mo) || !expect(s, pos, '/') || !readNumber(s, pos, 1, 2, d) ||
        !expect(s, pos, '/') || !readNumber(s, pos, 4, 4, y) || !expect(s, pos, ' ') ||
        !readNumber(s, pos, 1, 2, h) || !expect(s, pos, ':') || !readNumber(s, pos, 1, 2, mi) ||
        !expect(s, pos, ':') || !readNumber(s, pos, 1, 2, se) || pos != s.size()) {
        return std::nullopt;
    }
    // Checked here because the constructor turns bad parts into minValue, which would look like a
    // real date. Negatives can't occur, as readNumber takes no sign.
    if (!isValidDate(y, mo, d) || h > 23 || mi > 59 || se > 59) return std::nullopt;
    return DateTime(y, mo, d, h, mi, se);
}

DateTime Clock::now() {
    {
        std::lock_guard lock(clockMutex());
        if (fixedNow()) return *fixedNow();
        // realTime runs with the lock held, so it must not call back into Clock: the mutex is not
        // recursive.
        if (virtualStart()) return *virtualStart() + TimeSpan::fromSeconds(realTime());
    }
    const auto wall = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&t, &local);
    const auto sinceSecond = wall - std::chrono::system_clock::from_time_t(t);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count();
    // tm_sec may be 60 on a leap second, which the constructor would turn into minValue, so it is
    // held at 59. The clamp on ms keeps that part in range too, since to_time_t may round up.
    return DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59,
                    static_cast<int>(ms < 0 ? 0 : (ms > 999 ? 999 : ms)));
}

void Clock::setNowForTests(std::optional<DateTime> fixed) {
    std::lock_guard lock(clockMutex());
    fixedNow() = fixed;
}

void Clock::setVirtualStart(std::optional<DateTime> start) {
    std::lock_guard lock(clockMutex());
    virtualStart() = start;
}

void Clock::resetForTests() {
    setNowForTests(std::nullopt);
    setVirtualStart(std::nullopt);
}

ON_ENGINE_RESET(Clock::resetForTests)

}  // namespace engine
