// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogSummary.h"

#include "LogFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kostolux {
namespace {

using test::EntryLine;
using test::EntryText;
using test::LogHeaderLine;
using test::TFixtureEntry;

// The parameters are the columns that the summary adds up, plus the date. The name keeps the
// fixture's default because no sum depends on it.
TFixtureEntry E(const std::string& duration, int units, const std::string& amount,
                const std::string& date = "15.11.1999") {
    TFixtureEntry e;
    e.duration = duration;
    e.units = units;
    e.amount = amount;
    e.date = date;
    return e;
}

// Throws with the loader's message when the log can't be loaded, and GoogleTest reports that as a
// failure of the running test. Being a function with a return value, it couldn't use ASSERT_TRUE.
// The caller owns the temporary folder.
TLogDocument LoadLines(const test::TTempFolder& temp, const std::string& body) {
    const auto path = temp.Path() / "S.LOG";
    test::WriteBytes(path, LogHeaderLine + body);
    TLogLoadResult r = LoadLogDocument(path);
    if (!r.document)
        throw std::runtime_error(r.error);
    return std::move(*r.document);
}

// The expected fields are listed by position: first and last date, then total duration, units,
// amount and number of entries, then the averages of duration, units and amount.
struct TSummaryCase {
    const char* what;
    std::vector<TFixtureEntry> entries;
    TSummaryFields expected;
};
// GoogleTest finds this overload through the namespace of the type and prints the description
// instead of the raw bytes of the struct.
void PrintTo(const TSummaryCase& c, std::ostream* os) {
    *os << c.what;
}

class SummaryOfAllEntries : public ::testing::TestWithParam<TSummaryCase> {};

TEST_P(SummaryOfAllEntries, FillsEveryField) {
    test::TTempFolder temp;
    std::string body;
    for (const TFixtureEntry& e : GetParam().entries)
        body += EntryLine(e);
    const TLogDocument doc = LoadLines(temp, body);
    TSummaryFields fields;
    ApplySummary(UpdateSummary(doc, AllEntries(doc)), fields);
    EXPECT_EQ(fields, GetParam().expected) << GetParam().what;
}

// In the long case 5 * 23 hours and 10:03:04 make 125:03:04, or 450184 seconds; a sixth is
// 75030,67, cut to 20:50:30. Durations are truncated, amounts are rounded: 2 seconds over 3
// entries give 00:00:00, while 1,01 DM over 2 entries is 0,505 and becomes 0,51. Average units are
// rounded to 15 significant digits and lose a decimal part that is zero, so 6 / 2 is "3" and 501 /
// 6 is "83,5".
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryOfAllEntries,
    ::testing::Values(
        TSummaryCase{
            "one entry: 2 minutes 5 seconds",
            {E("00:02:05", 2, "0,24")},
            {"15.11.1999", "15.11.1999", "00:02:05", "2", "0,24", "1", "00:02:05", "2", "0,24"}},
        TSummaryCase{"125 hours in total: the hours go on beyond 24",
                     {E("23:00:00", 100, "24,00", "01.11.1999"), E("23:00:00", 100, "24,00"),
                      E("23:00:00", 100, "24,00"), E("23:00:00", 100, "24,00"),
                      E("23:00:00", 100, "24,00"), E("10:03:04", 1, "0,12", "30.11.1999")},
                     {"01.11.1999", "30.11.1999", "125:03:04", "501", "120,12", "6", "20:50:30",
                      "83,5", "20,02"}},
        TSummaryCase{
            "1 and 2 units average 1,5",
            {E("00:01:00", 1, "0,12"), E("00:02:00", 2, "0,24")},
            {"15.11.1999", "15.11.1999", "00:03:00", "3", "0,36", "2", "00:01:30", "1,5", "0,18"}},
        TSummaryCase{"a general number with 15 significant digits; seconds truncated",
                     {E("00:00:01", 3, "0,12"), E("00:00:01", 3, "0,12"), E("00:00:00", 4, "0,13")},
                     {"15.11.1999", "15.11.1999", "00:00:02", "10", "0,37", "3", "00:00:00",
                      "3,33333333333333", "0,12"}},
        TSummaryCase{
            "whole average without decimals",
            {E("00:01:00", 4, "1,00"), E("00:01:00", 2, "0,01")},
            {"15.11.1999", "15.11.1999", "00:02:00", "6", "1,01", "2", "00:01:00", "3", "0,51"}},
        TSummaryCase{"1000 DM and more move the amount: the cut cell reads what it holds",
                     {E("00:01:00", 1, "1000,00")},
                     {"15.11.1999", "15.11.1999", "00:01:00", "1", "1000,00", "1", "00:01:00", "1",
                      "1000,00"}}));

