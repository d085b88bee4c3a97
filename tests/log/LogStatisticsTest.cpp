// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogStatistics.h"

#include "StatisticsFixture.h"
#include "core/BillingPeriod.h"
#include "log/LogSummary.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kostolux {
namespace {

using test::LineText;
using test::TLine;

// Gives every entry the same 'C' and, unless told otherwise, the same name, so a test states just
// the columns it is about. The zone test overwrites the zone afterwards.
TLine At(const std::string& date, const std::string& login, const std::string& duration, int units,
         const std::string& amount, const std::string& name = "Provider") {
    return test::EntryAt(date, login, duration, units, amount, 'C', name);
}

// Reads all rows below the header. Rows that can't be read are passed on too, since GroupRecords
// is expected to list them by number.
std::vector<TLogRecord> Records(const TLogDocument& doc) {
    return ReadLogRecords(doc, AllEntries(doc));
}

// A flat copy of a group for tables of expected values. The amount is held as formatted DM text,
// so the tables read like the log and not in internal amount units.
struct TGroupRow {
    std::string key;
    std::int64_t entries;
    std::int64_t seconds;
    std::int64_t units;
    std::string dm;
};

std::vector<TGroupRow> Rows(const TStatistics& stats) {
    std::vector<TGroupRow> rows;
    for (const TStatisticsGroup& g : stats.groups)
        rows.push_back({g.key, g.totals.entries, g.totals.seconds, g.totals.units,
                        FormatAmountUnits(g.totals.amount)});
    return rows;
}

// ASSERT_EQ on the sizes comes first because the loop indexes both lists by the same number. It
// leaves this helper only, and the calling test goes on. The trace names the group in which a
// value differs.
void ExpectRows(const TStatistics& stats, const std::vector<TGroupRow>& expected) {
    const std::vector<TGroupRow> rows = Rows(stats);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(rows[i].key, expected[i].key);
        EXPECT_EQ(rows[i].entries, expected[i].entries);
        EXPECT_EQ(rows[i].seconds, expected[i].seconds);
        EXPECT_EQ(rows[i].units, expected[i].units);
        EXPECT_EQ(rows[i].dm, expected[i].dm);
    }
}

// Midnight and the first of the month: a connection counts on the day it began, also when it
// ends the next day or month; a month without connections is there with zeros.
TEST(GroupRecords, MonthsSplitAtTheLoginDateAndEmptyMonthsAreZero) {
    const test::TTempFolder temp;
    const TLogDocument doc =
        test::LoadBody(temp, LineText(At("31.10.1999", "23:59:59", "00:10:00", 3, "0,36")) +
                                 LineText(At("01.11.1999", "00:00:00", "00:04:00", 1, "0,12")) +
                                 LineText(At("30.11.1999", "23:58:00", "00:05:00", 2, "0,24")) +
                                 LineText(At("02.01.2000", "10:00:00", "01:00:00", 40, "4,80")));
    // October keeps the full 600 seconds of the connection that began one second before midnight.
    // November has 240 + 300 = 540, including the one that ran on into December.
    const TStatistics stats = GroupRecords(Records(doc), TStatisticsGrouping::Month);
    ExpectRows(stats, {{"10.1999", 1, 600, 3, "0,36"},
                       {"11.1999", 2, 540, 3, "0,36"},
                       {"12.1999", 0, 0, 0, "0,00"},
                       {"01.2000", 1, 3600, 40, "4,80"}});
    // The empty month has its label too, so the label comes from the month and not from an entry.
    EXPECT_EQ(stats.groups[2].label, "Dezember 1999");
    // Amounts are kept in units of 1/100000 DM: 0,36 + 0,36 + 4,80 = 5,52 DM is 552000. The
    // seconds are 600 + 540 + 3600 = 4740.
    EXPECT_EQ(stats.total, (TGroupTotals{4, 4740, 46, 552000}));
}

