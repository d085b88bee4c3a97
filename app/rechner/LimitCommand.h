// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The calculator's `limit` command: what a period has cost, against a limit.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace kostolux {

extern const char* const LimitUsageText;

// The exit status when args name `limit`; nullopt for any other command.
std::optional<int> RunLimitCommand(const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream& err);

} // namespace kostolux
