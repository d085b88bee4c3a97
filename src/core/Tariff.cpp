// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Tariff.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace kostolux {

// Works out how long a charge unit lasts for a zone at a given time, with the letter and hint that
// go with it. DecideUnit is the centre: service zones take a fixed length, while the others go
// through DecidePeriod, which turns date and hour into a row and column of UnitSeconds, unless
// CityPlus replaces that result. Results come from constant tables and the arguments alone, with
// no state kept between calls. ZoneInfo is indexed by zone value, so its order must follow
// TTariffZone.
const std::array<TZoneInfo, TariffZoneCount> ZoneInfo = {{
    {"&City", "City", "C", "City"},
    {"&Regional", "Region50", "5", "Regional"},
    {"&Deutschland", "Region200", "2", "Deutschland"},
    {"01802x", "01802", "S", "Servicenummer"},
    {"01803x", "01803", "S", "Servicenummer"},
    {"01805x", "01805", "S", "Servicenummer"},
    {"01901x/2x/3x/5x", "01901/2/3/5", "S", "Servicenummer"},
    {"01904x/6x", "01904/6", "S", "Servicenummer"},
    {"01907x/9x", "01907/9", "S", "Servicenummer"},
    {"01908x", "01908", "S", "Servicenummer"},
    {"01910x T-Online", "01910", "T", "T-Online"},
}};

// Indexed by row, then period, so both orders must match TTariffRow and TTariffPeriod. City at
// 10:00 on a workday reads the first row, column Vormittag: 90 seconds.
const std::array<std::array<int, TariffPeriodCount>, TariffRowCount> UnitSeconds = {{
    // Mondschein, Nacht, Freizeit, Vormittag, Nachmittag
    {240, 240, 150, 90, 90}, // City
    {60, 120, 60, 30, 30},   // Regional
    {60, 120, 60, 20, 20},   // Deutschland
    {240, 240, 150, 90, 90}, // City, holiday
    {60, 60, 60, 60, 60},    // Regional, holiday
    {60, 60, 60, 60, 60},    // Deutschland, holiday
}};

// Indexed by zone minus tzService01802, in the order of the service zones in ZoneInfo: 01802 gives
// 100 seconds, 01805 gives 15.
const std::array<int, 7> ServiceUnitSeconds = {100, 30, 15, 6, 9, 3, 2};

const std::array<TDate, 19> HolidayDates = {{
    {1999, 4, 2},   {1999, 4, 5},   {1999, 5, 1},   {1999, 5, 24},  {1999, 10, 3},
    {1999, 12, 24}, {1999, 12, 25}, {1999, 12, 26}, {1999, 12, 31}, {2000, 1, 1},
    {2000, 4, 21},  {2000, 4, 24},  {2000, 5, 1},   {2000, 6, 12},  {2000, 10, 3},
    {2000, 12, 24}, {2000, 12, 25}, {2000, 12, 26}, {2000, 12, 31},
}};

namespace {

struct TDateRange final {
    TDate first;
    TDate last; // included
};

constexpr std::array<TDateRange, 2> SpecialRanges = {{
    {{1999, 12, 27}, {1999, 12, 30}},
    {{2000, 12, 27}, {2000, 12, 30}},
}};

constexpr std::array<TDate, 4> SpecialSingleDays = {{
    {1999, 5, 23},
    {1999, 5, 24},
    {1999, 6, 12},
    {1999, 6, 13},
}};

// Compares field by field, so that the lists need no valid-date encoding.
auto Key(const TDate& d) {
    // The tuple holds references, so the date must outlive the comparison; year decides first,
    // then month, then day.
    return std::tie(d.year, d.month, d.day);
}

bool IsWeekend(const TDate& date) {
    const TDateTime day = static_cast<double>(EncodeDate(date.year, date.month, date.day));
    return DayOfWeek(day) >= 5;
}

bool IsRegionalOrDeutschland(TTariffZone zone) {
    return zone == tzRegion50 || zone == tzRegion200;
}

// Each test relies on the ones before it, so the limits must stay ascending: hour 8 is Freizeit, 9
// is Vormittag, and from 21 on it is Mondschein again.
TTariffPeriod WorkdayPeriod(int hour) {
    if (hour < 2)
        return tpMondschein;
    if (hour < 5)
        return tpNacht;
    if (hour < 9)
        return tpFreizeit;
    if (hour < 12)
        return tpVormittag;
    if (hour < 18)
        return tpNachmittag;
    if (hour < 21)
        return tpFreizeit;
    return tpMondschein;
}

TTariffRow OwnRow(TTariffZone zone, bool isdn) {
    switch (zone) {
    case tzRegion50:
        return trRegional;
    case tzRegion200:
        // Channel bundling lines get Deutschland at the Regional rate.
        return isdn ? trRegional : trDeutschland;
    default:
        return trCity; // City and T-Online
    }
}

TTariffRow HolidayRow(TTariffZone zone) {
    switch (zone) {
    case tzRegion50:
        return trRegionalHoliday;
    case tzRegion200:
        return trDeutschlandHoliday;
    default:
        return trCityHoliday;
    }
}

} // namespace

// The match is exact and case-sensitive; an unknown code gives nullopt, which leaves the fallback
// to the caller.
std::optional<TTariffZone> ZoneFromIniCode(std::string_view code) {
    for (int zone = 0; zone < TariffZoneCount; ++zone) {
        if (ZoneInfo[zone].iniCode == code)
            return static_cast<TTariffZone>(zone);
    }
    return std::nullopt;
}

bool IsHoliday(const TDate& date) {
    return std::ranges::find(HolidayDates, date) != HolidayDates.end();
}