TEST(GroupRecords, DaysOfAChosenMonthAllPresentAndMidnightBelongsToTheNewDay) {
    const test::TTempFolder temp;
    const TLogDocument doc =
        test::LoadBody(temp, LineText(At("31.10.1999", "23:59:59", "00:10:00", 3, "0,36")) +
                                 LineText(At("01.11.1999", "00:00:00", "00:04:00", 1, "0,12")) +
                                 LineText(At("01.11.1999", "23:59:59", "00:00:02", 1, "0,12")) +
                                 LineText(At("02.11.1999", "00:00:00", "00:01:00", 1, "0,12")) +
                                 LineText(At("01.12.1999", "00:00:00", "00:01:00", 1, "0,12")));
    // Both ends of the span are included. Entries fall on only two of its days, but all 30 must
    // appear.
    const TStatistics stats = GroupRecords(Records(doc), TStatisticsGrouping::Day,
                                           TDaySpan{{1999, 11, 1}, {1999, 11, 30}});
    ASSERT_EQ(stats.groups.size(), 30u);
    EXPECT_EQ(stats.groups[0].key, "01.11.1999");
    EXPECT_EQ(stats.groups[0].label, "Mo. 01.11.1999");
    // 00:04:00 and 00:00:02 make 242 seconds. The connection begun at 23:59:59 still belongs to
    // the 1st, the one begun at 00:00:00 the next day to the 2nd.
    EXPECT_EQ(stats.groups[0].totals, (TGroupTotals{2, 242, 2, 24000}));
    EXPECT_EQ(stats.groups[1].totals, (TGroupTotals{1, 60, 1, 12000}));
    // Index 2 is the 3rd of the month; the message adds 1 so that a failure shows the calendar
    // day.
    for (std::size_t day = 2; day < 30; ++day)
        EXPECT_EQ(stats.groups[day].totals, TGroupTotals{}) << day + 1;
    EXPECT_EQ(stats.groups[29].key, "30.11.1999");
    // Only the span counts: October's and December's entries are outside.
    EXPECT_EQ(stats.total.entries, 3);
}

TEST(GroupRecords, ConnectionsWithWindows1252NamesAreGroupedWithoutRegardToCase) {
    const test::TTempFolder temp;
    const TLogDocument doc = test::LoadBody(
        temp,
        LineText(At("01.11.1999", "10:00:00", "00:01:00", 1, "0,12", "M\xFCller;DSL")) +
            LineText(At("02.11.1999", "10:00:00", "00:02:00", 2, "0,24", "M\xDCLLER;dsl")) +
            LineText(At("03.11.1999", "10:00:00", "00:03:00", 3, "0,36", "Caf\xE9 \"Zur Post\"")) +
            LineText(At("04.11.1999", "10:00:00", "00:04:00", 4, "0,48", "")) +
            LineText(At("05.11.1999", "10:00:00", "00:05:00", 5, "0,60", "\xC6gir")));
    // FC and DC are ü and Ü in Windows-1252, so folding the case of ASCII letters alone would
    // leave two groups for Müller. The semicolon and the quotation marks are part of the names and
    // must come through unchanged.
    const TStatistics stats = GroupRecords(Records(doc), TStatisticsGrouping::Connection);
    // The empty name comes first and Ægir after Müller, so Æ isn't sorted with A. The merged group
    // has 60 + 120 = 180 seconds and shows the spelling of its first row.
    ExpectRows(stats, {{"", 1, 240, 4, "0,48"},
                       {"Café \"Zur Post\"", 1, 180, 3, "0,36"},
                       {"Müller;DSL", 2, 180, 3, "0,36"},
                       {"Ægir", 1, 300, 5, "0,60"}});
    // The key stays empty and only the label gets the words in brackets, so the group can't be
    // confused with a connection of that name.
    EXPECT_EQ(stats.groups[0].label, "(ohne Namen)");
}

