// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DateTime.h"

#include <cmath>
#include <cstdio>

namespace kostolux {

namespace {

// Days from 0001-01-01 (proleptic Gregorian) to the given date, counted as day 1.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Howard Hinnant's algorithm, relative to 1970-01-01.
    y -= m <= 2;
    // Eras are cycles of 400 years with 146097 days each. The offset of 399 makes the division
    // round down for negative years too.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Counts the day within a year that begins in March, which puts the leap day last: 1 March
    // gives 0 and 1 January 306. For months after February the -3 wraps in unsigned arithmetic,
    // and the sum still comes out right.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Makes 1970-01-01 day 0: era 4 gives 584388 and the day within it is 135080, together 719468.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, working with the same eras and the same years beginning in March.
TDate CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing, so the last day of a long year does not spill into
    // the next. Day 146096, the end of the era, gives 145999 / 365 = 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March as 0, so 10 and 11 are January and February, which belong to the
    // following calendar year; the next line adds that year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return TDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// constexpr: dates built into globals of other files must not run before it is set.
constexpr std::int64_t Epoch1899 = DaysFromCivil(1899, 12, 30);

// Whole milliseconds since day 0, rounded; the day and the time of day follow from it
// together, so 23:59:59.9996 becomes the next day's 00:00:00.000.
std::int64_t RoundedMs(TDateTime value) {
    return std::llround(value * MillisecondsPerDay);
}

// Plain division rounds towards zero, which would put one millisecond before day 0 on day 0; here
// -1 / 86400000 gives -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::string Two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Takes digits only: an empty text, a sign or a blank is refused, and out is then left unchanged.
bool ParseFixedDigits(std::string_view s, int& out) {
    if (s.empty())
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps a bad month from indexing outside the table.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    // The month is tested before DaysInMonth is asked for the last valid day.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

std::int64_t EncodeDate(int year, int month, int day) {
    // Moves day 0 from 1970 to 30.12.1899, so 1.1.1900 is day 2.
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
           Epoch1899;
}

TDate DecodeDate(TDateTime value) {
    // Rounding down keeps the date in step with DecodeTime before day 0: -0.25 is 29.12.1899 at
    // 18:00.
    return CivilFromDays(FloorDiv(RoundedMs(value), 86400000) + Epoch1899);
}

TDateTime EncodeDateTime(const TDate& date, const TTimeOfDay& time) {
    const std::int64_t ms =
        ((time.hour * 60 + time.minute) * 60 + time.second) * 1000LL + time.millisecond;
    // The time is added even when the day number is negative, so 29.12.1899 18:00 is -1 + 0.75 =
    // -0.25.
    return static_cast<double>(EncodeDate(date.year, date.month, date.day)) +
           static_cast<double>(ms) / MillisecondsPerDay;
}

TTimeOfDay DecodeTime(TDateTime value) {
    std::int64_t ms = RoundedMs(value) % 86400000;
    // The remainder of a negative value is negative; adding a day turns -6 hours into 18:00.
    if (ms < 0)
        ms += 86400000;
    TTimeOfDay t;
    t.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    t.second = static_cast<int>(ms % 60);
    ms /= 60;
    t.minute = static_cast<int>(ms % 60);
    t.hour = static_cast<int>(ms / 60);
    return t;
}

std::int64_t ToMilliseconds(TDateTime value) {
    return RoundedMs(value);
}

TDateTime FromMilliseconds(std::int64_t ms) {
    return static_cast<double>(ms) / MillisecondsPerDay;
}

int DayOfWeek(TDateTime value) {
    // Day 0 (30.12.1899) was a Saturday.
    const std::int64_t day = FloorDiv(RoundedMs(value), 86400000);
    // Day 0 gives 5, Saturday. The second step lifts negative remainders into 0 to 6: day -6 gives
    // -1, then 6, Sunday.
    return static_cast<int>(((day + 5) % 7 + 7) % 7);
}

std::string GermanWeekdayAbbrev(TDateTime value) {
    static constexpr const char* names[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    return names[DayOfWeek(value)];
}

std::string FormatTime(TDateTime value) {
    // Whole days and leftover milliseconds are dropped, so a duration of 25 hours reads 01:00:00.
    const TTimeOfDay t = DecodeTime(value);
    return Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second);
}

std::string FormatDateLong(TDateTime value) {
    const TDate d = DecodeDate(value);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
    return buf;
}

std::string FormatDateShort(TDateTime value) {
    const TDate d = DecodeDate(value);
    return Two(d.day) + "." + Two(d.month) + "." + Two(d.year % 100);
}

std::optional<TDateTime> ParseTimeOfDay(std::string_view text) {
    // Only leading blanks are skipped; a trailing one makes the digit check fail.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    int h = 0, m = 0, s = 0;
    const auto c1 = text.find(':');
    if (c1 == std::string_view::npos || !ParseFixedDigits(text.substr(0, c1), h))
        return std::nullopt;
    const std::string_view rest = text.substr(c1 + 1);
    const auto c2 = rest.find(':');
    // Without a second colon the rest is the minutes, and the seconds stay 0. A third colon would
    // land among the seconds' digits and be refused.
    if (c2 == std::string_view::npos) {
        if (!ParseFixedDigits(rest, m))
            return std::nullopt;
    } else if (!ParseFixedDigits(rest.substr(0, c2), m) ||
               !ParseFixedDigits(rest.substr(c2 + 1), s)) {
        return std::nullopt;
    }
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    // The result is a fraction of a day: 06:00 gives 21600 / 86400 = 0.25.
    return static_cast<double>((h * 60 + m) * 60 + s) / SecondsPerDay;
}

std::optional<TDate> ParseDate(std::string_view text, int centuryBase) {
    const auto p1 = text.find('.');
    if (p1 == std::string_view::npos)
        return std::nullopt;
    const auto p2 = text.find('.', p1 + 1);
    if (p2 == std::string_view::npos)
        return std::nullopt;
    int d = 0, m = 0, y = 0;
    const std::string_view ys = text.substr(p2 + 1);
    if (!ParseFixedDigits(text.substr(0, p1), d) ||
        !ParseFixedDigits(text.substr(p1 + 1, p2 - p1 - 1), m) || !ParseFixedDigits(ys, y) ||
        ys.size() > 4)
        return std::nullopt;
    // The number of digits decides, not the value: "05" becomes 2005 with the default base, while
    // "0005" stays year 5.
    if (ys.size() <= 2)
        y += centuryBase;
    // Checked after the century is added, because the leap day depends on it: 29.02.00 is valid
    // with base 2000 but not with 1900.
    if (!IsValidDate(y, m, d))
        return std::nullopt;
    return TDate{y, m, d};
}

} // namespace kostolux
