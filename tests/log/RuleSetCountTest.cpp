// SPDX-License-Identifier: GPL-3.0-or-later
// Counts priced by a rule set, through the real counter on a simulated clock.
#include "log/CountSimulation.h"

#include <gtest/gtest.h>
#include <memory>

namespace kostolux {
namespace {

std::shared_ptr<const TRuleSet> Rules(const std::string& text) {
    TRuleSetReading r = ReadRuleSet(text);
    EXPECT_TRUE(r.ruleSet) << DescribeRuleSetError(r.error);
    return std::make_shared<const TRuleSet>(r.ruleSet ? *r.ruleSet : TRuleSet{});
}

// The City zone of the built-in tariff on days that are neither holidays nor special days.
const char* const CityMirror = R"(# City wie eingebaut, ohne Feiertage
name=City-Spiegel
currency_symbol=DM
default=(0.12,240)
on (monday..friday) between (5:00..8:59, 18:00..20:59) use (0.12, 150)
on (monday..friday) between (9:00..17:59) use (0.12, 90)
on (saturday..sunday) between (5:00..20:59) use (0.12, 150)
)";

TCostRequest Request(TDateTime start, std::int64_t seconds,
                     std::shared_ptr<const TRuleSet> set = nullptr) {
    TCostRequest r;
    r.zone = tzCity;
    r.start = start;
    r.durationMs = seconds * 1000;
    r.ruleSet = std::move(set);
    return r;
}

TDateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
    return EncodeDateTime(TDate{y, mo, d}, TTimeOfDay{h, mi, s, 0});
}

// Positions of the zone and tariff letters in a log line; the rest must agree.
std::string WithoutLetters(std::string line) {
    if (line.size() > 44) {
        line[42] = '_';
        line[44] = '_';
    }
    return line;
}

TEST(RuleSetCount, CityMirrorCountsExactlyAsTheBuiltInTariff) {
    const auto mirror = Rules(CityMirror);
    struct TCase {
        TDateTime start;
        std::int64_t seconds;
    };
    const TCase cases[] = {
        {At(1999, 11, 15, 22, 1, 13), 270},   // Monday, Mondschein
        {At(1999, 11, 16, 10, 0), 3600},      // Tuesday, Vormittag
        {At(1999, 11, 16, 8, 57), 600},       // Freizeit into Vormittag
        {At(1999, 11, 16, 17, 55), 1200},     // Nachmittag into Freizeit
        {At(1999, 11, 16, 20, 58), 900},      // Freizeit into Mondschein
        {At(1999, 11, 17, 1, 50), 1800},      // Mondschein into Nacht
        {At(1999, 11, 17, 4, 55), 600},       // Nacht into Freizeit
        {At(1999, 11, 19, 23, 50), 5 * 3600}, // Friday night into Saturday
        {At(1999, 11, 20, 4, 50), 3 * 3600},  // Saturday morning
        {At(1999, 11, 21, 20, 40), 4 * 3600}, // Sunday evening into Monday
        {At(2026, 12, 21, 13, 0), 7 * 3600},  // a workday of our time
        {At(2026, 12, 21, 12, 0), 0},         // no time at all: one unit
        {At(2026, 12, 21, 12, 0), 90},        // exactly one unit
        {At(2026, 12, 21, 12, 0), 25 * 3600}, // more than a day
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(FormatDateLong(c.start) + " " + FormatTime(c.start) + " +" +
                     std::to_string(c.seconds) + " s");
        const TCostResult builtIn = SimulateCount(Request(c.start, c.seconds));
        const TCostResult rules = SimulateCount(Request(c.start, c.seconds, mirror));
        EXPECT_EQ(rules.units, builtIn.units);
        EXPECT_EQ(rules.amountMilli, builtIn.amountMilli);
        EXPECT_EQ(rules.ruleSetAmount, builtIn.amountMilli * 10);
        EXPECT_EQ(WithoutLetters(rules.entryLine), WithoutLetters(builtIn.entryLine));
        EXPECT_EQ(rules.entryLine.substr(42, 1), "R");
    }
}

TEST(RuleSetCount, ChargesAsTheFileSays) {
    const auto set = Rules("name=Anbieter\ncurrency_symbol=EUR\ncurrency_digits=3\n"
                           "per_connection=0.0600\nminimum_costs=0.5\n"
                           "flat_init_costs=(0.1,120)\ndefault=(0.0390,60)\n"
                           "on () between () use (0.0100,60,600)\n");
    struct TCase {
        std::int64_t seconds;
        int units;
        TMoney amount;
        const char* what;
    };
    const TCase cases[] = {
        {0, 1, 5000, "the minimum before anything else"},
        // The unit that begins as the line goes is booked, as units are paid in advance.
        {300, 5, 600 + 1000 + 4 * 390, "flat 0.10 + 4 x 0.039 + 0.06 stays below the minimum"},
        {1200, 20, 600 + 1000 + 8 * 390 + 11 * 100, "after 600 s the cheaper rule"},
        {3600, 60, 600 + 1000 + 8 * 390 + 51 * 100, "an hour"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TCostResult r = SimulateCount(Request(At(2026, 12, 21, 10, 0), c.seconds, set));
        EXPECT_EQ(r.units, c.units);
        EXPECT_EQ(r.ruleSetAmount, std::max<TMoney>(c.amount, 5000));
        // The log keeps two decimals whatever the file shows.
        EXPECT_EQ(r.amountMilli, (std::max<TMoney>(c.amount, 5000) + 5) / 10 / 10 * 10);
    }
}

TEST(RuleSetCount, SkippingIdleTicksGivesWhatEveryTickGives) {
    const auto set = Rules("name=A\nflat_init_costs=(0.1,7)\ndefault=(0.0390,61)\n"
                           "on (monday..friday) between (21:00..5:00) use (0.0150,13)\n"
                           "on () between () use (0.0100,900,1800)\n");
    for (const TDateTime start : {At(2026, 12, 18, 20, 59, 30), At(2026, 12, 21, 4, 59, 59)}) {
        TCostRequest r = Request(start, 3 * 3600 + 17, set);
        r.bundling = true;
        const TCostResult fast = SimulateCount(r, TTickMode::Events);
        const TCostResult every = SimulateCount(r, TTickMode::Every);
        EXPECT_EQ(fast.entryLine, every.entryLine);
        EXPECT_EQ(fast.ruleSetAmount, every.ruleSetAmount);
    }
}

} // namespace
} // namespace kostolux
