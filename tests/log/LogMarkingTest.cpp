// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogMarking.h"

#include "LogFixture.h"
#include "TempFolder.h"
#include "core/BillingPeriod.h"
#include "log/LogSummary.h"
#include "log/LogViewerRules.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kostolux {
namespace {

using test::EntryOn;
using test::LogHeaderLine;

// Rows 1 to 6.
const std::vector<std::string> Dates{"02.11.1999", "02.11.1999", "10.11.1999",
                                     "15.11.1999", "30.11.1999", "01.12.1999"};

class LogMarkingTest : public ::testing::Test {
protected:
    // The header line is row 0 of the document, so the date at index i becomes row i + 1.
    TLogDocument Load(const std::vector<std::string>& dates) {
        std::string bytes = LogHeaderLine;
        for (const std::string& d : dates)
            bytes += EntryOn(d);
        return LoadBytes(bytes);
    }
    // Goes through a real file because the loader takes a path. The document is moved out of the
    // temporary load result without a check, so the bytes passed in must be loadable.
    TLogDocument LoadBytes(const std::string& bytes) {
        test::WriteBytes(temp.Path() / "M.LOG", bytes);
        return std::move(*LoadLogDocument(temp.Path() / "M.LOG").document);
    }
    test::TTempFolder temp;
};

struct TRangeCase {
    const char* von;
    const char* bis;
    // First and last marked row, both included. The value for "nothing marked" is one behind the
    // last entry, here row 6 + 1.
    TRowBlock block; // {7, 7}: nothing marked
};
// Found by GoogleTest through the namespace of the type; failure messages then show the two dates
// instead of raw bytes.
void PrintTo(const TRangeCase& c, std::ostream* os) {
    *os << c.von << " - " << c.bis;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DateRange : public LogMarkingTest, public ::testing::WithParamInterface<TRangeCase> {};

TEST_P(DateRange, MarksTheEntriesBetweenTheDates) {
    const TLogDocument doc = Load(Dates);
    // The year passed in completes dates with a short or missing year, which keeps the cases
    // independent of the day the test runs.
    const TDateRangeMarking m = MarkDateRange(doc, GetParam().von, GetParam().bis, 1999);
    ASSERT_FALSE(m.Failed()) << m.error;
    EXPECT_EQ(m.block, GetParam().block) << GetParam().von << " - " << GetParam().bis;
}

// Both ends belong to the range. For 03.11. to 30.11. the two entries of 02.11. lie before it, row
// 3 (10.11.) is the first inside, and row 5 falls on the end date itself, which gives {3, 5}.
// "15.11" has no year and takes 1999 from the test.
INSTANTIATE_TEST_SUITE_P(Cases, DateRange,
                         ::testing::Values(TRangeCase{"02.11.1999", "10.11.1999", {1, 3}},
                                           TRangeCase{"03.11.1999", "30.11.1999", {3, 5}},
                                           TRangeCase{"01.01.1999", "31.12.2000", {1, 6}},
                                           TRangeCase{"01.12.1999", "01.12.1999", {6, 6}},
                                           // Between two entries: nothing.
                                           TRangeCase{"05.11.1999", "06.11.1999", {7, 7}},
                                           // "Von" after "Bis": nothing.
                                           TRangeCase{"30.11.1999", "01.11.1999", {7, 7}},
                                           TRangeCase{"02.12.1999", "31.12.1999", {7, 7}},
                                           TRangeCase{"01.01.1999", "01.11.1999", {7, 7}},
                                           // Blanks and short forms as the conversion reads them.
                                           TRangeCase{" 2.11.99", "10.11.1999 ", {1, 3}},
                                           TRangeCase{"15.11", "15.11", {4, 4}}));

TEST_F(LogMarkingTest, NothingMarkedKeepsTheRequestedDatesInTheFields) {
    const TLogDocument doc = Load(Dates);
    const TDateRangeMarking m = MarkDateRange(doc, "05.11.1999", "06.11.1999", 1999);
    // The "x" values make the clearing visible: the two dates must survive, the seven summary
    // fields must become empty.
    TSummaryFields fields{"05.11.1999", "06.11.1999", "x", "x", "x", "x", "x", "x", "x"};
    ApplySummary(UpdateSummary(doc, m.block), fields);
    EXPECT_EQ(fields, (TSummaryFields{"05.11.1999", "06.11.1999", "", "", "", "", "", "", ""}));
}

TEST_F(LogMarkingTest, AFieldThatIsNoDateGivesTheConversionError) {
    const TLogDocument doc = Load(Dates);
    EXPECT_EQ(MarkDateRange(doc, "31.02.1999", "01.03.1999").error,
              "'31.02.1999' ist kein gültiges Datum");
    // "Von" is valid here, so the error comes from "Bis": 1999 is no leap year.
    EXPECT_EQ(MarkDateRange(doc, "01.02.1999", "29.02.1999").error,
              "'29.02.1999' ist kein gültiges Datum");
    EXPECT_EQ(MarkDateRange(doc, "  .  .    ", "01.03.1999").error,
              "'  .  .    ' ist kein gültiges Datum");
    // Both fields are unusable, and the message names "Von": it is reported first.
    EXPECT_EQ(MarkDateRange(doc, "01.13.1999", "").error, "'01.13.1999' ist kein gültiges Datum");
    EXPECT_EQ(MarkDateRange(doc, "1.1.2000x", "02.01.2000").error,
              "'1.1.2000x' ist kein gültiges Datum");
}

TEST_F(LogMarkingTest, AnExaminedRowDateThatIsNoDateEndsTheMarking) {
    // The unreadable date is in row 2, between the valid rows 1, 3 and 4.
    std::string bytes = LogHeaderLine + EntryOn("02.11.1999") + EntryOn("3x.11.1999") +
                        EntryOn("10.11.1999") + EntryOn("15.11.1999");
    const TLogDocument doc = LoadBytes(bytes);
    // The search from the top reaches row 2.
    EXPECT_EQ(MarkDateRange(doc, "05.11.1999", "15.11.1999", 1999).error,
              "'3x.11.1999' ist kein gültiges Datum");
    // Both searches stop before it: rows 1 and 4 are all they read.
    const TDateRangeMarking m = MarkDateRange(doc, "01.11.1999", "30.11.1999", 1999);
    EXPECT_FALSE(m.Failed()) << m.error;
    // The damaged row 2 lies inside the marked block although its date was never read; only the
    // ends of the block are decided by dates.
    EXPECT_EQ(m.block, (TRowBlock{1, 4}));
}

TEST_F(LogMarkingTest, ALogWithoutEntriesMarksNothing) {
    const TLogDocument doc = LoadBytes(LogHeaderLine);
    const TDateRangeMarking m = MarkDateRange(doc, "01.11.1999", "30.11.1999", 1999);
    EXPECT_FALSE(m.Failed());
    EXPECT_FALSE(MarkedRows(doc, m.block));
    // The fields are converted even if there are no entries to compare them with, so an empty date
    // mask remains an error.
    EXPECT_TRUE(MarkDateRange(doc, "  .  .    ", "  .  .    ").Failed());
}

TEST(ParseFieldDate, TwoDigitYearsLieInTheHundredYearsAroundNow) {
    // With 2025 as the current year the window runs from 1975 to 2074. So 99 becomes 1999, 74 is
    // the last year ahead and 75 the first one back.
    EXPECT_EQ(ParseFieldDate("01.01.99", 2025), (TDate{1999, 1, 1}));
    EXPECT_EQ(ParseFieldDate("01.01.74", 2025), (TDate{2074, 1, 1}));
    EXPECT_EQ(ParseFieldDate("01.01.75", 2025), (TDate{1975, 1, 1}));
    // A single digit is treated as a short year too: 0 seen from 1999 is 2000, one year ahead, not
    // 1900.
    EXPECT_EQ(ParseFieldDate("01.01.0", 1999), (TDate{2000, 1, 1}));
    EXPECT_EQ(ParseFieldDate("29.02.2000", 1999), (TDate{2000, 2, 29}));
    // 1900 is divisible by 100 but not by 400 and so has no 29 February, unlike 2000 in the line
    // above.
    EXPECT_FALSE(ParseFieldDate("29.02.1900", 1999));
    EXPECT_FALSE(ParseFieldDate("", 1999));
    EXPECT_EQ(FormatFieldDate(TDate{2000, 2, 9}), "09.02.2000");
}

struct TPeriodCase {
    const char* what;
    TMarkPeriod period;
    // Passed in instead of read from the clock, so that month ends and leap days can be tested on
    // any day.
    TDate today;
    int billingDay;
    TDateRange range;
};
void PrintTo(const TPeriodCase& c, std::ostream* os) {
    *os << c.what;
}

class Period : public ::testing::TestWithParam<TPeriodCase> {};

TEST_P(Period, RangeOfTheMenuItem) {
    EXPECT_EQ(PeriodRange(GetParam().period, GetParam().today, GetParam().billingDay),
              GetParam().range)
        << GetParam().what;
}

using P = TMarkPeriod;
// Month and week end today, while a billing period runs to its last day even if that lies ahead. A
// billing day the month does not have moves to the month's last day: with day 31, April's period
// starts on 30 April, so on 15 April the period from 31 March to 29 April is still running. Weeks
// start on Monday.
INSTANTIATE_TEST_SUITE_P(
    Cases, Period,
    ::testing::Values(
        TPeriodCase{"month", P::Month, {1999, 11, 15}, 1, {{1999, 11, 1}, {1999, 11, 15}}},
        TPeriodCase{"today", P::Today, {1999, 11, 15}, 1, {{1999, 11, 15}, {1999, 11, 15}}},
        TPeriodCase{"week on a Sunday: seven days",
                    P::Week,
                    {1999, 11, 21},
                    1,
                    {{1999, 11, 15}, {1999, 11, 21}}},
        TPeriodCase{"week on a Monday: today only",
                    P::Week,
                    {1999, 11, 15},
                    1,
                    {{1999, 11, 15}, {1999, 11, 15}}},
        TPeriodCase{
            "week across the year", P::Week, {2000, 1, 2}, 1, {{1999, 12, 27}, {2000, 1, 2}}},
        TPeriodCase{"billing day 1: the calendar month",
                    P::BillingPeriod,
                    {1999, 11, 15},
                    1,
                    {{1999, 11, 1}, {1999, 11, 30}}},
        TPeriodCase{"billing day 31 on 15 April",
                    P::BillingPeriod,
                    {1999, 4, 15},
                    31,
                    {{1999, 3, 31}, {1999, 4, 29}}},
        TPeriodCase{"billing day 31 in February of a leap year",
                    P::BillingPeriod,
                    {2000, 2, 15},
                    31,
                    {{2000, 1, 31}, {2000, 2, 28}}},
        TPeriodCase{"billing day 31 in March of a leap year",
                    P::BillingPeriod,
                    {2000, 3, 15},
                    31,
                    {{2000, 2, 29}, {2000, 3, 30}}},
        TPeriodCase{"billing day 31 in March",
                    P::BillingPeriod,
                    {1999, 3, 15},
                    31,
                    {{1999, 2, 28}, {1999, 3, 30}}},
        TPeriodCase{"billing day 31 on the last day of February: the new period has begun",
                    P::BillingPeriod,
                    {2000, 2, 29},
                    31,
                    {{2000, 2, 29}, {2000, 3, 30}}},
        TPeriodCase{"billing day 31 on 30 April",
                    P::BillingPeriod,
                    {1999, 4, 30},
                    31,
                    {{1999, 4, 30}, {1999, 5, 30}}},
        TPeriodCase{"billing day 10 on the 10th: starts today",
                    P::BillingPeriod,
                    {1999, 11, 10},
                    10,
                    {{1999, 11, 10}, {1999, 12, 9}}},
        TPeriodCase{"billing day 10 on the 9th",
                    P::BillingPeriod,
                    {1999, 11, 9},
                    10,
                    {{1999, 10, 10}, {1999, 11, 9}}},
        TPeriodCase{"began in December of last year",
                    P::BillingPeriod,
                    {2000, 1, 10},
                    15,
                    {{1999, 12, 15}, {2000, 1, 14}}},
        TPeriodCase{"ends in January of next year",
                    P::BillingPeriod,
                    {1999, 12, 20},
                    15,
                    {{1999, 12, 15}, {2000, 1, 14}}}));

// The period marked is the one the counter's roll-over counts in: it starts where
// NextBillingPeriodStart of the day before it lies, and the next one starts behind it.
TEST(CurrentBillingPeriod, AgreesWithTheRollOverOnEveryDayOfFourYears) {
    // Covers 31 billing days times 1461 dates, with the leap day of 2000 among them. The checks
    // are ASSERTs so that one wrong rule stops at the first date instead of printing thousands of
    // failures.
    for (int billingDay = 1; billingDay <= 31; ++billingDay) {
        for (std::int64_t day = EncodeDate(1999, 1, 1); day <= EncodeDate(2002, 12, 31); ++day) {
            const TDate today = DecodeDate(static_cast<TDateTime>(day));
            const TBillingPeriod p = CurrentBillingPeriod(today, billingDay);
            const std::int64_t first = EncodeDate(p.first.year, p.first.month, p.first.day);
            const std::int64_t last = EncodeDate(p.last.year, p.last.month, p.last.day);
            // The period must contain the day it was asked for.
            ASSERT_LE(first, day);
            ASSERT_GE(last, day);
            // Example for billing day 31 and 15 April 1999: the period starts on 31 March. Asked
            // from 30 March, the next start is 31 March; asked from 31 March itself, it is 30
            // April, the day after the last day 29 April. A start day therefore never returns
            // itself, and periods join without gap or overlap.
            const TDate dayBefore = DecodeDate(static_cast<TDateTime>(first - 1));
            ASSERT_EQ(NextBillingPeriodStart(dayBefore, billingDay), p.first);
            ASSERT_EQ(NextBillingPeriodStart(p.first, billingDay),
                      DecodeDate(static_cast<TDateTime>(last + 1)));
        }
    }
}

TEST_F(LogMarkingTest, MenuPeriodsWriteTheRangeIntoTheFieldsAndMarkItsEntries) {
    const TLogDocument doc = Load(Dates);
    // The range ends on the given day, 20 November, so row 5 of 30 November stays out although it
    // is in the same month.
    const TPeriodMarking month = MarkPeriod(doc, TMarkPeriod::Month, {1999, 11, 20}, 1);
    EXPECT_EQ(month.von, "01.11.1999");
    EXPECT_EQ(month.bis, "20.11.1999");
    EXPECT_EQ(month.marking.block, (TRowBlock{1, 4}));

    // The period reaches into December, so row 6 of 01.12. is marked as well.
    const TPeriodMarking billing = MarkPeriod(doc, TMarkPeriod::BillingPeriod, {1999, 11, 10}, 10);
    EXPECT_EQ(billing.von, "10.11.1999");
    EXPECT_EQ(billing.bis, "09.12.1999");
    EXPECT_EQ(billing.marking.block, (TRowBlock{3, 6}));

    // No entry has this date: the field is still filled, but no row is marked.
    const TPeriodMarking today = MarkPeriod(doc, TMarkPeriod::Today, {1999, 11, 16}, 1);
    EXPECT_EQ(today.von, "16.11.1999");
    EXPECT_FALSE(MarkedRows(doc, today.marking.block));

    // "All" has no date range, so there is no "Von" to write into the field; the block runs from
    // the first to the last entry.
    const TPeriodMarking all = MarkPeriod(doc, TMarkPeriod::All, {1999, 11, 16}, 1);
    EXPECT_FALSE(all.von);
    EXPECT_EQ(all.marking.block, (TRowBlock{1, 6}));
}

TEST_F(LogMarkingTest, ScrollingAfterMarking) {
    const TLogDocument doc = Load(Dates); // 7 rows
    // Of 7 rows with 3 visible, row 4 on top shows rows 4 to 6, the end of the log. If everything
    // fits, row 1 is on top, since row 0 is the header; a log with only the header gives 0.
    EXPECT_EQ(TopRowAfterLoad(7, 3), 4);
    EXPECT_EQ(TopRowAfterLoad(7, 10), 1);
    EXPECT_EQ(TopRowAfterLoad(1, 10), 0);
    // Rows 2 to 6 do not fit into 3 visible rows; rows 5 and 6 do.
    EXPECT_EQ(TopRowAfterDateMarking(doc, TRowBlock{2, 3}, 3), 2);
    // An empty result means that the view need not be scrolled.
    EXPECT_EQ(TopRowAfterDateMarking(doc, TRowBlock{5, 6}, 3), std::nullopt);
    EXPECT_EQ(TopRowAfterDateMarking(doc, NothingMarked(doc), 3), std::nullopt);
    // The menu puts a block of two rows or more on top in any case.
    EXPECT_EQ(TopRowAfterPeriodMarking(doc, TRowBlock{5, 6}, 3), 5);
    // A single marked row is not enough for the menu to move the view.
    EXPECT_EQ(TopRowAfterPeriodMarking(doc, TRowBlock{6, 6}, 3), std::nullopt);
}

} // namespace
} // namespace kostolux