TEST(GroupRecords, ZonesInTheirOwnOrderWithTheirNames) {
    const test::TTempFolder temp;
    std::string body;
    // The zones are in a different order from the expected one, so neither the order of the log
    // nor an alphabetical sort would pass. T occurs twice and must end up as one group with two
    // entries.
    for (const char zone : {'T', 'S', '2', 'C', 'T', 'F', '5'}) {
        TLine l = At("01.11.1999", "10:00:00", "00:01:00", 1, "0,12");
        l.zone = zone;
        body += LineText(l);
    }
    const TStatistics stats =
        GroupRecords(Records(test::LoadBody(temp, body)), TStatisticsGrouping::Zone);
    std::vector<std::string> labels;
    for (const TStatisticsGroup& g : stats.groups)
        labels.push_back(g.label);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"C City", "5 Regional", "2 Deutschland", "S Servicenummern",
                                        "T T-Online", "F Fern (veraltet)"}));
    EXPECT_EQ(stats.groups[4].totals.entries, 2);
}

// 1000 units and more push the amount and the name to the right; a fixed-column reading would
// lose both.
TEST(ReadLogRecord, WideFiguresKeepAmountAndName) {
    const test::TTempFolder temp;
    // The lines are written out by hand to fix the exact shift. With "1000" the units take four
    // places instead of three, so the amount begins one place further right; "12000" moves it by
    // two. The third row has the usual widths but a decimal point in the amount.
    const TLogDocument doc = test::LoadBody(
        temp, "Mi. 01.12.1999 11:00:00 11:30:00 00:30:00 5 V 1000 120,00 Lang\r\n"
              "Mi. 01.12.1999 12:00:00 13:00:00 01:00:00 2 V 12000 1440,00 Sehr lang\r\n"
              "Mi. 01.12.1999 14:00:00 14:04:30 00:04:30 C M   2   0.24 Punkt\r\n");
    const std::vector<TLogRecord> records = Records(doc);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].units, 1000);
    EXPECT_EQ(records[0].amount, 120 * AmountUnitsPerDm);
    EXPECT_EQ(records[0].name, "Lang");
    EXPECT_EQ(records[1].units, 12000);
    EXPECT_EQ(records[1].amount, 1440 * AmountUnitsPerDm);
    EXPECT_EQ(records[1].name, "Sehr lang");
    // 24 Pfennig, multiplied before the division so that the integer arithmetic loses nothing.
    EXPECT_EQ(records[2].amount, 24 * AmountUnitsPerDm / 100);
}

