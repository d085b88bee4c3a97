// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One connection counted by the real charge counter on a simulated clock: what
// `kostolux-rechner kosten` shows, and how the tariff comparison re-prices a logged entry.

#include "core/CounterPorts.h"
#include "core/DateTime.h"
#include "core/RuleSet.h"
#include "core/Tariff.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kostolux {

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
    // Prices the count instead of the built-in tariff (zone and offers are then unused).
    std::shared_ptr<const TRuleSet> ruleSet;
};

struct TCostResult final {
    std::string entryLine; // head and tail of the log entry
    int cityPlusUsed = 0;
    int tOnlineUsed = 0;
    int units = 0;                // as logged
    std::int64_t amountMilli = 0; // as logged, in tenths of a Pfennig
    TMoney ruleSetAmount = 0;     // exact, for a rule-set count
};

// The answer of `tarif`: the unit granted at request.start.
TUnitGrant TariffAt(const TCostRequest& request);

// Which ticks of the simulated clock reach the counter.
enum class TTickMode {
    // Only the ticks at which a unit runs out, a T-Online minute begins or the line is gone;
    // the ticks between change nothing the count books.
    Events,
    // Every tick, 988 ms apart, as the program's timer delivers them.
    Every,
};

// An automatic count on a simulated clock: ticks every 988 ms from the start, the line gone
// at the first tick at or after start + duration.
TCostResult SimulateCount(const TCostRequest& request, TTickMode mode = TTickMode::Events);

} // namespace kostolux
