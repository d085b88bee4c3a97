// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DateTime.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kostolux {

// Zone or number range of a call.
enum TTariffZone : int {
    tzCity = 0,
    tzRegion50 = 1,
    tzRegion200 = 2,
    tzService01802 = 3,
    tzService01803 = 4,
    tzService01805 = 5,
    tzService01901 = 6,
    tzService01904 = 7,
    tzService01907 = 8,
    tzService01908 = 9,
    tzTOnline = 10,
};
inline constexpr int TariffZoneCount = 11;

enum TTariffPeriod : int {
    tpMondschein = 0,
    tpNacht = 1,
    tpFreizeit = 2,
    tpVormittag = 3,
    tpNachmittag = 4,
};
inline constexpr int TariffPeriodCount = 5;

// Rows of the unit table.
enum TTariffRow : int {
    trCity = 0,
    trRegional = 1,
    trDeutschland = 2,
    trCityHoliday = 3,
    trRegionalHoliday = 4,
    trDeutschlandHoliday = 5,
};
inline constexpr int TariffRowCount = 6;

struct TZoneInfo final {
    std::string_view menuCaption; // "&City"
    std::string_view iniCode;     // "City"
    std::string_view letter;      // "C"
    std::string_view hint;        // "City"
};

// Indexed by TTariffZone.
extern const std::array<TZoneInfo, TariffZoneCount> ZoneInfo;

// Seconds per unit, [row][period].
extern const std::array<std::array<int, TariffPeriodCount>, TariffRowCount> UnitSeconds;
// Seconds per unit of the service zones, indexed by zone - tzService01802.
extern const std::array<int, 7> ServiceUnitSeconds;
inline constexpr int CityPlusUnitSeconds = 90;

extern const std::array<TDate, 19> HolidayDates;

// Prices in tenths of a Pfennig (1/1000 DM), so that sums stay exact.
inline constexpr int UnitPriceMilli = 120;               // 0.12 DM
inline constexpr int DiscountUnitPriceAnalogMilli = 108; // 0.108 DM
inline constexpr int DiscountUnitPriceIsdnMilli = 84;    // 0.084 DM
inline constexpr int TOnlineMinutePriceMilli = 50;       // 0.05 DM
inline constexpr int TOnlineFreeAllowance = 120;         // minutes per billing period

constexpr bool IsServiceZone(int zone) {
    return zone >= tzService01802 && zone <= tzService01908;
}
constexpr bool IsValidZone(int zone) {
    return zone >= tzCity && zone <= tzTOnline;
}

// Zone of an INI "Zone" code, compared exactly (case-sensitive); nullopt when none matches.
std::optional<TTariffZone> ZoneFromIniCode(std::string_view code);

bool IsHoliday(const TDate& date);
bool IsSpecialDay(const TDate& date);

// Letter and hint of a tariff period ("Vormittag" reads "Tag" for Regional and Deutschland).
std::string_view PeriodLetter(TTariffPeriod period);
std::string_view PeriodName(TTariffPeriod period, TTariffZone zone);

// Everything one unit decision depends on, read at the moment of the grant.
struct TUnitQuery final {
    TTariffZone zone = tzCity;
    TDateTime now = 0.0; // local date-time
    bool cityWeekend = false;
    bool cityPlus = false;
    bool isdn = false;
    int cityPlusUsed = 0;
    int cityPlusAllowance = 0;
};

struct TUnitGrant final {
    std::string letter; // "M", "$", "F", "V", "N", "S" or "P"
    std::string hint;   // "Mondschein", "Nacht/Feiertag", "CityPlus-Tarif", ...
    int seconds = 0;    // length of the granted unit
    friend bool operator==(const TUnitGrant&, const TUnitGrant&) = default;
};

// The unit granted at query.now for query.zone.
TUnitGrant DecideUnit(const TUnitQuery& query);

// Period and table row without the CityPlus step; used by the tariff chart as well.
struct TPeriodDecision final {
    TTariffPeriod period = tpMondschein;
    TTariffRow row = trCity;
    bool holidayRow = false;
};
TPeriodDecision DecidePeriod(TTariffZone zone, const TDate& date, int hour, bool cityWeekend,
                             bool isdn);

struct TZoneDecision final {
    TTariffZone zone = tzCity;
    bool checkCityPlus = false; // the profile asks for CityPlus for this count
};

// menuZone: the checked zone item; profileZoneIndex: position in the profile's zone list
// (0 "(Kontextmenü)" keeps the menu's zone), nullopt when the connection has no profile.
TZoneDecision DecideZone(TTariffZone menuZone, std::optional<int> profileZoneIndex);

} // namespace kostolux
