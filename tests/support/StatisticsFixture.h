// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Log lines of any zone, tariff and name for the statistics and comparison tests, and the
// loading of a log body.

#include "TempFolder.h"
#include "core/DateTime.h"
#include "log/LogDocument.h"
#include "log/LogEntry.h"
#include "log/LogMarking.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace kostolux::test {

// Builds log files for tests from parts: TLine holds the fields of one connection, EntryAt fills
// the ones tests vary, LineText renders them as a log line, and LoadBody writes such lines under
// the log header and loads them through LoadLogDocument. A test joins LineText results into a body
// and passes it to LoadBody with a TTempFolder that owns the file.
struct TLine final {
    std::string date = "15.11.1999";
    std::string login = "22:01:13";
    std::string duration = "00:04:30";
    char zone = 'C';
    char tariff = 'M';
    int units = 2;
    std::string amount = "0,24";
    std::string name = "Provider"; // Windows-1252 bytes
};

// The tariff is no parameter and stays at the default 'M'.
inline TLine EntryAt(const std::string& date, const std::string& login, const std::string& duration,
                     int units, const std::string& amount, char zone = 'C',
                     const std::string& name = "Provider") {
    TLine l;
    l.date = date;
    l.login = login;
    l.duration = duration;
    l.units = units;
    l.amount = amount;
    l.zone = zone;
    l.name = name;
    return l;
}

// The line as the writer leaves it, logout computed from login and duration, with CR LF.
inline std::string LineText(const TLine& l) {
    const auto date = ParseDate(l.date);
    const auto login = ParseTimeOfDay(l.login);
    const auto duration = ParseTimeOfDay(l.duration);
    // A mistyped fixture throws here, before the optionals are dereferenced.
    if (!date || !login || !duration)
        throw std::invalid_argument("fixture line: " + l.date + " " + l.login);
    // Date and time of day add up in days, so 22:01:13 plus a duration of 00:04:30 gives the
    // logout 22:05:43.
    const TDateTime start =
        static_cast<double>(EncodeDate(date->year, date->month, date->day)) + *login;
    char buf[512];
    // Units are padded to three places and the amount to six, so "0,24" gets two leading spaces.
    std::snprintf(buf, sizeof buf, "%s. %s %s %s %s %c %c %3d %6s",
                  GermanWeekdayAbbrev(start).c_str(), l.date.c_str(), l.login.c_str(),
                  FormatTime(start + *duration).c_str(), l.duration.c_str(), l.zone, l.tariff,
                  l.units, l.amount.c_str());
    std::string line = buf;
    // Appended outside the buffer, so the name's length is not bound by it; an empty name leaves
    // no trailing space.
    if (!l.name.empty())
        line += " " + l.name;
    return line + "\r\n";
}

// A second call with the same file name in the same folder replaces the first file.
inline TLogDocument LoadBody(const TTempFolder& temp, const std::string& body,
                             const std::string& file = "S.LOG") {
    const auto path = temp.Path() / file;
    WriteBytes(path, std::string(LogHeader) + "\r\n" + body);
    TLogLoadResult r = LoadLogDocument(path);
    if (!r.document)
        throw std::runtime_error(r.error);
    return std::move(*r.document);
}

} // namespace kostolux::test