TEST(UpdateSummary, AnAmountWithADecimalPointIsSummedAsWithTheComma) {
    test::TTempFolder temp;
    const TLogDocument doc =
        LoadLines(temp, EntryLine(E("00:01:00", 2, "0.24")) + EntryLine(E("00:01:00", 1, "0,12")));
    EXPECT_EQ(UpdateSummary(doc, AllEntries(doc)).dm, "0,36");
}

// A cell that does not parse ends its row: what was added before it stays, the row counts.
TEST(UpdateSummary, AFailedCellSkipsTheRestOfItsRow) {
    test::TTempFolder temp;
    const std::string good = EntryLine(E("00:01:00", 1, "1,00"));
    std::string badDuration = EntryText(E("00:01:00", 1, "1,00"));
    // Offsets into the fixed columns of an entry: the duration begins at 33 with 8 characters, the
    // units at 46 with 3, the amount at 50 with 6. Each replacement has the length of what it
    // replaces, so the later columns stay in place.
    badDuration.replace(33, 8, "00:0x:00");
    std::string badUnits = EntryText(E("00:02:00", 1, "1,00"));
    badUnits.replace(46, 3, " x ");
    std::string badAmount = EntryText(E("00:04:00", 4, "1,00"));
    badAmount.replace(50, 6, "  1;00");
    // The lone line end adds a blank row. It contributes no values but still counts as an entry.
    const TLogDocument doc = LoadLines(temp, good + badDuration + "\r\n" + badUnits + "\r\n" +
                                                 badAmount + "\r\n" + "\r\n" + good);
    const TLogSummary s = UpdateSummary(doc, AllEntries(doc));
    // Minutes: 1 from the first row, none from the bad duration, 2 from the row with bad units, 4
    // from the row with the bad amount, 1 from the last. Units are 1 + 4 + 1 = 6, and only the two
    // good rows add their 1,00. The statistics differ here, as they leave unreadable rows out of
    // the count.
    EXPECT_EQ(s.dauer, "00:08:00");
    EXPECT_EQ(s.einheiten, "6");
    EXPECT_EQ(s.dm, "2,00");
    EXPECT_EQ(s.eintraege, "6");
    const auto totals = SumMarkedRows(doc, AllEntries(doc));
    ASSERT_TRUE(totals);
    EXPECT_EQ(*totals, (TLogTotals{8 * 60, 6, 2 * AmountUnitsPerDm, 6}));
}

// A 32-bit float running sum is off by Pfennigs after a few thousand entries.
TEST(UpdateSummary, TotalsOfALongLogAreExact) {
    test::TTempFolder temp;
    std::string body;
    for (int i = 0; i < 100000; ++i)
        body += EntryLine(E("00:00:07", 1, "0,12"));
    const TLogDocument doc = LoadLines(temp, body);
    const TLogSummary s = UpdateSummary(doc, AllEntries(doc));
    // 100000 * 0,12 is 12000 DM, and 700000 seconds are 194 hours, 26 minutes and 40 seconds.
    EXPECT_EQ(s.dm, "12000,00");
    EXPECT_EQ(s.dauer, "194:26:40");
    EXPECT_EQ(s.dDM, "0,12");
    EXPECT_EQ(s.dDauer, "00:00:07");
}

TEST(UpdateSummary, EmptyBlockEmptiesTheValueFieldsAndKeepsTheDates) {
    test::TTempFolder temp;
    const TLogDocument doc =
        LoadLines(temp, EntryLine(E("00:01:00", 1, "0,12")) + EntryLine(E("00:01:00", 1, "0,12")));
    // The seven "x" are leftovers of an earlier summary. They must be emptied, not kept, so that
    // old figures don't stand beside a block with no entries.
    TSummaryFields before{"05.11.1999", "06.11.1999", "x", "x", "x", "x", "x", "x", "x"};
    // Besides the block with nothing marked, these touch the header at row 0 from either end or
    // lie wholly behind the last row, which is 2.
    for (const TRowBlock block :
         {NothingMarked(doc), TRowBlock{0, 2}, TRowBlock{2, 0}, TRowBlock{5, 7}}) {
        const TLogSummary s = UpdateSummary(doc, block);
        EXPECT_FALSE(s.datumVon);
        EXPECT_FALSE(s.datumBis);
        TSummaryFields fields = before;
        ApplySummary(s, fields);
        EXPECT_EQ(fields, (TSummaryFields{"05.11.1999", "06.11.1999", "", "", "", "", "", "", ""}));
    }
}

