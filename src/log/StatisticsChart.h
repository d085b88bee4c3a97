// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The statistics window's bar chart of DM as plain data, taken from the same groups as its
// table: the last 12 months, the days of the chosen month, or the connections or zones.

#include "log/LogStatistics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kostolux {

inline constexpr int ChartMonths = 12;
inline constexpr int ChartMaxGroups = 31;
inline constexpr int ChartLabelHeight = 16; // below the bars
inline constexpr int ChartValueHeight = 14; // above the highest bar
inline constexpr int ChartBarGap = 2;

// right and bottom exclusive.
struct TStatisticsBar final {
    std::string label;       // "11.99", "15", the name, the zone letter
    std::string value;       // "12,34"
    std::int64_t amount = 0; // in 1/AmountUnitsPerDm DM
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct TStatisticsChart final {
    std::string title; // "DM je Monat, die letzten 12 Monate bis November 1999"
    int width = 0;
    int height = 0;
    std::vector<TStatisticsBar> bars;
};

// Months: the last 12 up to the latest month of the groups, earlier ones without entries
// added as zero. Days, connections and zones: every group (at most ChartMaxGroups).
TStatisticsChart ComputeStatisticsChart(const TStatistics& stats, TStatisticsGrouping grouping,
                                        int width, int height);

} // namespace kostolux
