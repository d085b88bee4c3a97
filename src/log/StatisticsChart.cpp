// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/StatisticsChart.h"

#include "log/LogSummary.h"

#include <algorithm>
#include <cstdio>

namespace kostolux {

namespace {

// Turns grouped statistics into the numbers of a bar chart and draws nothing itself. Each group
// first becomes a label and an amount: MonthPoints does this for months and fills the gaps, the
// other groupings take the groups as they come. ComputeStatisticsChart then fits these points into
// the given width and height, the highest amount filling the room between values and labels. The
// month path needs the groups in ascending order, as it walks back from the last one.
struct TPoint final {
    std::string label;
    std::int64_t amount;
};

// "11.1999" -> month and year.
bool SplitMonthKey(const std::string& key, int& month, int& year) {
    return std::sscanf(key.c_str(), "%d.%d", &month, &year) == 2;
}

std::string MonthLabel(int month, int year) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d", month, year % 100);
    return buf;
}

std::vector<TPoint> MonthPoints(const TStatistics& stats, std::string& title) {
    std::vector<TPoint> points;
    int month = 0, year = 0;
    if (stats.groups.empty() || !SplitMonthKey(stats.groups.back().key, month, year)) {
        title = "DM je Monat";
        return points;
    }
    title = "DM je Monat, die letzten 12 Monate bis " + MonthName(year, month);
    // Walk back from the latest month; a month the groups do not hold is zero.
    std::size_t at = stats.groups.size();
    // Only a match moves `at`. With groups 9.1999 and 11.1999 the second round looks for October,
    // finds September and adds zero; the third round then takes September.
    for (int i = 0; i < ChartMonths; ++i) {
        std::int64_t amount = 0;
        int gm = 0, gy = 0;
        if (at > 0 && SplitMonthKey(stats.groups[at - 1].key, gm, gy) && gm == month &&
            gy == year) {
            amount = stats.groups[at - 1].totals.amount;
            --at;
        }
        points.push_back(TPoint{MonthLabel(month, year), amount});
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    std::reverse(points.begin(), points.end());
    return points;
}

} // namespace

TStatisticsChart ComputeStatisticsChart(const TStatistics& stats, TStatisticsGrouping grouping,
                                        int width, int height) {
    TStatisticsChart chart;
    chart.width = width;
    chart.height = height;
    std::vector<TPoint> points;
    if (grouping == TStatisticsGrouping::Month) {
        points = MonthPoints(stats, chart.title);
    } else {
        const std::size_t n = std::min<std::size_t>(stats.groups.size(), ChartMaxGroups);
        for (std::size_t i = 0; i < n; ++i) {
            const TStatisticsGroup& g = stats.groups[i];
            std::string label = g.key;
            if (grouping == TStatisticsGrouping::Day)
                label = g.key.substr(0, 2);
            else if (label.empty())
                label = "(ohne)";
            points.push_back(TPoint{label, g.totals.amount});
        }
        chart.title = grouping == TStatisticsGrouping::Day          ? "DM je Tag"
                      : grouping == TStatisticsGrouping::Connection ? "DM je Verbindung"
                                                                    : "DM je Zone";
        // The month and year are what follows "15." in the first key, so a day key needs at least
        // three characters: substr throws beyond the end.
        if (grouping == TStatisticsGrouping::Day && !stats.groups.empty())
            chart.title += " im " + stats.groups.front().key.substr(3);
    }
    if (points.empty())
        return chart;
    // Stays zero when no amount is positive, which the division for the bar height checks.
    std::int64_t highest = 0;
    for (const TPoint& p : points)
        highest = std::max(highest, p.amount);
    const int count = static_cast<int>(points.size());
    const int bottom = std::max(0, height - ChartLabelHeight);
    const int room = std::max(0, bottom - ChartValueHeight);
    for (int i = 0; i < count; ++i) {
        TStatisticsBar bar;
        bar.label = points[static_cast<std::size_t>(i)].label;
        bar.amount = points[static_cast<std::size_t>(i)].amount;
        bar.value = FormatAmountUnits(bar.amount);
        // Both edges come from the index, so rounding does not add up: 12 bars in a width of 100
        // start at 0, 8, 16, 25, and the last ends at 98, the gap taken off. A bar keeps one pixel
        // even where the gap would use up its share.
        bar.left = i * width / count;
        bar.right = std::max(bar.left + 1, (i + 1) * width / count - ChartBarGap);
        bar.bottom = bottom;
        // Multiplied before dividing, or the fraction would be lost: 50 of 200 in a room of 100
        // gives 25.
        const int barHeight = highest > 0 ? static_cast<int>(bar.amount * room / highest) : 0;
        bar.top = bottom - barHeight;
        chart.bars.push_back(std::move(bar));
    }
    return chart;
}

} // namespace kostolux
