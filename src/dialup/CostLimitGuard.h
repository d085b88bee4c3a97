// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The cost limit during a run: after each tick it adds the running count to the period sums,
// gives the warnings and, at the limit, ends the connection through the dial-up layer; before
// a dial it asks when a limit is already reached.

#include "core/ChargeCounter.h"
#include "core/Dialogs.h"
#include "dialup/UnitEndHangUp.h"
#include "log/CostLimit.h"
#include "settings/CostLimitOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace kostolux {

// The settings as the limit watch takes them; limits that are no amount or number stay off.
TCostLimitSettings CostLimitSettingsFrom(const TCostLimitOptions& options,
                                         std::string_view billingDayText);

// "Das Kostenlimit für den Monat (50,04 von 50,00 DM) ist erreicht.\rTrotzdem wählen?"
std::string DialAnywayQuestion(const TLimitStatus& status);

// The limits switched on whose amount or number cannot be read, as a message; empty when
// there is none. Such a limit does not hold.
std::string UnreadableLimitText(const TCostLimitOptions& options);

// What a tick has to tell: failures to read the logs, and the levels reached (a later level
// makes an earlier one void).
struct TCostLimitMessages final {
    std::vector<std::string> failures;
    std::vector<std::string> levels;
};

struct TCostLimitGuardPorts final {
    const TChargeCounter& counter;
    const IClock& clock;
    ISound& sound;
    IMessages& messages;
    TUnitEndHangUp& unitEnd;
};

class TCostLimitGuard final {
public:
    TCostLimitGuard(const TCostLimitGuardPorts& ports, TCostLimit::TLogFiles logFiles);

    void SetOptions(const TCostLimitOptions& options, std::string_view billingDayText,
                    TSignalChoice signal);

    // After the counter's tick. The messages to show: the caller shows them outside the
    // tick, so that the tick goes on while a box is open.
    std::vector<std::string> Tick();
    TCostLimitMessages TickMessages();
    // Before a dial: true to go ahead.
    bool ConfirmDial();

    // What each period has used with the running count, the logs read anew; for the options
    // page, so nothing is reported.
    std::array<TGroupTotals, 3> UsedNow();

    // "Limit: 12,34 von 50,00 DM (Monat)" of the nearest limit, empty without one.
    std::string StatusText() const;
    TCostLimit& Limit() { return limit_; }

private:
    std::optional<TRunningCount> Running() const;

    TCostLimitGuardPorts ports_;
    TCostLimit limit_;
    TSignalChoice signal_;
    bool wasCounting_ = false;
};

} // namespace kostolux
