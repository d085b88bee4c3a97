// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DateTime.h"

#include <gtest/gtest.h>

namespace kostolux {
namespace {

// Pins the conversions between day numbers and calendar dates, times and German text. Whole days
// count from 30.12.1899 and the fraction carries the time of day, so date and time are both
// decoded from one rounded value.
TEST(DateTime, DayZeroAndKnownDates) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(1999, 11, 15), 36479);
    EXPECT_EQ(DecodeDate(36479.75), (TDate{1999, 11, 15}));
    EXPECT_EQ(DecodeDate(-1.0), (TDate{1899, 12, 29}));
    EXPECT_EQ(GermanWeekdayAbbrev(36479.0), "Mo");
    EXPECT_EQ(GermanWeekdayAbbrev(EncodeDate(2000, 2, 29)), "Di");
    EXPECT_EQ(GermanWeekdayAbbrev(0.0), "Sa");
}

TEST(DateTime, SplittingRoundsToTheMillisecondFirst) {
    // 90 seconds as a day fraction is not exact in binary; it must never read 1:29.
    const TDateTime ninety = 90.0 / 86400.0;
    EXPECT_EQ(DecodeTime(ninety), (TTimeOfDay{0, 1, 30, 0}));
    // 22:00:00 plus 1 minute, 13 seconds and 270 seconds (4:30) is 22:05:43; the added fractions
    // carry binary error that must not cost a second.
    const TDateTime sum = 36479.0 + 22.0 / 24 + 1.0 / 1440 + 13.0 / 86400 + 270.0 / 86400;
    EXPECT_EQ(FormatTime(sum), "22:05:43");
    // Just before midnight rounds into the next day, date and time together.
    const TDateTime late = 36479.0 + (86400.0 - 0.0002) / 86400.0;
    EXPECT_EQ(FormatTime(late), "00:00:00");
    EXPECT_EQ(DecodeDate(late), (TDate{1999, 11, 16}));
}

TEST(DateTime, FormatsAndParses) {
    const TDateTime t = EncodeDateTime(TDate{1999, 5, 4}, TTimeOfDay{7, 8, 9, 0});
    EXPECT_EQ(FormatDateLong(t), "04.05.1999");
    EXPECT_EQ(FormatDateShort(t), "04.05.99");
    EXPECT_EQ(FormatTime(t), "07:08:09");
    // The two-digit year 99 lands in 2099 unless the caller passes 1900 as the century.
    EXPECT_EQ(ParseDate("04.05.99"), (TDate{2099, 5, 4}));
    EXPECT_EQ(ParseDate("04.05.99", 1900), (TDate{1999, 5, 4}));
    EXPECT_EQ(ParseDate("31.02.1999"), std::nullopt);
    EXPECT_EQ(ParseDate("29.02.2000"), (TDate{2000, 2, 29}));
    EXPECT_EQ(ParseDate("1.2"), std::nullopt);
    // Exact comparison: 4 minutes 30 seconds are 270 seconds, and the parser must arrive at the
    // same double as this division.
    EXPECT_EQ(ParseTimeOfDay("00:04:30"), 270.0 / 86400.0);
    EXPECT_EQ(ParseTimeOfDay("24:00:00"), std::nullopt);
    EXPECT_EQ(ParseTimeOfDay("ab:cd:ef"), std::nullopt);
}

} // namespace
} // namespace kostolux