// The header counts in RowCount, so a log without entries has one row. AllEntries then gives a
// block without entries, for which SumMarkedRows returns no value instead of zeros.
TEST(UpdateSummary, HeaderOnlyIsOneRowWithNothingMarked) {
    test::TTempFolder temp;
    const TLogDocument doc = LoadLines(temp, "");
    EXPECT_EQ(doc.RowCount(), 1);
    EXPECT_FALSE(SumMarkedRows(doc, AllEntries(doc)));
    TSummaryFields fields;
    ApplySummary(UpdateSummary(doc, AllEntries(doc)), fields);
    EXPECT_EQ(fields, TSummaryFields{});
}

TEST(UpdateSummary, DatesComeFromTheFirstAndLastMarkedRows) {
    test::TTempFolder temp;
    const TLogDocument doc = LoadLines(temp, EntryLine(E("00:01:00", 1, "0,12", "01.11.1999")) +
                                                 EntryLine(E("00:01:00", 1, "0,12", "02.11.1999")) +
                                                 EntryLine(E("00:01:00", 1, "0,12", "03.11.1999")));
    // The ends of a block may come in either order. {3, 2} is rows 2 and 3, and the earlier row
    // gives datumVon.
    const TLogSummary s = UpdateSummary(doc, TRowBlock{3, 2});
    EXPECT_EQ(s.datumVon, "02.11.1999");
    EXPECT_EQ(s.datumBis, "03.11.1999");
    EXPECT_EQ(s.eintraege, "2");
}

struct TNumberCase {
    long double value;
    const char* text;
};
void PrintTo(const TNumberCase& c, std::ostream* os) {
    *os << c.text;
}

class GeneralNumber : public ::testing::TestWithParam<TNumberCase> {};

TEST_P(GeneralNumber, HasUpTo15DigitsAndNoTrailingZeros) {
    EXPECT_EQ(FormatGeneralNumber(GetParam().value), GetParam().text);
}

// 2/3 is rounded in the 15th digit, hence the 7 at its end. 0.0001 is still written out, whereas
// 0.00001 changes to the form with an exponent. An integer of 15 digits fits as it is; 1.5e20 is
// too long for that and gets the exponent too.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralNumber,
    ::testing::Values(TNumberCase{3.0L, "3"}, TNumberCase{10.0L / 3.0L, "3,33333333333333"},
                      TNumberCase{1.5L, "1,5"}, TNumberCase{0.0L, "0"}, TNumberCase{-2.5L, "-2,5"},
                      TNumberCase{2.0L / 3.0L, "0,666666666666667"}, TNumberCase{0.0001L, "0,0001"},
                      TNumberCase{1.0L / 100000.0L, "1E-5"},
                      TNumberCase{123456789012345.0L, "123456789012345"},
                      TNumberCase{1.5e20L, "1,5E20"}));

TEST(SummaryFormats, TotalDurationKeepsItsHoursAndHasAtLeastEightCharacters) {
    EXPECT_EQ(FormatTotalDuration(0), "00:00:00");
    EXPECT_EQ(FormatTotalDuration(125), "00:02:05");
    EXPECT_EQ(FormatTotalDuration(5 * 3600 + 34 * 60 + 56), "05:34:56");
    EXPECT_EQ(FormatTotalDuration(125 * 3600 + 3 * 60 + 4), "125:03:04");
    // Unlike the total duration, a time of day wraps after 24 hours: 25:00:01 becomes 01:00:01.
    EXPECT_EQ(FormatTimeOfDaySeconds(25 * 3600 + 1), "01:00:01");
    // With 100000 units to one DM, 12345 is 0,12345 and rounds down, while 12500 is exactly 0,125
    // and rounds up to 0,13. The sign must survive even though the DM part is 0.
    EXPECT_EQ(FormatAmountUnits(-50000), "-0,50");
    EXPECT_EQ(FormatAmountUnits(12345), "0,12");
    EXPECT_EQ(FormatAmountUnits(12500), "0,13");
}

} // namespace
} // namespace kostolux
