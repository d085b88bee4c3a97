// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogStatistics.h"

#include "core/Cp1252.h"
#include "log/LogMarking.h"
#include "log/LogSummary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace kostolux {

namespace {

// Beyond these spans (a damaged date far in the past) only the groups that hold entries are
// listed, rather than a million empty ones.
constexpr int MaxFilledMonths = 1200;
// The same reach as the month limit: 1200 months are 100 years, and 36600 is 100 times 366 days,
// so leap days fit in.
constexpr int MaxFilledDays = 36600;

// 100000 / 100 = 1000 units to the Pfennig. EstimatePeriod divides by this to reach whole Pfennigs
// and multiplies back.
constexpr std::int64_t AmountUnitsPerCent = AmountUnitsPerDm / 100;

const std::array<const char*, 12> MonthNames{"Januar",    "Februar", "März",     "April",
                                             "Mai",       "Juni",    "Juli",     "August",
                                             "September", "Oktober", "November", "Dezember"};

// Dereferences duration, units and amount without a test, so callers skip records that are not
// Complete() first.
void Add(TGroupTotals& totals, const TLogRecord& r) {
    ++totals.entries;
    totals.seconds += *r.durationSeconds;
    totals.units += *r.units;
    totals.amount += *r.amount;
}

void AddTotals(TGroupTotals& into, const TGroupTotals& from) {
    into.entries += from.entries;
    into.seconds += from.seconds;
    into.units += from.units;
    into.amount += from.amount;
}

// Zero-padded on both sides: year 1999 and month 3 give "03.1999".
std::string MonthKey(int year, int month) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%04d", month, year);
    return buf;
}

// Counts months across year ends without a gap, so a difference is a number of months: November
// 1999 is 1999 * 12 + 10 = 23998, January 2000 is 24000. GroupByCalendar turns the index back into
// year and month.
int MonthIndex(const TDate& d) {
    return d.year * 12 + d.month - 1;
}

std::string ZoneLabel(char zone) {
    switch (zone) {
    case 'C':
        return "C City";
    case '5':
        return "5 Regional";
    case '2':
        return "2 Deutschland";
    case 'S':
        return "S Servicenummern";
    case 'T':
        return "T T-Online";
    case 'F':
        return "F Fern (veraltet)";
    case ' ':
        return "(ohne Zone)";
    default:
        return Cp1252ToUtf8(std::string_view(&zone, 1));
    }
}

// Letters outside Order rank behind it by byte value: a blank gives 6 + 32 = 38. The cast to
// unsigned char keeps bytes above 127 from turning negative and sorting to the front.
int ZoneRank(char zone) {
    static constexpr std::string_view Order = "C52STF";
    const std::size_t at = Order.find(zone);
    return at == std::string_view::npos
               ? static_cast<int>(Order.size()) + static_cast<unsigned char>(zone)
               : static_cast<int>(at);
}

std::string LowerCp1252(std::string_view s) {
    std::string lower(s);
    for (char& c : lower)
        c = Cp1252ToLower(c);
    return lower;
}

