// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/CountSimulation.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace kostolux {

// Exit status for bad input.
inline constexpr int CalculatorUsageError = 2;

// The command line of kostolux-rechner (arguments without the program name).
int RunCalculator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kostolux
