// SPDX-License-Identifier: GPL-3.0-or-later
// Period sums of the cost limit at their boundaries, and the limit's warnings over a run.
#include "log/CostLimit.h"

#include "StatisticsFixture.h"
#include "log/LogSummary.h"

#include <gtest/gtest.h>

namespace kostolux {
namespace {

using test::EntryAt;
using test::LineText;

// Checks which days a limit's period covers, what log entries add up to in it, and when the
// running count brings a warning or a reached limit. The fixture writes small logs into a
// temporary folder; SumLogFiles or TCostLimit reads them, and Update adds the running count and
// returns the events that are new. Settings are set before the first Update, and failures are
// taken after it. Amounts are whole numbers with 100000 to 1 DM, so 0,12 DM is 12000. D takes day,
// month and year, while TDate is built with the year first.
TDate D(int d, int m, int y) {
    return TDate{y, m, d};
}

// One row of the span table; first and last both belong to the period, so a single day has the
// same date in both.
struct TSpanCase {
    TLimitPeriod period;
    TDate day;
    int billingDay;
    TDate first, last;
};

TEST(CostLimitPeriod, SpansAtTheirBoundaries) {
    const TSpanCase cases[] = {
        // billing day 31 in 30-day and shorter months: the period begins on the last day
        {TLimitPeriod::Billing, D(29, 4, 2000), 31, D(31, 3, 2000), D(29, 4, 2000)},
        {TLimitPeriod::Billing, D(30, 4, 2000), 31, D(30, 4, 2000), D(30, 5, 2000)},
        {TLimitPeriod::Billing, D(29, 2, 2000), 31, D(29, 2, 2000), D(30, 3, 2000)},
        {TLimitPeriod::Billing, D(14, 11, 1999), 15, D(15, 10, 1999), D(14, 11, 1999)},
        {TLimitPeriod::Billing, D(15, 11, 1999), 15, D(15, 11, 1999), D(14, 12, 1999)},
        {TLimitPeriod::Billing, D(1, 1, 2000), 1, D(1, 1, 2000), D(31, 1, 2000)},
        {TLimitPeriod::Month, D(1, 2, 2000), 15, D(1, 2, 2000), D(29, 2, 2000)},
        {TLimitPeriod::Month, D(31, 12, 1999), 1, D(1, 12, 1999), D(31, 12, 1999)},
        {TLimitPeriod::Day, D(31, 12, 1999), 1, D(31, 12, 1999), D(31, 12, 1999)},
    };
    for (const TSpanCase& c : cases) {
        // On 29.4. with billing day 31 the span is 31.3. to 29.4., because April has no 31st and
        // the next period begins on 30.4.
        const TDaySpan span = LimitPeriodSpan(c.period, c.day, c.billingDay);
        EXPECT_EQ(span.first, c.first)
            << LimitPeriodName(c.period) << " " << c.day.day << "." << c.day.month;
        EXPECT_EQ(span.last, c.last)
            << LimitPeriodName(c.period) << " " << c.day.day << "." << c.day.month;
    }
}

class CostLimitSums : public ::testing::Test {
protected:
    // Writes the header line and then the body as given, so the body must bring its own line ends.
    std::filesystem::path Log(const std::string& name, const std::string& body) {
        const auto path = temp_.Path() / name;
        test::WriteBytes(path, std::string(LogHeader) + "\r\n" + body);
        return path;
    }
    test::TTempFolder temp_;
};

TEST_F(CostLimitSums, LoginDecidesThePeriodAtMidnightAndTheFirstOfTheMonth) {
    // A connection over midnight into the 1st counts on the day and in the month it began.
    const auto a =
        Log("A.LOG", LineText(EntryAt("31.03.2000", "23:58:00", "00:04:00", 3, "0,36")) +
                         LineText(EntryAt("01.04.2000", "00:00:00", "00:01:30", 1, "0,12")) +
                         LineText(EntryAt("01.04.2000", "23:59:59", "00:00:10", 1, "0,12")));
    // The name mixes Cyrillic, Greek and Japanese letters as UTF-8 bytes, so the sums also depend
    // on opening a file whose name is not ASCII. Its entries add seven units on 15.3. and seven on
    // 2.4.
    const auto b = Log("\xD0\x9B\xCE\xB1\xE6\x97\xA5.LOG",
                       LineText(EntryAt("15.03.2000", "10:00:00", "00:10:00", 7, "0,84")) +
                           LineText(EntryAt("02.04.2000", "10:00:00", "00:10:00", 7, "0,84")));
    struct TCase {
        TDate today;
        int billingDay;
        std::array<std::int64_t, 3> units; // billing period, month, day
        std::array<std::int64_t, 3> amount;
    };
    // On 1.4. with billing day 1 the month holds 2 + 7 = 9 units, since the entry of 2.4. lies in
    // the span although it is later than today. Billing day 31 adds the 3 units of 31.3. and gives
    // 12. On 30.3. the same billing day starts the period on 29.2., so only the 7 units of 15.3.
    // count.
    const TCase cases[] = {
        {D(31, 3, 2000), 1, {10, 10, 3}, {120000, 120000, 36000}},
        {D(1, 4, 2000), 1, {9, 9, 2}, {108000, 108000, 24000}},
        {D(2, 4, 2000), 1, {9, 9, 7}, {108000, 108000, 84000}},
        // billing day 31: the period of 1.4. began on 31.3.
        {D(1, 4, 2000), 31, {12, 9, 2}, {144000, 108000, 24000}},
        {D(30, 3, 2000), 31, {7, 10, 0}, {84000, 120000, 0}},
        // billing day 15: 15.3. to 14.4.
        {D(2, 4, 2000), 15, {19, 9, 7}, {228000, 108000, 84000}},
    };
    for (const TCase& c : cases) {
        const TLogSums sums = SumLogFiles({a, b}, c.today, c.billingDay);
        EXPECT_TRUE(sums.failures.empty());
        // The index p runs through used, units and amount alike, so the expected arrays must keep
        // the order of billing period, month and day.
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(sums.used[p].units, c.units[p])
                << c.today.day << "." << c.today.month << " Tag " << c.billingDay << " p" << p;
            EXPECT_EQ(sums.used[p].amount, c.amount[p])
                << c.today.day << "." << c.today.month << " Tag " << c.billingDay << " p" << p;
        }
    }
}

TEST_F(CostLimitSums, UnreadableLogIsReportedOnceAndTheOthersStillCount) {
    const auto good =
        Log("GUT.LOG", LineText(EntryAt("01.04.2000", "10:00:00", "00:01:30", 1, "0,12")));
    // A folder where a log file should be: no rights can read it as a file.
    const auto bad = temp_.Path() / "WEG.LOG";
    std::filesystem::create_directory(bad);
    TCostLimitSettings settings;
    // The day has an amount limit of 10 DM and no unit limit.
    settings.periods[static_cast<int>(TLimitPeriod::Day)] = {true, 100000 * 10, std::nullopt};
    // The lambda refers to the two local paths, so they must outlive the limit object; being
    // declared before it, they do.
    TCostLimit limit([&] { return std::vector<std::filesystem::path>{good, bad}; });
    limit.SetSettings(settings);
    // Without a running count Update still reads the logs, which is what brings the failure to
    // light.
    limit.Update(D(1, 4, 2000), std::nullopt);
    const auto first = limit.TakeNewFailures();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].find("WEG.LOG"), std::string::npos);
    EXPECT_EQ(limit.Used()[static_cast<int>(TLimitPeriod::Day)].units, 1);
    // After Refresh the same folder is still in the list, but a failure that was already taken
    // must not be reported a second time.
    limit.Refresh();
    limit.Update(D(1, 4, 2000), std::nullopt);
    EXPECT_TRUE(limit.TakeNewFailures().empty());
}