// Works on one integer index per group, a day number or a MonthIndex, so both groupings share the
// counting and only the span limits and the labels differ.
TStatistics GroupByCalendar(const std::vector<TLogRecord>& records, bool byDay,
                            std::optional<TDaySpan> span) {
    TStatistics stats;
    // Without a span the bounds come from the complete records in any order; the log need not be
    // sorted by date.
    if (!span) {
        std::optional<std::int64_t> lo, hi;
        for (const TLogRecord& r : records) {
            if (!r.Complete())
                continue;
            const std::int64_t day = EncodeDate(r.date->year, r.date->month, r.date->day);
            lo = lo ? std::min(*lo, day) : day;
            hi = hi ? std::max(*hi, day) : day;
        }
        // No complete record means no bounds and so no groups. A span given by the caller skips
        // this and is listed with zero totals even for an empty log.
        if (!lo)
            return stats;
        span = TDaySpan{DecodeDate(static_cast<double>(*lo)), DecodeDate(static_cast<double>(*hi))};
    }
    const std::int64_t firstDay = EncodeDate(span->first.year, span->first.month, span->first.day);
    const std::int64_t lastDay = EncodeDate(span->last.year, span->last.month, span->last.day);
    const std::int64_t firstIndex = byDay ? firstDay : MonthIndex(span->first);
    const std::int64_t lastIndex = byDay ? lastDay : MonthIndex(span->last);
    // Both ends count: November 1999 to January 2000 is 24000 - 23998 + 1 = 3 groups.
    const std::int64_t count = lastIndex - firstIndex + 1;
    // A span whose end lies before its start has a count of zero or less. It is then not filled,
    // the range test below drops every record, and the result has no groups.
    const bool filled = count > 0 && count <= (byDay ? MaxFilledDays : MaxFilledMonths);

    // Index in the span, or the group's key when the span is too wide to fill.
    std::vector<TGroupTotals> slots(filled ? static_cast<std::size_t>(count) : 0);
    std::unordered_map<std::int64_t, TGroupTotals> sparse;
    for (const TLogRecord& r : records) {
        if (!r.Complete())
            continue;
        const std::int64_t index =
            byDay ? EncodeDate(r.date->year, r.date->month, r.date->day) : MonthIndex(*r.date);
        // Compares group indexes, not dates: by month, an entry of 1.11.1999 counts even when the
        // span starts on 15.11.1999. The test also keeps the slot index below within the vector.
        if (index < firstIndex || index > lastIndex)
            continue;
        if (filled)
            Add(slots[static_cast<std::size_t>(index - firstIndex)], r);
        else
            Add(sparse[index], r);
    }
    // Reverses the index: a day number is decoded to its date, a month index is split by 12.
    const auto group = [byDay](std::int64_t index, const TGroupTotals& totals) {
        TStatisticsGroup g;
        if (byDay) {
            const TDate d = DecodeDate(static_cast<double>(index));
            g.key = FormatFieldDate(d);
            // The table needs DayOfWeek to give 0 for Monday up to 6 for Sunday.
            static const char* const Weekdays[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
            g.label = std::string(Weekdays[DayOfWeek(static_cast<double>(index))]) + ". " + g.key;
        } else {
            // 23998 / 12 = 1999 with remainder 10, and + 1 makes it month 11.
            const int year = static_cast<int>(index / 12);
            const int month = static_cast<int>(index % 12) + 1;
            g.key = MonthKey(year, month);
            g.label = MonthName(year, month);
        }
        g.totals = totals;
        return g;
    };
    if (filled) {
        stats.groups.reserve(slots.size());
        for (std::int64_t i = 0; i < count; ++i)
            stats.groups.push_back(group(firstIndex + i, slots[static_cast<std::size_t>(i)]));
    } else {
        // The hash map has no order, so its keys are sorted to list the groups by date.
        std::vector<std::int64_t> keys;
        for (const auto& [index, totals] : sparse)
            keys.push_back(index);
        std::sort(keys.begin(), keys.end());
        for (const std::int64_t index : keys)
            stats.groups.push_back(group(index, sparse[index]));
    }
    return stats;
}

TStatistics GroupByConnection(const std::vector<TLogRecord>& records) {
    struct TEntry {
        std::string lower;
        std::string_view spelling; // the first one seen
        TGroupTotals totals;
    };
    // Groups are addressed by position in this vector, because a pointer or reference would be
    // lost when push_back reallocates.
    std::vector<TEntry> entries;
    std::unordered_map<std::string, std::size_t> byName;
    for (const TLogRecord& r : records) {
        if (!r.Complete())
            continue;
        std::string lower = LowerCp1252(r.name);
        // The size before the push is the position the new entry will get. The map copies lower as
        // its key, which leaves the string free to be moved into the entry. For an already known
        // name the stored position is used and the first spelling stays.
        auto [it, inserted] = byName.try_emplace(lower, entries.size());
        if (inserted)
            entries.push_back(TEntry{std::move(lower), r.name, {}});
        Add(entries[it->second].totals, r);
    }
    // Sorting moves the entries, so the positions in byName hold no longer; this must come after
    // the last Add. The order is by byte value, which puts accented letters after "z".
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.lower < b.lower; });
    TStatistics stats;
    for (const TEntry& e : entries) {
        TStatisticsGroup g;
        g.key = Cp1252ToUtf8(e.spelling);
        // An empty name forms a group of its own; its key stays empty and only the label gets the
        // placeholder.
        g.label = e.spelling.empty() ? "(ohne Namen)" : g.key;
        g.totals = e.totals;
        stats.groups.push_back(std::move(g));
    }
    return stats;
}

