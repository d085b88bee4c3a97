// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings of the cost limit and of "Einheit ausnutzen" in their own INI section
// "Kostenlimit". A file without that section means: everything off.

#include <array>
#include <string>

namespace kostolux {

class TIniFile;

inline constexpr const char* CostLimitSection = "Kostenlimit";

struct TPeriodLimitOptions final {
    bool on = false;
    std::string dm;    // "50,00", empty: no limit in DM
    std::string units; // "400", empty: no limit in units
    friend bool operator==(const TPeriodLimitOptions&, const TPeriodLimitOptions&) = default;
};

struct TCostLimitOptions final {
    // Billing period, month, day.
    std::array<TPeriodLimitOptions, 3> periods;
    int warnPercent = 80;
    bool hangUp = false;       // "Bei Erreichen auflegen"
    bool useUnitToEnd = false; // "Einheit ausnutzen"
    int leadSeconds = 3;
    friend bool operator==(const TCostLimitOptions&, const TCostLimitOptions&) = default;
};

// Key prefixes of the periods: "Zeitraum", "Monat", "Tag" with "", "DM", "Einheiten".
extern const std::array<const char*, 3> CostLimitKeyPrefixes;

TCostLimitOptions ReadCostLimitOptions(const TIniFile& ini);
bool WriteCostLimitOptions(TIniFile& ini, const TCostLimitOptions& options);

} // namespace kostolux
