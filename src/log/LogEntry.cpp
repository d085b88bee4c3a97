// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogEntry.h"

#include "core/Numbers.h"

#include <cstdio>
#include <optional>

namespace kostolux {

std::string WithoutControlCharacters(std::string_view name) {
    std::string shown(name);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            c = '?';
    return shown;
}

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
    const std::string namePart =
        tail.connectionName.empty()
            ? ""
            : std::string(" ") + WithoutControlCharacters(tail.connectionName);
    const TDateTime duration = ParseTimeOfDay(tail.zeit).value_or(0.0);
    const std::string logout = FormatTime(tail.startTime + duration);
    const int units = ParseWholeNumber(tail.einheiten).value_or(0);
    char unitsText[16];
    std::snprintf(unitsText, sizeof unitsText, "%3d", units);
    return logout + " " + tail.zeit + " " + tail.zone + " " + tail.tarif + " " + unitsText + " " +
           amount + namePart;
}

namespace {

// A time of day "hh:mm:ss" at the start of text, in seconds.
std::optional<int> SecondsAt(std::string_view text) {
    if (text.size() < 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    for (const std::size_t at : {0, 1, 3, 4, 6, 7}) {
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
    }
    const auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    if (two(0) > 23 || two(3) > 59 || two(6) > 59)
        return std::nullopt;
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

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool IsEntryTail(std::string_view tail) {
    if (!TailStartSecond(tail) || tail.size() < 32 || tail[17] != ' ' || tail[18] == ' ' ||
        tail[19] != ' ' || tail[20] == ' ' || tail[21] != ' ')
        return false;
    // Units right-aligned in three characters or more, a blank, the amount right-aligned in
    // six or more, then the end or a blank and the name.
    std::size_t at = 22;
    const auto field = [&](std::size_t width, auto isPart) {
        const std::size_t begin = at;
        while (at < tail.size() && tail[at] == ' ')
            ++at;
        const std::size_t digits = at;
        while (at < tail.size() && isPart(tail[at]))
            ++at;
        return at > digits && at - begin >= width && IsDigit(tail[at - 1]);
    };
    const auto isAmountPart = [](char c) { return IsDigit(c) || c == ','; };
    if (!field(3, IsDigit) || at >= tail.size() || tail[at] != ' ')
        return false;
    ++at;
    if (!field(6, isAmountPart))
        return false;
    return at == tail.size() || (tail[at] == ' ' && at + 1 < tail.size());
}

bool LogEndsWithCountOf(std::string_view logEnd, std::string_view markerTail) {
    if (!IsEntryTail(markerTail) || logEnd.empty() || logEnd.back() != '\n')
        return false;
    logEnd.remove_suffix(1);
    if (!logEnd.empty() && logEnd.back() == '\r')
        logEnd.remove_suffix(1);
    const std::size_t lineEnd = logEnd.find_last_of("\r\n");
    const std::string_view line =
        lineEnd == std::string_view::npos ? logEnd : logEnd.substr(lineEnd + 1);
    // The marker's tail appended as a line of its own by an earlier repair.
    if (line == markerTail)
        return true;
    // An entry: "Mo. 15.11.1999 22:01:13 " and exactly this tail, the login being the tail's
    // start. The stop puts its final tail into the marker before it appends it, so the tail
    // of the moment tells this count from an earlier one on another day at the same time.
    return line.size() > 24 && line[2] == '.' && line[3] == ' ' && line[23] == ' ' &&
           line.substr(24) == markerTail &&
           SecondsAt(line.substr(15)) == TailStartSecond(markerTail);
}

} // namespace kostolux
