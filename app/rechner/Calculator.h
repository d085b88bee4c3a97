// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DateTime.h"
#include "Tariff.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace kostolux {

// Exit status for bad input.
inline constexpr int CalculatorUsageError = 2;

struct TCostRequest final {
    TTariffZone zone = tzCity;
    TDateTime start = 0.0;
    std::int64_t durationMs = 0;
    bool cityWeekend = false;
    bool cityPlus = false;
    int cityPlusUsed = 0;
    int cityPlusAllowance = 400;
    bool isdn = false;
    bool bundling = false;
    int tOnlineUsed = 0;
    std::string name;
};

struct TCostResult final {
    std::string entryLine; // head and tail of the log entry
    int cityPlusUsed = 0;
    int tOnlineUsed = 0;
};

// The answer of `tarif`: the unit granted at request.start.
TUnitGrant TariffAt(const TCostRequest& request);

// An automatic count on a simulated clock: ticks every 988 ms from the start, the line gone
// at the first tick at or after start + duration.
TCostResult SimulateCount(const TCostRequest& request);

// The command line of kostolux-rechner (arguments without the program name).
int RunCalculator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kostolux
