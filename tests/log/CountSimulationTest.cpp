// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated count wakes the counter only at the ticks that can book something. It must
// give exactly what every single tick gives.
#include "log/CountSimulation.h"

#include <gtest/gtest.h>
#include <random>

namespace kostolux {
namespace {

// Runs a request through SimulateCount twice, once in mode Events and once in mode Every, and
// compares the entry line, both used allowances, the units and the amount. The run over every tick
// is the measure, so no expected numbers are written down, and a mistake common to both modes
// would not show. The fixed cases aim at boundaries, the random ones at mixtures of options. The
// comparisons do not stop at the first difference, and the caller's trace tells which request
// failed.
void ExpectSameCount(const TCostRequest& request) {
    const TCostResult fast = SimulateCount(request, TTickMode::Events);
    const TCostResult every = SimulateCount(request, TTickMode::Every);
    EXPECT_EQ(fast.entryLine, every.entryLine);
    EXPECT_EQ(fast.cityPlusUsed, every.cityPlusUsed);
    EXPECT_EQ(fast.tOnlineUsed, every.tOnlineUsed);
    EXPECT_EQ(fast.units, every.units);
    EXPECT_EQ(fast.amountMilli, every.amountMilli);
}

// Sets zone, start and duration only; the options and used allowances keep the defaults of
// TCostRequest.
TCostRequest Request(TTariffZone zone, const TDate& date, TTimeOfDay time, std::int64_t ms) {
    TCostRequest r;
    r.zone = zone;
    r.start = EncodeDateTime(date, time);
    r.durationMs = ms;
    return r;
}

TEST(SimulateCount, EdgeCasesAgreeWithEveryTick) {
    struct TCase {
        const char* what;
        TCostRequest request;
    };
    TCostRequest cityPlusEnd = Request(tzCity, {1999, 11, 16}, {10, 0, 0, 0}, 600000);
    cityPlusEnd.cityPlus = true;
    cityPlusEnd.cityPlusUsed = 395;
    cityPlusEnd.bundling = true;
    TCostRequest tOnlineAllowance = Request(tzTOnline, {1999, 11, 20}, {12, 0, 0, 0}, 1800000);
    tOnlineAllowance.tOnlineUsed = 111;
    // A tick is 988 ms, so 90 * 988 = 88920 ms ends the connection exactly on the 90th tick.
    const TCase cases[] = {
        {"zero duration", Request(tzCity, {1999, 11, 15}, {22, 1, 13, 0}, 0)},
        {"one tick", Request(tzCity, {1999, 11, 15}, {22, 1, 13, 0}, 988)},
        {"a unit boundary at a tick", Request(tzCity, {1999, 11, 15}, {10, 0, 0, 0}, 90 * 988)},
        {"over midnight into a holiday",
         Request(tzRegion200, {1999, 12, 23}, {23, 50, 0, 0}, 3600000)},
        {"Regional discount", Request(tzRegion50, {1999, 11, 16}, {14, 0, 0, 0}, 1500000)},
        {"CityPlus allowance runs out with bundling", cityPlusEnd},
        {"T-Online free minutes run out", tOnlineAllowance},
        {"T-Online over 24 hours",
         Request(tzTOnline, {1999, 11, 20}, {23, 0, 0, 0}, 25LL * 3600000 + 5000)},
        {"01802 forever", Request(tzService01802, {1999, 11, 15}, {10, 0, 0, 0}, 3600000)},
        {"01908 two-second units", Request(tzService01908, {1999, 11, 15}, {10, 0, 0, 0}, 300000)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSameCount(c.request);
    }
}

TEST(SimulateCount, RandomConnectionsAgreeWithEveryTick) {
    // The fixed seed lets a failing round be repeated.
    std::mt19937 random(19991115);
    const TTariffZone zones[] = {tzCity, tzRegion50, tzRegion200, tzTOnline, tzService01805};
    for (int i = 0; i < 300; ++i) {
        TCostRequest r;
        // The divisor must match the number of zones in the table.
        r.zone = zones[random() % 5];
        // 1999 and 2000, holidays and special days among them.
        r.start = EncodeDateTime({1999, 1, 1}, {0, 0, 0, 0}) + random() % 730 +
                  static_cast<double>(random() % 86400) / 86400.0;
        // Gives less than three hours, with odd milliseconds so that the end rarely falls on a
        // full second.
        r.durationMs = static_cast<std::int64_t>(random() % (3 * 3600)) * 1000 + random() % 1000;
        r.cityWeekend = random() % 2;
        r.cityPlus = random() % 2;
        r.isdn = random() % 2;
        r.bundling = random() % 2;
        r.cityPlusUsed = static_cast<int>(random() % 420);
        r.tOnlineUsed = static_cast<int>(random() % 121);
        SCOPED_TRACE(i);
        ExpectSameCount(r);
    }
}

} // namespace
} // namespace kostolux