TStatistics GroupByZone(const std::vector<TLogRecord>& records) {
    // One slot per possible byte value, so any zone character has its place. The zone is cast to
    // unsigned char first, since a negative char would index before the array.
    std::array<TGroupTotals, 256> zones{};
    std::array<bool, 256> seen{};
    for (const TLogRecord& r : records) {
        if (!r.Complete())
            continue;
        const auto z = static_cast<unsigned char>(r.zone);
        seen[z] = true;
        Add(zones[z], r);
    }
    std::vector<char> letters;
    for (int z = 0; z < 256; ++z)
        if (seen[static_cast<std::size_t>(z)])
            letters.push_back(static_cast<char>(z));
    // ZoneRank differs for every letter, so the order is fully determined.
    std::sort(letters.begin(), letters.end(),
              [](char a, char b) { return ZoneRank(a) < ZoneRank(b); });
    TStatistics stats;
    for (const char zone : letters) {
        TStatisticsGroup g;
        g.key = Cp1252ToUtf8(std::string_view(&zone, 1));
        g.label = ZoneLabel(zone);
        g.totals = zones[static_cast<unsigned char>(zone)];
        stats.groups.push_back(std::move(g));
    }
    return stats;
}

} // namespace

// month must be 1 to 12; it is used as an index without a test.
std::string MonthName(int year, int month) {
    return std::string(MonthNames[static_cast<std::size_t>(month - 1)]) + " " +
           std::to_string(year);
}

// The difference leaves out one end: 1.11. to 30.11. gives 29, so EstimatePeriod adds 1 for an
// inclusive count. It is negative when b lies before a.
int DaysBetween(const TDate& a, const TDate& b) {
    return static_cast<int>(EncodeDate(b.year, b.month, b.day) -
                            EncodeDate(a.year, a.month, a.day));
}

TStatistics GroupRecords(const std::vector<TLogRecord>& records, TStatisticsGrouping grouping,
                         std::optional<TDaySpan> span) {
    TStatistics stats;
    switch (grouping) {
    case TStatisticsGrouping::Month:
        stats = GroupByCalendar(records, false, span);
        break;
    case TStatisticsGrouping::Day:
        stats = GroupByCalendar(records, true, span);
        break;
    case TStatisticsGrouping::Connection:
        stats = GroupByConnection(records);
        break;
    case TStatisticsGrouping::Zone:
        stats = GroupByZone(records);
        break;
    }
    // The total is built from the groups, so entries outside a given span are missing from it,
    // while the unreadable rows below are gathered from all records whatever the span.
    for (const TStatisticsGroup& g : stats.groups)
        AddTotals(stats.total, g.totals);
    for (const TLogRecord& r : records)
        if (!r.Complete())
            stats.unreadable.push_back(r.row);
    return stats;
}

// The noun follows the total, not the days passed: "nach 1 von 1 Tag", but "nach 1 von 30 Tagen".
std::string TEstimate::Basis() const {
    return "nach " + std::to_string(daysPassed) + " von " + std::to_string(daysTotal) +
           (daysTotal == 1 ? " Tag" : " Tagen");
}

TEstimate EstimatePeriod(const std::vector<TLogRecord>& records, const TDate& first,
                         const TDate& last, const TDate& today) {
    TEstimate estimate;
    estimate.first = first;
    estimate.last = last;
    estimate.daysTotal = DaysBetween(first, last) + 1;
    // At least 1, because it is the divisor of both projections. The clamp needs daysTotal to be 1
    // or more, so last must not lie before first.
    estimate.daysPassed = std::clamp(DaysBetween(first, today) + 1, 1, estimate.daysTotal);
    const std::int64_t from = EncodeDate(first.year, first.month, first.day);
    const std::int64_t to = EncodeDate(today.year, today.month, today.day);
    for (const TLogRecord& r : records) {
        if (!r.Complete())
            continue;
        const std::int64_t day = EncodeDate(r.date->year, r.date->month, r.date->day);
        if (day >= from && day <= to)
            Add(estimate.soFar, r);
    }
    // To the Pfennig, half away from zero, as the amounts are shown.
    const std::int64_t scaled = estimate.soFar.amount * estimate.daysTotal;
    // Pfennigs and days go into one divisor so that rounding happens once. With 1234567 units
    // (12,34567 DM) after 12 of 30 days: 37037010 + 6000 over 12000 is 3086, stored as 3086000, or
    // 30,86 DM.
    const std::int64_t divisor = AmountUnitsPerCent * estimate.daysPassed;
    estimate.projected = (scaled + divisor / 2) / divisor * AmountUnitsPerCent;
    // Rounded to whole units: 25 units after 12 of 30 days give (750 + 6) / 12 = 63.
    estimate.projectedUnits =
        (estimate.soFar.units * estimate.daysTotal + estimate.daysPassed / 2) / estimate.daysPassed;
    return estimate;
}

} // namespace kostolux
