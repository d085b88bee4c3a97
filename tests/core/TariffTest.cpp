// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Tariff.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kostolux {
namespace {

// Ordinary days without any calendar entry.
constexpr TDate Wednesday{1999, 11, 17};
constexpr TDate Saturday{1999, 11, 13};
constexpr TDate Sunday{1999, 11, 14};

// One row of the table below. Rows are filled by position, so the order of the fields is part of
// the table: swapping two neighbouring flags or the two counters would still compile and quietly
// change what the rows test.
struct UnitCase final {
    // Used as the test name, so it must be unique within the table and consist of letters, digits
    // and underscores.
    const char* name;
    TDate date;
    TTimeOfDay time;
    TTariffZone zone;
    // Turns Freizeit into Mondschein in the City and T-Online zones on a Saturday: 10:00 goes from
    // 150 to 240 seconds. On the workday and in Region50 the cases expect no change.
    bool cityWeekend = false;
    // Has an effect from 5:00 to 20:59 while the allowance lasts, and in the City and T-Online
    // zones only. At 21:30 and 4:00 the cases expect the normal period again, and with cityWeekend
    // on a Saturday Mondschein goes first.
    bool cityPlus = false;
    // Makes a difference for Region200 on a workday, where 14:00 gives 30 seconds instead of 20.
    // On the holidays and special days tested the length stays at 60.
    bool isdn = false;
    // Compared with the allowance as "less than": 29 of 30 still gives a CityPlus unit, 30 of 30
    // does not, and neither does 0 of 0.
    int used = 0;
    int allowance = 0;
    TUnitGrant expected;
};

// Prints the name instead of the raw bytes that GoogleTest would show for a type it cannot print.
// It is found through the namespace of UnitCase and has to stay there.
void PrintTo(const UnitCase& c, std::ostream* os) {
    *os << c.name;
}

class DecideUnitTest : public ::testing::TestWithParam<UnitCase> {};

// Copies a row into a query and compares the three parts of the grant one by one, so that a
// failure shows which of them is off.
TEST_P(DecideUnitTest, GrantsLetterHintAndLength) {
    const UnitCase& c = GetParam();
    TUnitQuery q;
    q.zone = c.zone;
    // Date and time merge into one moment, from which DecideUnit has to recover the day and the
    // hour. Rows such as 1:59:59 and 2:00:00 check that the last second of an hour is not rounded
    // into the next period.
    q.now = EncodeDateTime(c.date, c.time);
    q.cityWeekend = c.cityWeekend;
    q.cityPlus = c.cityPlus;
    q.isdn = c.isdn;
    q.cityPlusUsed = c.used;
    q.cityPlusAllowance = c.allowance;
    // CityPlus is settled ahead of Nacht. On 24.05.1999, a holiday and special day, Nacht runs to
    // 5:59, yet 5:30 with an open allowance gives P and 90 seconds.
    const TUnitGrant g = DecideUnit(q);
    EXPECT_EQ(g.letter, c.expected.letter);
    // The hint tells more than the letter. On 28.12.1999 at 10:00 Region50 and Region200 both give
    // F for 60 seconds, but only Region200 adds "/Feiertag", because it changes to its holiday row
    // on special days.
    EXPECT_EQ(g.hint, c.expected.hint);
    // The length depends on the zone as well as the period: Freizeit lasts 150 seconds in City and
    // 60 in Region50.
    EXPECT_EQ(g.seconds, c.expected.seconds);
}

// clang-format off
const UnitCase UnitCases[] = {
    // Workday hour boundaries, City.
    {"City_Wd_0159", Wednesday, {1, 59, 59}, tzCity, false, false, false, 0, 0, {"M", "Mondschein", 240}},
    {"City_Wd_0200", Wednesday, {2, 0, 0}, tzCity, false, false, false, 0, 0, {"$", "Nacht", 240}},
    {"City_Wd_0459", Wednesday, {4, 59, 59}, tzCity, false, false, false, 0, 0, {"$", "Nacht", 240}},
    {"City_Wd_0500", Wednesday, {5, 0, 0}, tzCity, false, false, false, 0, 0, {"F", "Freizeit", 150}},
    {"City_Wd_0859", Wednesday, {8, 59, 59}, tzCity, false, false, false, 0, 0, {"F", "Freizeit", 150}},
    {"City_Wd_0900", Wednesday, {9, 0, 0}, tzCity, false, false, false, 0, 0, {"V", "Vormittag", 90}},
    {"City_Wd_1159", Wednesday, {11, 59, 59}, tzCity, false, false, false, 0, 0, {"V", "Vormittag", 90}},
    {"City_Wd_1200", Wednesday, {12, 0, 0}, tzCity, false, false, false, 0, 0, {"N", "Nachmittag", 90}},
    {"City_Wd_1759", Wednesday, {17, 59, 59}, tzCity, false, false, false, 0, 0, {"N", "Nachmittag", 90}},
    {"City_Wd_1800", Wednesday, {18, 0, 0}, tzCity, false, false, false, 0, 0, {"F", "Freizeit", 150}},
    {"City_Wd_2059", Wednesday, {20, 59, 59}, tzCity, false, false, false, 0, 0, {"F", "Freizeit", 150}},
    {"City_Wd_2100", Wednesday, {21, 0, 0}, tzCity, false, false, false, 0, 0, {"M", "Mondschein", 240}},
    {"City_Wd_2359", Wednesday, {23, 59, 59}, tzCity, false, false, false, 0, 0, {"M", "Mondschein", 240}},
    // CityWeekend is ignored on workdays.
    {"City_Wd_1000_CityWeekend", Wednesday, {10, 0, 0}, tzCity, true, false, false, 0, 0, {"V", "Vormittag", 90}},

    // Saturday and Sunday, City.
    {"City_Sa_1000", Saturday, {10, 0, 0}, tzCity, false, false, false, 0, 0, {"F", "Freizeit", 150}},
    {"City_Sa_1000_CityWeekend", Saturday, {10, 0, 0}, tzCity, true, false, false, 0, 0, {"M", "Mondschein", 240}},
    {"City_Sa_0459", Saturday, {4, 59, 0}, tzCity, false, false, false, 0, 0, {"M", "Mondschein", 240}},
    {"City_Sa_0300", Saturday, {3, 0, 0}, tzCity, false, false, false, 0, 0, {"M", "Mondschein", 240}},
    {"City_Sa_0500", Saturday, {5, 0, 0}, tzCity, false, false, false, 0, 0, {"F", "Freizeit", 150}},
    {"City_Sa_2059", Saturday, {20, 59, 0}, tzCity, false, false, false, 0, 0, {"F", "Freizeit", 150}},
    {"City_Sa_2100", Saturday, {21, 0, 0}, tzCity, false, false, false, 0, 0, {"M", "Mondschein", 240}},
    {"City_Su_1400", Sunday, {14, 0, 0}, tzCity, false, false, false, 0, 0, {"F", "Freizeit", 150}},

    // Regional and Deutschland: no Mondschein, one day period, ISDN row.
    {"Reg_Sa_1000", Saturday, {10, 0, 0}, tzRegion50, false, false, false, 0, 0, {"F", "Freizeit", 60}},
    {"Reg_Sa_1000_CityWeekend", Saturday, {10, 0, 0}, tzRegion50, true, false, false, 0, 0, {"F", "Freizeit", 60}},
    {"Reg_Wd_0100", Wednesday, {1, 0, 0}, tzRegion50, false, false, false, 0, 0, {"F", "Freizeit", 60}},
    {"Reg_Wd_0300", Wednesday, {3, 0, 0}, tzRegion50, false, false, false, 0, 0, {"$", "Nacht", 120}},
    {"Reg_Wd_1000", Wednesday, {10, 0, 0}, tzRegion50, false, false, false, 0, 0, {"V", "Tag", 30}},
    {"Reg_Wd_1400", Wednesday, {14, 0, 0}, tzRegion50, false, false, false, 0, 0, {"V", "Tag", 30}},
    {"Reg_Wd_2200", Wednesday, {22, 0, 0}, tzRegion50, false, false, false, 0, 0, {"F", "Freizeit", 60}},
    {"De_Wd_1400", Wednesday, {14, 0, 0}, tzRegion200, false, false, false, 0, 0, {"V", "Tag", 20}},
    {"De_Wd_1400_Isdn", Wednesday, {14, 0, 0}, tzRegion200, false, false, true, 0, 0, {"V", "Tag", 30}},
    {"De_Wd_0300_Isdn", Wednesday, {3, 0, 0}, tzRegion200, false, false, true, 0, 0, {"$", "Nacht", 120}},

    // 25.12.1999, holiday on a Saturday.
    {"Reg_Hol_1400", {1999, 12, 25}, {14, 0, 0}, tzRegion50, false, false, false, 0, 0, {"F", "Freizeit/Feiertag", 60}},
    {"De_Hol_1400_Isdn", {1999, 12, 25}, {14, 0, 0}, tzRegion200, false, false, true, 0, 0, {"F", "Freizeit/Feiertag", 60}},
    {"City_Hol_2200", {1999, 12, 25}, {22, 0, 0}, tzCity, false, false, false, 0, 0, {"M", "Mondschein/Feiertag", 240}},

    // 24.05.1999, Monday, holiday and special day: the Nacht hours run 2:00 to 5:59.
    {"City_HolSp_0300", {1999, 5, 24}, {3, 0, 0}, tzCity, false, false, false, 0, 0, {"$", "Nacht/Feiertag", 240}},
    {"City_HolSp_0300_CityWeekend", {1999, 5, 24}, {3, 0, 0}, tzCity, true, false, false, 0, 0, {"M", "Mondschein/Feiertag", 240}},
    {"City_HolSp_0159", {1999, 5, 24}, {1, 59, 0}, tzCity, false, false, false, 0, 0, {"M", "Mondschein/Feiertag", 240}},
    {"City_HolSp_0559", {1999, 5, 24}, {5, 59, 0}, tzCity, false, false, false, 0, 0, {"$", "Nacht/Feiertag", 240}},
    {"City_HolSp_0600", {1999, 5, 24}, {6, 0, 0}, tzCity, false, false, false, 0, 0, {"F", "Freizeit/Feiertag", 150}},

    // 28.12.1999, Tuesday, special day only.
    {"City_Sp_1000", {1999, 12, 28}, {10, 0, 0}, tzCity, false, false, false, 0, 0, {"V", "Vormittag", 90}},
    {"City_Sp_0300", {1999, 12, 28}, {3, 0, 0}, tzCity, false, false, false, 0, 0, {"$", "Nacht", 240}},
    {"Reg_Sp_1000", {1999, 12, 28}, {10, 0, 0}, tzRegion50, false, false, false, 0, 0, {"F", "Freizeit", 60}},
    {"Reg_Sp_0300", {1999, 12, 28}, {3, 0, 0}, tzRegion50, false, false, false, 0, 0, {"$", "Nacht", 120}},
    {"Reg_Sp_0300_CityWeekend", {1999, 12, 28}, {3, 0, 0}, tzRegion50, true, false, false, 0, 0, {"$", "Nacht", 120}},
    {"Reg_Sp_0559", {1999, 12, 28}, {5, 59, 0}, tzRegion50, false, false, false, 0, 0, {"$", "Nacht", 120}},
    {"Reg_Sp_0159", {1999, 12, 28}, {1, 59, 0}, tzRegion50, false, false, false, 0, 0, {"F", "Freizeit", 60}},
    {"De_Sp_1000", {1999, 12, 28}, {10, 0, 0}, tzRegion200, false, false, false, 0, 0, {"F", "Freizeit/Feiertag", 60}},
    {"De_Sp_0300", {1999, 12, 28}, {3, 0, 0}, tzRegion200, false, false, false, 0, 0, {"$", "Nacht/Feiertag", 60}},
    {"De_Sp_1000_Isdn", {1999, 12, 28}, {10, 0, 0}, tzRegion200, false, false, true, 0, 0, {"F", "Freizeit/Feiertag", 60}},

    // 12.06.1999, Saturday and special day: no Nacht rule on weekends.
    {"City_SaSp_0300", {1999, 6, 12}, {3, 0, 0}, tzCity, false, false, false, 0, 0, {"M", "Mondschein", 240}},
    {"City_SaSp_1000", {1999, 6, 12}, {10, 0, 0}, tzCity, false, false, false, 0, 0, {"F", "Freizeit", 150}},
    {"De_SaSp_0300", {1999, 6, 12}, {3, 0, 0}, tzRegion200, false, false, false, 0, 0, {"F", "Freizeit/Feiertag", 60}},

    // CityPlus.
    {"City_CP_Below", Wednesday, {10, 0, 0}, tzCity, false, true, false, 29, 30, {"P", "CityPlus-Tarif", 90}},
    {"City_CP_AtAllowance", Wednesday, {10, 0, 0}, tzCity, false, true, false, 30, 30, {"V", "Vormittag", 90}},
    {"City_CP_NoAllowance", Wednesday, {10, 0, 0}, tzCity, false, true, false, 0, 0, {"V", "Vormittag", 90}},
    {"City_CP_Unchecked", Wednesday, {10, 0, 0}, tzCity, false, false, false, 0, 30, {"V", "Vormittag", 90}},
    {"City_CP_2130", Wednesday, {21, 30, 0}, tzCity, false, true, false, 0, 30, {"M", "Mondschein", 240}},
    {"City_CP_0400", Wednesday, {4, 0, 0}, tzCity, false, true, false, 0, 30, {"$", "Nacht", 240}},
    {"City_CP_0500", Wednesday, {5, 0, 0}, tzCity, false, true, false, 0, 30, {"P", "CityPlus-Tarif", 90}},
    {"City_CP_2059", Wednesday, {20, 59, 0}, tzCity, false, true, false, 0, 30, {"P", "CityPlus-Tarif", 90}},
    {"City_CP_Sa_CityWeekend", Saturday, {10, 0, 0}, tzCity, true, true, false, 0, 30, {"M", "Mondschein", 240}},
    {"City_CP_Holiday", {1999, 12, 25}, {10, 0, 0}, tzCity, false, true, false, 0, 30, {"P", "CityPlus-Tarif", 90}},
    {"City_CP_HolSp_0530", {1999, 5, 24}, {5, 30, 0}, tzCity, false, true, false, 0, 30, {"P", "CityPlus-Tarif", 90}},
    {"Reg_CP", Wednesday, {10, 0, 0}, tzRegion50, false, true, false, 0, 30, {"V", "Tag", 30}},

    // T-Online: City rows, no CityPlus on holidays.
    {"TOn_Hol_CP", {1999, 12, 24}, {10, 0, 0}, tzTOnline, false, true, false, 0, 30, {"F", "Freizeit/Feiertag", 150}},
    {"TOn_Sa_CP", Saturday, {10, 0, 0}, tzTOnline, false, true, false, 0, 30, {"P", "CityPlus-Tarif", 90}},
    {"TOn_Sa_CityWeekend", Saturday, {10, 0, 0}, tzTOnline, true, false, false, 0, 0, {"M", "Mondschein", 240}},
    {"TOn_Wd_1000", Wednesday, {10, 0, 0}, tzTOnline, false, false, false, 0, 0, {"V", "Vormittag", 90}},
    {"TOn_Wd_1400", Wednesday, {14, 0, 0}, tzTOnline, false, false, false, 0, 0, {"N", "Nachmittag", 90}},
    {"TOn_Sp_1000", {1999, 12, 28}, {10, 0, 0}, tzTOnline, false, false, false, 0, 0, {"V", "Vormittag", 90}},

    // Service numbers ignore day, time and offers.
    {"Svc01908_Sa", Saturday, {3, 0, 0}, tzService01908, true, true, true, 0, 30, {"S", "Servicenummer", 2}},
    {"Svc01908_Wd", Wednesday, {14, 0, 0}, tzService01908, false, false, false, 0, 0, {"S", "Servicenummer", 2}},
    {"Svc01802", {1999, 12, 25}, {10, 0, 0}, tzService01802, false, false, false, 0, 0, {"S", "Servicenummer", 100}},
    {"Svc01907", Wednesday, {10, 0, 0}, tzService01907, false, false, false, 0, 0, {"S", "Servicenummer", 3}},

    // After 2000 the calendar lists no longer apply; weekends still do.
    {"De_2001_Fr_2812", {2001, 12, 28}, {10, 0, 0}, tzRegion200, false, false, false, 0, 0, {"V", "Tag", 20}},
    {"City_2001_Tu_2512", {2001, 12, 25}, {10, 0, 0}, tzCity, false, false, false, 0, 0, {"V", "Vormittag", 90}},
    {"City_2001_Sa", {2001, 6, 16}, {10, 0, 0}, tzCity, false, false, false, 0, 0, {"F", "Freizeit", 150}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, DecideUnitTest, ::testing::ValuesIn(UnitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks which table row is read, apart from the period. Two rows can hold the same number of
// seconds, so the unit cases alone would not notice a wrong row.
TEST(DecidePeriodTest, ChoosesTableRow) {
    const TDate holiday{1999, 12, 25};
    const TDate special{1999, 12, 28};
    // T-Online has no rows of its own and shares those of City, including the one for holidays.
    EXPECT_EQ(DecidePeriod(tzTOnline, holiday, 10, false, false).row, trCityHoliday);
    // A special day that is not a holiday leaves City and T-Online in the ordinary row.
    EXPECT_EQ(DecidePeriod(tzTOnline, special, 10, false, false).row, trCity);
    EXPECT_EQ(DecidePeriod(tzCity, holiday, 10, false, true).row, trCityHoliday);
    // In Region50 a special day changes the period but not the row: the unit cases expect Freizeit
    // with 60 seconds instead of Tag with 30, both read from trRegional.
    EXPECT_EQ(DecidePeriod(tzRegion50, special, 10, false, false).row, trRegional);
    // The holiday row wins over the last flag. On the ordinary Wednesday below, the same flag
    // moves Region200 from trDeutschland to trRegional.
    EXPECT_EQ(DecidePeriod(tzRegion200, special, 10, false, true).row, trDeutschlandHoliday);
    EXPECT_EQ(DecidePeriod(tzRegion200, Wednesday, 10, false, true).row, trRegional);
    EXPECT_EQ(DecidePeriod(tzRegion200, Wednesday, 10, false, false).row, trDeutschland);
    // This flag follows the row, not the list of holidays: 28.12.1999 is a special day only, and
    // it is still set for Region200.
    EXPECT_TRUE(DecidePeriod(tzRegion200, special, 10, false, false).holidayRow);
    EXPECT_FALSE(DecidePeriod(tzRegion200, Wednesday, 10, false, true).holidayRow);
}

// A zone chosen in the menu, an index that may replace it, and the outcome.
struct ZoneCase final {
    TTariffZone menu;
    // No value, 0 and negative numbers all mean that nothing overrides the menu.
    std::optional<int> index;
    TZoneDecision expected;
};

// Spells out a missing index as "none", which keeps it apart from index 0 in the output.
void PrintTo(const ZoneCase& c, std::ostream* os) {
    *os << "menu " << c.menu << ", index " << (c.index ? std::to_string(*c.index) : "none");
}

class DecideZoneTest : public ::testing::TestWithParam<ZoneCase> {};

// A positive index replaces the menu zone altogether: menu Region50 with index 11 gives City.
// Numbers past the known range do not fall back to the menu; 14 and 99 both give T-Online.
TEST_P(DecideZoneTest, MapsProfileIndex) {
    const ZoneCase& c = GetParam();
    const TZoneDecision d = DecideZone(c.menu, c.index);
    EXPECT_EQ(d.zone, c.expected.zone);
    // Expected for 11 and 13, the City and T-Online entries with CityPlus. Their neighbours 12 and
    // 14 give T-Online without it, so an index off by one shows up here even where the zone
    // agrees.
    EXPECT_EQ(d.checkCityPlus, c.expected.checkCityPlus);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DecideZoneTest, ::testing::Values(
    ZoneCase{tzRegion200, std::nullopt, {tzRegion200, false}},
    ZoneCase{tzRegion200, 0, {tzRegion200, false}},
    ZoneCase{tzService01805, -1, {tzService01805, false}},
    ZoneCase{tzRegion200, 1, {tzCity, false}},
    ZoneCase{tzCity, 2, {tzRegion50, false}},
    ZoneCase{tzCity, 3, {tzRegion200, false}},
    ZoneCase{tzCity, 4, {tzService01802, false}},
    ZoneCase{tzCity, 7, {tzService01901, false}},
    ZoneCase{tzCity, 10, {tzService01908, false}},
    ZoneCase{tzRegion50, 11, {tzCity, true}},
    ZoneCase{tzCity, 12, {tzTOnline, false}},
    ZoneCase{tzCity, 13, {tzTOnline, true}},
    ZoneCase{tzCity, 14, {tzTOnline, false}},
    ZoneCase{tzCity, 99, {tzTOnline, false}}));
// clang-format on

// Every day from 1998 to 2001 that the calendar marks, in order.
std::vector<TDate> MarkedDays(bool (*predicate)(const TDate&)) {
    // Filled in date order and without duplicates, which lets the callers compare it directly with
    // a sorted list.
    std::vector<TDate> result;
    // The calendar lists lie in 1999 and 2000. The full years on either side are walked too, so
    // that a check of day and month that ignores the year would add dates and fail.
    for (std::int64_t day = EncodeDate(1998, 1, 1); day <= EncodeDate(2001, 12, 31); ++day) {
        // A whole day number is midnight of that day, so the conversion to a date involves no
        // rounding.
        const TDate date = DecodeDate(static_cast<double>(day));
        if (predicate(date))
            result.push_back(date);
    }
    return result;
}

// Compares the whole result, so a date marked by mistake fails as surely as a missing one.
TEST(CalendarTest, HolidaysAreExactlyTheListedDates) {
    // The list is not the same for both years: 1 January is in it for 2000 but not for 1999.
    // Easter Sunday, 4.4.1999, is absent as well, being covered by the weekend rule.
    const std::vector<TDate> expected = {
        {1999, 4, 2},   {1999, 4, 5},   {1999, 5, 1},   {1999, 5, 24},  {1999, 10, 3},
        {1999, 12, 24}, {1999, 12, 25}, {1999, 12, 26}, {1999, 12, 31}, {2000, 1, 1},
        {2000, 4, 21},  {2000, 4, 24},  {2000, 5, 1},   {2000, 6, 12},  {2000, 10, 3},
        {2000, 12, 24}, {2000, 12, 25}, {2000, 12, 26}, {2000, 12, 31},
    };
    EXPECT_EQ(MarkedDays(&IsHoliday), expected);
    // Checks the table itself. Unlike the walk over the days, this also notices a duplicate, a
    // date outside 1998 to 2001 or a wrong order, so HolidayDates has to stay sorted.
    EXPECT_EQ(std::vector<TDate>(HolidayDates.begin(), HolidayDates.end()), expected);
}

TEST(CalendarTest, SpecialDaysAreExactlyTheListedDates) {
    // 27 to 30 December occur in both years, the dates in May and June in 1999 alone.
    const std::vector<TDate> expected = {
        {1999, 5, 23},  {1999, 5, 24},  {1999, 6, 12},  {1999, 6, 13},
        {1999, 12, 27}, {1999, 12, 28}, {1999, 12, 29}, {1999, 12, 30},
        {2000, 12, 27}, {2000, 12, 28}, {2000, 12, 29}, {2000, 12, 30},
    };
    EXPECT_EQ(MarkedDays(&IsSpecialDay), expected);
    // The ends of the ranges are inclusive, and the lists overlap only on 24.05.1999.
    EXPECT_TRUE(IsHoliday({1999, 12, 31}));
    // The last day of the year belongs to the holidays, so the special range must stop at the
    // 30th.
    EXPECT_FALSE(IsSpecialDay({1999, 12, 31}));
    EXPECT_TRUE(IsSpecialDay({1999, 12, 27}));
    // The other edge: the holidays at Christmas end on the 26th, and the special days take over on
    // the 27th.
    EXPECT_FALSE(IsHoliday({1999, 12, 27}));
}

// The codes are matched as whole strings, with no folding, trimming or prefix search.
TEST(ZoneInfoTest, IniCodesRoundTripCaseSensitive) {
    // Goes through the whole table, so a new zone is covered as soon as it is counted. Two zones
    // with the same code would fail too, since one code cannot lead back to both.
    for (int zone = 0; zone < TariffZoneCount; ++zone)
        EXPECT_EQ(ZoneFromIniCode(ZoneInfo[zone].iniCode), static_cast<TTariffZone>(zone));
    EXPECT_EQ(ZoneFromIniCode("Region50"), tzRegion50);
    EXPECT_EQ(ZoneFromIniCode("01901/2/3/5"), tzService01901);
    EXPECT_EQ(ZoneFromIniCode("city"), std::nullopt);
    // The beginning of "01901/2/3/5" is not enough to find the zone.
    EXPECT_EQ(ZoneFromIniCode("01901"), std::nullopt);
    EXPECT_EQ(ZoneFromIniCode(""), std::nullopt);
    // A trailing space makes it a different code, so a caller that reads padded values has to trim
    // them first.
    EXPECT_EQ(ZoneFromIniCode("City "), std::nullopt);
}

TEST(ZoneInfoTest, IndicatorLettersAndCaptions) {
    EXPECT_EQ(ZoneInfo[tzCity].letter, "C");
    EXPECT_EQ(ZoneInfo[tzRegion50].letter, "5");
    EXPECT_EQ(ZoneInfo[tzRegion200].letter, "2");
    EXPECT_EQ(ZoneInfo[tzRegion200].hint, "Deutschland");
    EXPECT_EQ(ZoneInfo[tzTOnline].letter, "T");
    EXPECT_EQ(ZoneInfo[tzTOnline].menuCaption, "01910x T-Online");
    // Relies on the service zones lying next to each other in the enumeration, from tzService01802
    // to tzService01908. A zone of another kind put between them would fail here.
    for (int zone = tzService01802; zone <= tzService01908; ++zone) {
        EXPECT_EQ(ZoneInfo[zone].letter, "S");
        EXPECT_EQ(ZoneInfo[zone].hint, "Servicenummer");
    }
}

// The letter depends on the period alone, the name on the period and the zone.
TEST(PeriodTextTest, LettersAndNames) {
    EXPECT_EQ(PeriodLetter(tpNacht), "$");
    EXPECT_EQ(PeriodLetter(tpNachmittag), "N");
    EXPECT_EQ(PeriodName(tpVormittag, tzCity), "Vormittag");
    EXPECT_EQ(PeriodName(tpVormittag, tzTOnline), "Vormittag");
    // City and T-Online divide the day into Vormittag and Nachmittag, while the regional zones
    // have one day period. It uses tpVormittag and is named "Tag".
    EXPECT_EQ(PeriodName(tpVormittag, tzRegion50), "Tag");
    EXPECT_EQ(PeriodName(tpVormittag, tzRegion200), "Tag");
    // Only tpVormittag is renamed. The unit cases for Region200 at 14:00 give letter V and "Tag",
    // so this pairing does not arise there, and the function simply returns the plain name.
    EXPECT_EQ(PeriodName(tpNachmittag, tzRegion200), "Nachmittag");
}

} // namespace
} // namespace kostolux
