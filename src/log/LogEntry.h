// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"
#include "core/DateTime.h"

#include <string>
#include <string_view>

namespace kostolux {

// First line of every log file, 68 characters; each word starts in its field's column.
inline constexpr const char* LogHeader =
    "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:";

// "Mo. 15.11.1999 22:01:13 " (positions 1-24, no line end).
std::string FormatEntryHead(TDateTime startTime);

// "22:05:43 00:04:30 C M   2   0,24 Provider" (position 25 to the end, no line end):
// logout (start plus the duration read back from the elapsed text), duration, zone,
// tariff, units in three columns, amount in six, and the name behind a blank if any.
std::string FormatEntryTail(const TEntryTail& tail);

// Whether a line (without line end) has the form of a tail: logout, duration, zone, tariff,
// units, amount and maybe a name, the units and the amount in their columns or wider.
bool IsEntryTail(std::string_view tail);

// Whether the last line of a log (given by its last bytes, line end included) is already
// the line of the count whose tail a crash marker holds: a head with the tail's start
// (logout less duration, across midnight too) followed by exactly that tail, or that tail
// standing alone. A log whose last line is still open never is; a marker that is no tail
// matches nothing.
bool LogEndsWithCountOf(std::string_view logEnd, std::string_view markerTail);

// The name as the log shows it: control characters (a CR or LF would start a new line)
// replaced by "?".
std::string WithoutControlCharacters(std::string_view name);

} // namespace kostolux
