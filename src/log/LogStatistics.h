// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Statistics of log entries: totals per month, per day, per connection and per zone, and the
// estimate for the running month and billing period. Table and chart of the statistics window
// and `kostolux-rechner summe --je` all show the groups computed here.

#include "core/DateTime.h"
#include "log/LogRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kostolux {

enum class TStatisticsGrouping {
    Month,      // "11.1999"
    Day,        // "15.11.1999"
    Connection, // the connection name
    Zone,       // the zone letter
};

struct TGroupTotals final {
    std::int64_t entries = 0;
    std::int64_t seconds = 0;
    std::int64_t units = 0;
    std::int64_t amount = 0; // in 1/AmountUnitsPerDm DM
    friend bool operator==(const TGroupTotals&, const TGroupTotals&) = default;
};

struct TStatisticsGroup final {
    std::string key;   // UTF-8: "11.1999", "15.11.1999", the name, the zone letter
    std::string label; // the key as a table shows it: "November 1999", "(ohne Namen)", "C City"
    TGroupTotals totals;
};

struct TStatistics final {
    std::vector<TStatisticsGroup> groups;
    TGroupTotals total;          // the sum of the groups
    std::vector<int> unreadable; // rows whose date, duration, units or amount cannot be read
};

// An inclusive range of days for the month and day groupings: every month or day of it gets
// a group, also when no entry falls into it.
struct TDaySpan final {
    TDate first;
    TDate last;
};

// Groups the complete records. Months and days are those of the login date: a connection over
// midnight counts on the day it began. Connections are told apart without regard to case, and
// listed by name; zones in the order C, 5, 2, S, T, F and then any other letter. With no span,
// months and days run from the first to the last entry's date.
TStatistics GroupRecords(const std::vector<TLogRecord>& records, TStatisticsGrouping grouping,
                         std::optional<TDaySpan> span = std::nullopt);

// "November 1999".
std::string MonthName(int year, int month);

// Cost so far and projected total of a period that holds today.
struct TEstimate final {
    TDate first; // the period
    TDate last;
    int daysPassed = 0; // today included
    int daysTotal = 0;
    TGroupTotals soFar;         // entries of the period up to today
    std::int64_t projected = 0; // amount at the daily rate so far, for the whole period
    std::int64_t projectedUnits = 0;
    // "nach 12 von 31 Tagen"
    std::string Basis() const;
};

// The estimate for the period from first to last; today must lie within it. Entries after
// today do not count.
TEstimate EstimatePeriod(const std::vector<TLogRecord>& records, const TDate& first,
                         const TDate& last, const TDate& today);

// Days from a to b, b - a.
int DaysBetween(const TDate& a, const TDate& b);

} // namespace kostolux
