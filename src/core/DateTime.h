// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kostolux {

// Date-times count days since 30.12.1899 (day 0); the fraction is the time of day.
// Durations are day fractions: one second is 1/86400.
using TDateTime = double;

inline constexpr double SecondsPerDay = 86400.0;
inline constexpr double MillisecondsPerDay = 86400000.0;

constexpr TDateTime SecondsToDays(double seconds) {
    return seconds / SecondsPerDay;
}

struct TDate final {
    int year = 1899;
    int month = 12;
    int day = 30;
    friend bool operator==(const TDate&, const TDate&) = default;
};

struct TTimeOfDay final {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const TTimeOfDay&, const TTimeOfDay&) = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Day number of a date (30.12.1899 is 0). The date must be valid.
std::int64_t EncodeDate(int year, int month, int day);
TDate DecodeDate(TDateTime value);
TDateTime EncodeDateTime(const TDate& date, const TTimeOfDay& time);

// Rounds to the nearest millisecond before splitting, so that 90 s never reads 1:29.
// Whole days are dropped: only the time of day is returned.
TTimeOfDay DecodeTime(TDateTime value);

// Whole milliseconds of a date-time or duration, rounded to nearest.
std::int64_t ToMilliseconds(TDateTime value);
TDateTime FromMilliseconds(std::int64_t ms);

// 0 = Monday ... 6 = Sunday.
int DayOfWeek(TDateTime value);
// "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So".
std::string GermanWeekdayAbbrev(TDateTime value);

// "hh:mm:ss" of the time of day.
std::string FormatTime(TDateTime value);
// "dd.mm.yyyy".
std::string FormatDateLong(TDateTime value);
// "dd.MM.yy".
std::string FormatDateShort(TDateTime value);

// "hh:mm:ss" or "hh:mm"; hours 0-23. Leading blanks allowed. Returns the day fraction.
std::optional<TDateTime> ParseTimeOfDay(std::string_view text);
// "dd.mm.yyyy"; with a two-digit year the current century of `today` is used.
std::optional<TDate> ParseDate(std::string_view text, int centuryBase = 2000);

} // namespace kostolux