TEST(GroupRecords, UnreadableRowsAreNamedNotCounted) {
    const test::TTempFolder temp;
    // November has no 31st, "kaputt" has no columns at all, and "x" is no number of units. Each
    // row fails for a different reason, between two good ones.
    const TLogDocument doc = test::LoadBody(
        temp, LineText(At("01.11.1999", "10:00:00", "00:01:00", 1, "0,12")) +
                  "Mo. 31.11.1999 10:00:00 10:01:00 00:01:00 C V   1   0,12 kein Datum\r\n" +
                  "kaputt\r\n" +
                  "Mo. 01.11.1999 10:00:00 10:01:00 00:01:00 C V   x   0,12 Einheiten\r\n" +
                  LineText(At("02.11.1999", "10:00:00", "00:01:00", 1, "0,12")));
    const TStatistics stats = GroupRecords(Records(doc), TStatisticsGrouping::Month);
    // The numbers are rows of the document, with the header as row 0, so the three bad lines are
    // 2, 3 and 4. The total is just the two good rows, 2 * 0,12.
    EXPECT_EQ(stats.unreadable, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(stats.total.entries, 2);
    EXPECT_EQ(FormatAmountUnits(stats.total.amount), "0,24");
}

// The statistics' total and the viewer's summary read the same amounts: to the Pfennig.
TEST(GroupRecords, TotalOfALongLogEqualsTheViewersSummary) {
    const test::TTempFolder temp;
    std::string body;
    for (int i = 0; i < 5000; ++i) {
        // Units run from 1 to 37 at 12 Pfennig each. The amount is formed in whole Pfennigs: 37
        // units are 444, written as "4,44".
        const int units = 1 + i % 37;
        char amount[16];
        std::snprintf(amount, sizeof amount, "%d,%02d", units * 12 / 100, units * 12 % 100);
        char date[16];
        // Days stop at 28 so that every month has them. 28 days times 12 months are 336 entries a
        // year, so the dates rise from 01.01.1999 into 2013 and each one is valid.
        std::snprintf(date, sizeof date, "%02d.%02d.%04d", 1 + i % 28, 1 + i / 28 % 12,
                      1999 + i / 336);
        body += LineText(At(date, "10:00:00", "00:01:30", units, amount));
    }
    const TLogDocument doc = test::LoadBody(temp, body);
    const auto summary = SumMarkedRows(doc, AllEntries(doc));
    // The sum is optional and is dereferenced in the loop, so the test must stop here if there is
    // none.
    ASSERT_TRUE(summary);
    // However the entries are divided, the totals must agree; an entry dropped or counted twice by
    // one grouping shows up here.
    for (const auto grouping : {TStatisticsGrouping::Month, TStatisticsGrouping::Day,
                                TStatisticsGrouping::Connection, TStatisticsGrouping::Zone}) {
        const TStatistics stats = GroupRecords(Records(doc), grouping);
        EXPECT_EQ(stats.total.amount, summary->amount);
        EXPECT_EQ(stats.total.units, summary->units);
        EXPECT_EQ(stats.total.seconds, summary->seconds);
        EXPECT_EQ(stats.total.entries, summary->entries);
    }
}

// The billing day moves the period: with day 15 an entry of the 14th belongs to the last one.
TEST(EstimatePeriod, ProjectsTheDailyRateOverTheBillingPeriod) {
    const test::TTempFolder temp;
    const TLogDocument doc =
        test::LoadBody(temp, LineText(At("14.11.1999", "23:59:00", "00:05:00", 9, "1,08")) +
                                 LineText(At("15.11.1999", "00:00:00", "00:05:00", 5, "0,60")) +
                                 LineText(At("20.11.1999", "18:00:00", "00:05:00", 3, "0,36")) +
                                 LineText(At("21.11.1999", "18:00:00", "00:05:00", 7, "0,84")));
    const TDate today{1999, 11, 20};
    const TBillingPeriod period = CurrentBillingPeriod(today, 15);
    // Two entries must stay out: the one of the 14th lies before the period, and the one of the
    // 21st lies inside it but after today.
    const TEstimate e = EstimatePeriod(Records(doc), period.first, period.last, today);
    EXPECT_EQ(e.first, (TDate{1999, 11, 15}));
    EXPECT_EQ(e.last, (TDate{1999, 12, 14}));
    // The current day counts as a full day: the 15th to the 20th are 6 days. The period has 16
    // days in November and 14 in December, 30 together.
    EXPECT_EQ(e.Basis(), "nach 6 von 30 Tagen");
    EXPECT_EQ(e.soFar.entries, 2);
    EXPECT_EQ(FormatAmountUnits(e.soFar.amount), "0,96");
    // 0,96 DM in 6 days: 0,16 a day, 4,80 in 30 days.
    EXPECT_EQ(FormatAmountUnits(e.projected), "4,80");
    // Units are projected the same way: 5 + 3 = 8 in 6 days give 8 * 30 / 6 = 40.
    EXPECT_EQ(e.projectedUnits, 40);
}

TEST(EstimatePeriod, RoundsToThePfennigAndNamesASingleDay) {
    const test::TTempFolder temp;
    const TLogDocument doc =
        test::LoadBody(temp, LineText(At("12.01.2000", "10:00:00", "00:01:00", 1, "0,07")));
    // 0,07 DM after 12 of 31 days: 0,180833... DM.
    const TEstimate month =
        EstimatePeriod(Records(doc), {2000, 1, 1}, {2000, 1, 31}, {2000, 1, 12});
    EXPECT_EQ(month.Basis(), "nach 12 von 31 Tagen");
    EXPECT_EQ(FormatAmountUnits(month.projected), "0,18");
    // First day, last day and today are the same, so the projection equals what was used so far.
    // The text has "Tag" instead of "Tagen".
    const TEstimate day = EstimatePeriod(Records(doc), {2000, 1, 12}, {2000, 1, 12}, {2000, 1, 12});
    EXPECT_EQ(day.Basis(), "nach 1 von 1 Tag");
    EXPECT_EQ(FormatAmountUnits(day.projected), "0,07");
}

} // namespace
} // namespace kostolux
