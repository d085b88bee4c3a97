// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/CountSimulation.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace kostolux {

// Exit status of every failure: bad arguments or a file named that cannot be read.
inline constexpr int CalculatorUsageError = 2;

// The command line of kostolux-rechner (arguments without the program name).
int RunCalculator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kostolux
