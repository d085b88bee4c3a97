// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Log lines in the writer's fixed columns, for fixtures of the log viewer's tests.

#include "log/LogEntry.h"

#include <cstdio>
#include <string>

namespace kostolux::test {

inline const std::string LogHeaderLine = std::string(LogHeader) + "\r\n";

struct TFixtureEntry final {
    std::string date = "15.11.1999";
    std::string duration = "00:04:30";
    int units = 2;
    std::string amount = "0,24";
    std::string name = "Provider";
    std::string weekday = "Mo";
    std::string login = "22:01:13";
    std::string logout = "22:05:43";
};

// "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24 Provider" without line end.
inline std::string EntryText(const TFixtureEntry& e) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s. %s %s %s %s C M %3d %6s", e.weekday.c_str(), e.date.c_str(),
                  e.login.c_str(), e.logout.c_str(), e.duration.c_str(), e.units, e.amount.c_str());
    std::string line = buf;
    if (!e.name.empty())
        line += " " + e.name;
    return line;
}

inline std::string EntryLine(const TFixtureEntry& e) {
    return EntryText(e) + "\r\n";
}

inline std::string EntryOn(const std::string& date, int units = 1) {
    TFixtureEntry e;
    e.date = date;
    e.units = units;
    return EntryLine(e);
}

} // namespace kostolux::test
