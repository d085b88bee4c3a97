// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/BillingPeriod.h"

#include "core/Numbers.h"

#include <algorithm>
#include <tuple>

namespace kostolux {

namespace {

// A billing day past the month's end falls on its last day: day 31 in April gives 30 April.
TDate DayInMonth(int year, int month, int day) {
    return TDate{year, month, std::min(day, DaysInMonth(year, month))};
}

bool Before(const TDate& a, const TDate& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

} // namespace

int BillingDayFromText(std::string_view text) {
    const auto value = ParseWholeNumber(text);
    if (!value)
        return 1;
    return std::clamp(*value, 1, 31);
}

TDate NextBillingPeriodStart(const TDate& previousStart, int billingDay) {
    int year = previousStart.year;
    int month = previousStart.month;
    // Compared with the day the period really starts in that month: with day 31 a start on
    // 30 April is already in the period that began that day.
    if (previousStart.day >= std::min(billingDay, DaysInMonth(year, month))) {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    // Uses billingDay, not previousStart.day, so a short month does not shift later starts: with
    // day 31, 28 February 2001 leads to 31 March.
    return DayInMonth(year, month, billingDay);
}

bool NewBillingPeriodBegun(const TDate& previousStart, int billingDay, const TDate& today) {
    // True from the next start day itself onwards, not only after it.
    return !Before(today, NextBillingPeriodStart(previousStart, billingDay));
}

TBillingPeriod CurrentBillingPeriod(const TDate& today, int billingDay) {
    // NextBillingPeriodStart and DayInMonth set no lower bound, so a day of 0 must be raised here.
    billingDay = std::clamp(billingDay, 1, 31);
    TDate start = DayInMonth(today.year, today.month, billingDay);
    // With day 25, 20 March lies before 25 March, so the period began on 25 February.
    if (Before(today, start)) {
        const int year = today.month == 1 ? today.year - 1 : today.year;
        const int month = today.month == 1 ? 12 : today.month - 1;
        start = DayInMonth(year, month, billingDay);
    }
    const TDate next = NextBillingPeriodStart(start, billingDay);
    // Going through the day number lets the step back cross a month or year: 1 January becomes 31
    // December.
    const TDate last =
        DecodeDate(static_cast<TDateTime>(EncodeDate(next.year, next.month, next.day) - 1));
    return TBillingPeriod{start, last};
}

} // namespace kostolux
