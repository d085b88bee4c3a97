// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The calculator's statistics commands: `summe --je`, `export` and `vergleich`.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace kostolux {

extern const char* const StatisticsUsageText;

// The exit status when args name one of these commands; nullopt for any other command.
std::optional<int> RunStatisticsCommand(const std::vector<std::string>& args, std::ostream& out,
                                        std::ostream& err);

} // namespace kostolux
