// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CostLimitOptions.h"

#include "settings/IniFile.h"

#include <algorithm>

namespace kostolux {

// Moves the cost limit options between their INI section and a struct. Reading fills in defaults
// and limits the two numbers, while writing stores the struct unchecked. Both build the period
// keys from these prefixes, whose order must match the periods array.
const std::array<const char*, 3> CostLimitKeyPrefixes{"Zeitraum", "Monat", "Tag"};

TCostLimitOptions ReadCostLimitOptions(const TIniFile& ini) {
    TCostLimitOptions o;
    for (std::size_t i = 0; i < o.periods.size(); ++i) {
        const std::string prefix = CostLimitKeyPrefixes[i];
        // The bare prefix is the key of the switch itself: index 1 reads Monat, MonatDM and
        // MonatEinheiten.
        o.periods[i].on = ini.ReadBool(CostLimitSection, prefix, false);
        o.periods[i].dm = ini.ReadString(CostLimitSection, prefix + "DM", "");
        o.periods[i].units = ini.ReadString(CostLimitSection, prefix + "Einheiten", "");
    }
    // Hand-edited values outside the page's ranges are brought back into them.
    o.warnPercent = std::clamp(ini.ReadInteger(CostLimitSection, "Warnstufe", 80), 1, 99);
    o.hangUp = ini.ReadBool(CostLimitSection, "Auflegen", false);
    o.useUnitToEnd = ini.ReadBool(CostLimitSection, "EinheitAusnutzen", false);
    // Missing or unparsable text gives 3; a stored 45 becomes 30.
    o.leadSeconds = std::clamp(ini.ReadInteger(CostLimitSection, "Vorlauf", 3), 3, 30);
    return o;
}

bool WriteCostLimitOptions(TIniFile& ini, const TCostLimitOptions& o) {
    bool ok = true;
    // The first failed write ends the loop and skips all later keys; values already written are
    // not undone.
    for (std::size_t i = 0; i < o.periods.size() && ok; ++i) {
        const std::string prefix = CostLimitKeyPrefixes[i];
        ok = ini.WriteBool(CostLimitSection, prefix, o.periods[i].on) &&
             ini.WriteString(CostLimitSection, prefix + "DM", o.periods[i].dm) &&
             ini.WriteString(CostLimitSection, prefix + "Einheiten", o.periods[i].units);
    }
    return ok && ini.WriteInteger(CostLimitSection, "Warnstufe", o.warnPercent) &&
           ini.WriteBool(CostLimitSection, "Auflegen", o.hangUp) &&
           ini.WriteBool(CostLimitSection, "EinheitAusnutzen", o.useUnitToEnd) &&
           ini.WriteInteger(CostLimitSection, "Vorlauf", o.leadSeconds);
}

} // namespace kostolux
