// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The calculator's rule-set commands: `regelsatz`, and `tarif`/`kosten` with --regelsatz.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace kostolux {

extern const char* const RuleSetUsageText;

// The exit status when args name one of these commands; nullopt for any other command.
std::optional<int> RunRuleSetCommand(const std::vector<std::string>& args, std::ostream& out,
                                     std::ostream& err);

} // namespace kostolux
