// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogEntry.h"

#include "ChargeCounter.h"

#include <cstdio>
#include <optional>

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

namespace {

// "hh:mm:ss" at the start of text, in seconds.
std::optional<int> SecondsAt(std::string_view text) {
    if (text.size() < 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    for (const std::size_t at : {0, 1, 3, 4, 6, 7}) {
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
    }
    const auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    return two(0) * 3600 + two(3) * 60 + two(6);
}

// Logout less duration, both of them wrapping after a day.
std::optional<int> TailStartSecond(std::string_view tail) {
    const std::optional<int> logout = SecondsAt(tail);
    const std::optional<int> duration =
        tail.size() > 9 && tail[8] == ' ' ? SecondsAt(tail.substr(9)) : std::nullopt;
    if (!logout || !duration)
        return std::nullopt;
    return ((*logout - *duration) % 86400 + 86400) % 86400;
}

} // namespace

bool LogEndsWithCountOf(std::string_view logEnd, std::string_view markerTail) {
    const std::optional<int> start = TailStartSecond(markerTail);
    if (!start || logEnd.empty() || logEnd.back() != '\n')
        return false;
    logEnd.remove_suffix(1);
    if (!logEnd.empty() && logEnd.back() == '\r')
        logEnd.remove_suffix(1);
    const std::size_t lineEnd = logEnd.find_last_of('\n');
    const std::string_view line =
        lineEnd == std::string_view::npos ? logEnd : logEnd.substr(lineEnd + 1);
    // An entry: "Mo. 15.11.1999 22:01:13 " and its tail.
    if (line.size() > 24 && line[2] == '.' && line[3] == ' ' && line[23] == ' ')
        return SecondsAt(line.substr(15)) == start && TailStartSecond(line.substr(24)) == start;
    return TailStartSecond(line) == start;
}

} // namespace kostolux
