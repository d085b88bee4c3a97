// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogEntry.h"

#include "ChargeCounter.h"

#include <cstdio>

namespace kostolux {

std::string FormatEntryHead(TDateTime startTime) {
    // The weekday names are German whatever the system locale is: the viewer and other
    // tools read these columns.
    return GermanWeekdayAbbrev(startTime) + ". " + FormatDateLong(startTime) + " " +
           FormatTime(startTime) + " ";
}

std::string FormatEntryTail(const TEntryTail& tail) {
    std::string amount = tail.betrag;
    if (amount.size() < 6)
        amount.insert(0, 6 - amount.size(), ' ');
    const std::string namePart = tail.connectionName.empty() ? "" : " " + tail.connectionName;
    const TDateTime duration = ParseTimeOfDay(tail.zeit).value_or(0.0);
    const std::string logout = FormatTime(tail.startTime + duration);
    const int units = ParseWholeNumber(tail.einheiten).value_or(0);
    char unitsText[16];
    std::snprintf(unitsText, sizeof unitsText, "%3d", units);
    return logout + " " + tail.zeit + " " + tail.zone + " " + tail.tarif + " " + unitsText + " " +
           amount + namePart;
}

} // namespace kostolux