// Independent of IsHoliday: 1999-05-24 is in both lists, so callers must expect both to be true.
bool IsSpecialDay(const TDate& date) {
    const bool inRange = std::ranges::any_of(SpecialRanges, [&](const TDateRange& r) {
        return Key(r.first) <= Key(date) && Key(date) <= Key(r.last);
    });
    return inRange || std::ranges::find(SpecialSingleDays, date) != SpecialSingleDays.end();
}

std::string_view PeriodLetter(TTariffPeriod period) {
    switch (period) {
    case tpMondschein:
        return "M";
    case tpNacht:
        return "$";
    case tpFreizeit:
        return "F";
    case tpVormittag:
        return "V";
    case tpNachmittag:
        return "N";
    }
    return "";
}

std::string_view PeriodName(TTariffPeriod period, TTariffZone zone) {
    switch (period) {
    case tpMondschein:
        return "Mondschein";
    case tpNacht:
        return "Nacht";
    case tpFreizeit:
        return "Freizeit";
    case tpVormittag:
        // Regional and Deutschland have one day period only.
        return IsRegionalOrDeutschland(zone) ? "Tag" : "Vormittag";
    case tpNachmittag:
        return "Nachmittag";
    }
    return "";
}

// Gives the period and table row for a zone, date and hour. On Monday 1999-12-27, a special day,
// Deutschland at 14:00 gets Freizeit and the holiday row, 60 seconds, while City gets Nachmittag
// and 90.
TPeriodDecision DecidePeriod(TTariffZone zone, const TDate& date, int hour, bool cityWeekend,
                             bool isdn) {
    // Service numbers have no period; the default decision is never shown for them.
    if (IsServiceZone(zone))
        return {};

    const bool holiday = IsHoliday(date);
    const bool special = IsSpecialDay(date);
    const bool weekend = IsWeekend(date);
    const bool cityLike = zone == tzCity || zone == tzTOnline;
    // For City and T-Online a special day alone is an ordinary workday.
    const bool weekendLike = holiday || weekend || (special && IsRegionalOrDeutschland(zone));

    TPeriodDecision decision;
    if (weekendLike) {
        decision.period = (hour < 5 || hour > 20) ? tpMondschein : tpFreizeit;
        // Must follow the line above, whose result it overrides. A special day on a weekend, such
        // as Sunday 1999-05-23, keeps the weekend periods.
        if (special && !weekend && hour >= 2 && hour <= 5)
            decision.period = tpNacht;
        // Comes last so that it also beats Nacht: City at 14:00 on an ordinary Saturday becomes
        // Mondschein, 240 seconds instead of 150.
        if (cityWeekend && cityLike)
            decision.period = tpMondschein;
    } else {
        decision.period = WorkdayPeriod(hour);
    }

    // Folds five periods into three for these zones. The merged columns hold equal lengths in
    // their rows, so only letter and name change: Regional at 22:00 on a workday is 60 seconds
    // either way.
    if (IsRegionalOrDeutschland(zone)) {
        if (decision.period == tpMondschein)
            decision.period = tpFreizeit;
        else if (decision.period == tpNachmittag)
            decision.period = tpVormittag;
    }

    // The holiday row beats the ISDN row: Deutschland on a holiday is not cheaper with ISDN.
    decision.holidayRow = holiday || (special && zone == tzRegion200);
    decision.row = decision.holidayRow ? HolidayRow(zone) : OwnRow(zone, isdn);
    return decision;
}

TUnitGrant DecideUnit(const TUnitQuery& query) {
    const TTariffZone zone = query.zone;
    if (IsServiceZone(zone))
        return {"S", "Servicenummer", ServiceUnitSeconds[zone - tzService01802]};

    const TDate date = DecodeDate(query.now);
    const int hour = DecodeTime(query.now).hour;
    const TPeriodDecision d = DecidePeriod(zone, date, hour, query.cityWeekend, query.isdn);

    // T-Online is left out of CityPlus on holidays, City is not.
    const bool cityPlusZone = zone == tzCity || (zone == tzTOnline && !IsHoliday(date));
    // Weekend units that cityWeekend turned into Mondschein do not qualify. Once cityPlusUsed
    // reaches the allowance, the ordinary unit below applies; the count is only read here, not
    // advanced.
    if (query.cityPlus && d.period != tpMondschein && hour >= 5 && hour <= 20 && cityPlusZone &&
        query.cityPlusUsed < query.cityPlusAllowance)
        return {"P", "CityPlus-Tarif", CityPlusUnitSeconds};

    std::string hint(PeriodName(d.period, zone));
    if (d.holidayRow)
        hint += "/Feiertag";
    return {std::string(PeriodLetter(d.period)), std::move(hint), UnitSeconds[d.row][d.period]};
}

TZoneDecision DecideZone(TTariffZone menuZone, std::optional<int> profileZoneIndex) {
    // No profile, "(Kontextmenü)", or a negative index from a hand-edited settings file:
    // the menu decides.
    if (!profileZoneIndex || *profileZoneIndex <= 0)
        return {menuZone, false};
    const int index = *profileZoneIndex;
    // The profile's list starts at 1, the zones at 0: index 1 is City and 10 is 01908, the last
    // service zone.
    if (index <= 10)
        return {static_cast<TTariffZone>(index - 1), false};
    // From 11 on the indices no longer follow the zone order: 11 and 13 are City and T-Online with
    // the flag set, and an index above 13 is treated like 12.
    switch (index) {
    case 11:
        return {tzCity, true};
    case 12:
        return {tzTOnline, false};
    case 13:
        return {tzTOnline, true};
    default:
        return {tzTOnline, false};
    }
}

} // namespace kostolux