TEST_F(CostLimitSums, RunningCountWarnsOnceThenReachesOnceAndANewPeriodStartsAgain) {
    // 0,24 DM already logged today; a limit of 0,60 DM per day, warning at 80 % (0,48).
    const auto log =
        Log("K.LOG", LineText(EntryAt("01.04.2000", "10:00:00", "00:03:00", 2, "0,24")));
    TCostLimitSettings settings;
    // The warning threshold is 80 % of 60000, which is 48000.
    settings.periods[static_cast<int>(TLimitPeriod::Day)] = {true, 60000, std::nullopt};
    settings.periods[static_cast<int>(TLimitPeriod::Month)] = {true, std::nullopt, 100};
    // Counts the calls for the file list, which stand for the times the logs are read.
    int reads = 0;
    TCostLimit limit([&] {
        ++reads;
        return std::vector<std::filesystem::path>{log};
    });
    limit.SetSettings(settings);
    using K = TLimitEventKind;
    // Prices each unit at 12000. The login stays on 1.4. unless given, so a later today stands for
    // a count that has run past midnight.
    const auto run = [&](const TDate& today, std::int64_t units, TDate login = D(1, 4, 2000)) {
        return limit.Update(today, TRunningCount{login, units, units * 12000});
    };
    EXPECT_TRUE(run(D(1, 4, 2000), 1).empty()); // 0,36
    // 24000 logged plus 2 * 12000 is exactly 48000, so meeting the threshold is enough for the
    // warning.
    auto e = run(D(1, 4, 2000), 2);             // 0,48 = 80 %
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, K::Warning);
    EXPECT_EQ(e[0].message, "Das Kostenlimit für den Tag ist zu 80 % erreicht:\r0,48 von 0,60 DM.");
    EXPECT_TRUE(run(D(1, 4, 2000), 2).empty());
    e = run(D(1, 4, 2000), 3); // 0,60
    // Ends the test here if no event came, since the next lines read e[0].
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, K::Reached);
    EXPECT_EQ(e[0].period, TLimitPeriod::Day);
    EXPECT_EQ(e[0].message, "Das Kostenlimit für den Tag ist erreicht:\r0,60 von 0,60 DM.");
    EXPECT_TRUE(run(D(1, 4, 2000), 4).empty());
    EXPECT_EQ(reads, 1); // the logs are read once, the running count added per tick
    ASSERT_TRUE(limit.Nearest());
    // The day stands at 24000 + 48000 = 72000 of 60000, the month only at 2 + 4 = 6 of 100 units,
    // so the day is the nearest limit.
    EXPECT_EQ(limit.Nearest()->Text(), "Limit: 0,72 von 0,60 DM (Tag)");
    // The next day is a new period: the count begun yesterday counts in the month only.
    EXPECT_TRUE(run(D(2, 4, 2000), 4).empty());
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(limit.Used()[static_cast<int>(TLimitPeriod::Day)].amount, 0);
    EXPECT_EQ(limit.Nearest()->Text(), "Limit: 6 von 100 Einheiten (Monat)");
    // A count begun on 2.4. brings 48000 into the new day, and the warning comes again because it
    // is kept per period.
    e = limit.Update(D(2, 4, 2000), TRunningCount{D(2, 4, 2000), 4, 48000});
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, K::Warning);
    // Units: 80 of 100 in the month.
    e = limit.Update(D(2, 4, 2000), TRunningCount{D(2, 4, 2000), 78, 5000});
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].units, true);
    EXPECT_EQ(e[0].message,
              "Das Kostenlimit für den Monat ist zu 80 % erreicht:\r80 von 100 Einheiten.");
}

