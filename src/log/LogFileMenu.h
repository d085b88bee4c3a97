// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace kostolux {

// The places that offer the log files: the "Logdatei&verwaltung" submenu of the popup menu
// and the log file choice of the connection profiles.
class ILogFileMenu {
public:
    virtual ~ILogFileMenu() = default;
    // Replaces the radio items behind the submenu's two fixed items, one per base name in
    // this order; checkedIndex is -1 when no item stands for the file in effect.
    virtual void SetLogFileItems(const std::vector<std::string>& sortedBaseNames,
                                 int checkedIndex) = 0;
    // Refills CbxLogdatei with exactly these entries ("(Kontextmenü)" comes first).
    virtual void SetProfileLogChoices(const std::vector<std::string>& choices) = 0;
};

} // namespace kostolux