TEST_F(CostLimitSums, AcknowledgedLimitIsNotReportedAgainInItsPeriod) {
    const auto log =
        Log("K.LOG", LineText(EntryAt("01.04.2000", "10:00:00", "00:30:00", 20, "2,40")));
    TCostLimitSettings settings;
    // The limit is 2,00 DM and the log already holds 2,40 DM, so the month is over it before any
    // count starts.
    settings.periods[static_cast<int>(TLimitPeriod::Month)] = {true, 200000, std::nullopt};
    TCostLimit limit([&] { return std::vector<std::filesystem::path>{log}; });
    limit.SetSettings(settings);
    // Without a count nothing is reported; the first count in the period is told.
    EXPECT_TRUE(limit.Update(D(5, 4, 2000), std::nullopt).empty());
    // The first count meets a limit already passed and gets one event, not a warning and a reached
    // event together.
    EXPECT_EQ(limit.Update(D(5, 4, 2000), TRunningCount{D(5, 4, 2000), 1, 12000}).size(), 1u);
    TCostLimit asked([&] { return std::vector<std::filesystem::path>{log}; });
    asked.SetSettings(settings);
    asked.Update(D(5, 4, 2000), std::nullopt); // the dial question looks before it dials
    // The acknowledgement comes after an Update, when the sums of the period are known to the
    // object.
    asked.AcknowledgeReached();
    EXPECT_TRUE(asked.Update(D(5, 4, 2000), TRunningCount{D(5, 4, 2000), 1, 12000}).empty());
    // Next month the limit is watched again.
    EXPECT_TRUE(asked.Update(D(1, 5, 2000), TRunningCount{D(1, 5, 2000), 1, 12000}).empty());
    // The count jumps from 12000 to 204000, past both 160000 and 200000, and still gives a single
    // event.
    EXPECT_EQ(asked.Update(D(1, 5, 2000), TRunningCount{D(1, 5, 2000), 17, 204000}).size(), 1u);
}

TEST(CostLimitAmounts, ParseAndFormat) {
    // No value means the text is refused: zero, a negative number, three decimals, a comma without
    // digits behind it, or seven digits. Comma and point both separate decimals, and blanks around
    // the number are ignored.
    const std::pair<const char*, std::optional<std::int64_t>> parse[] = {
        {"50", 5000000},          {"50,00", 5000000},  {"0,24", 24000},        {"0.5", 50000},
        {" 1,2 ", 120000},        {"0", std::nullopt}, {"0,00", std::nullopt}, {"-1", std::nullopt},
        {"1,234", std::nullopt},  {"", std::nullopt},  {"abc", std::nullopt},  {"1,", std::nullopt},
        {"1234567", std::nullopt}};
    for (const auto& [text, value] : parse)
        EXPECT_EQ(ParseLimitAmount(text), value) << text;
    EXPECT_EQ(FormatLimitAmount(1234000), "12,34");
    EXPECT_EQ(FormatLimitAmount(-120000), "-1,20");
    EXPECT_EQ(FormatLimitAmount(10800), "0,11"); // 0,108 rounds like the display
    EXPECT_EQ(FormatLimitAmount(0), "0,00");
}

} // namespace
} // namespace kostolux
