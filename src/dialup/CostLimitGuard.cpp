// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/CostLimitGuard.h"

#include "core/BillingPeriod.h"
#include "log/LogSummary.h"

namespace kostolux {

// Keeps a running connection within the cost limits per period. The limit watch holds the sums
// from the logs, and the counter's running count is handed to it as a separate figure at each
// update. A tick turns the events that come back into messages, one signal and, where the settings
// ask for it, a hang-up request to the unit-end object. Before a dial the same sums decide whether
// the user is asked first. Settings have to be passed in through SetOptions, which converts the
// option texts once, so later ticks work on parsed values.
TCostLimitSettings CostLimitSettingsFrom(const TCostLimitOptions& options,
                                         std::string_view billingDayText) {
    TCostLimitSettings s;
    for (std::size_t i = 0; i < options.periods.size(); ++i) {
        const TPeriodLimitOptions& p = options.periods[i];
        s.periods[i] = {p.on, ParseLimitAmount(p.dm), ParseLimitUnits(p.units)};
    }
    s.warnPercent = options.warnPercent;
    s.hangUp = options.hangUp;
    s.billingDay = BillingDayFromText(billingDayText);
    return s;
}

std::string DialAnywayQuestion(const TLimitStatus& status) {
    const std::string used =
        status.units
            ? std::to_string(status.used) + " von " + std::to_string(status.limit) + " Einheiten"
            : FormatLimitAmount(status.used) + " von " + FormatLimitAmount(status.limit) + " DM";
    return std::string("Das Kostenlimit für den ") + LimitPeriodName(status.period) + " (" + used +
           ") ist erreicht.\rTrotzdem wählen?";
}

TCostLimitGuard::TCostLimitGuard(const TCostLimitGuardPorts& ports, TCostLimit::TLogFiles logFiles)
    : ports_(ports), limit_(std::move(logFiles)) {}

void TCostLimitGuard::SetOptions(const TCostLimitOptions& options, std::string_view billingDayText,
                                 TSignalChoice signal) {
    limit_.SetSettings(CostLimitSettingsFrom(options, billingDayText));
    ports_.unitEnd.SetOptions(options.useUnitToEnd, options.leadSeconds);
    signal_ = signal;
}

// The count as the limit watch takes it, nullopt while nothing is counted. Units are the paid and
// the CityPlus ones together, and the whole count belongs to the day it started, even when it runs
// past midnight.
std::optional<TRunningCount> TCostLimitGuard::Running() const {
    const TChargeCounter& c = ports_.counter;
    if (!c.Counting())
        return std::nullopt;
    // The counter's exact figure: the display may round a rule set's amount to whole coins.
    const std::int64_t amount = c.ExactAmount() * (AmountUnitsPerDm / MoneyOne);
    return TRunningCount{DecodeDate(c.StartTime()), c.PaidUnits() + c.CityPlusUnits(), amount};
}

// Builds the list as it would stand in the INI file, key by key, with a comma only between two
// finds. An empty text is passed over, since it means no limit rather than a wrong one, and so is
// a period that is switched off.
std::string UnreadableLimitText(const TCostLimitOptions& options) {
    std::string keys;
    for (std::size_t i = 0; i < options.periods.size(); ++i) {
        const TPeriodLimitOptions& p = options.periods[i];
        if (!p.on)
            continue;
        const std::string prefix = CostLimitKeyPrefixes[i];
        if (!p.dm.empty() && !ParseLimitAmount(p.dm))
            keys += (keys.empty() ? "" : ", ") + prefix + "DM=" + p.dm;
        if (!p.units.empty() && !ParseLimitUnits(p.units))
            keys += (keys.empty() ? "" : ", ") + prefix + "Einheiten=" + p.units;
    }
    if (keys.empty())
        return {};
    return "Das Kostenlimit in der Inidatei ist unlesbar (" + keys +
           ").\rDiese Grenze gilt nicht, bis sie in den Optionen unter \"Kostenlimit\" "
           "berichtigt ist.";
}

// Failures to read the logs come before the levels, in one flat list for callers that don't need
// to tell them apart.
std::vector<std::string> TCostLimitGuard::Tick() {
    TCostLimitMessages told = TickMessages();
    std::vector<std::string> messages = std::move(told.failures);
    for (std::string& level : told.levels)
        messages.push_back(std::move(level));
    return messages;
}

// Events are worked through first and acted on once afterwards, so two limits reached in the same
// tick give two messages but one signal and one hang-up request.
TCostLimitMessages TCostLimitGuard::TickMessages() {
    TCostLimitMessages told;
    std::vector<std::string>& messages = told.levels;
    const bool counting = ports_.counter.Counting();
    // The logs are read when a count begins and after it has ended (its line is in the log
    // then); in between each tick only adds the running count.
    if (counting != wasCounting_)
        limit_.Refresh();
    // Kept up to date even when no limit is on, so that a limit switched on in the middle of a
    // count doesn't meet an old state here.
    wasCounting_ = counting;
    if (!limit_.Settings().AnyActive())
        return told;
    const std::vector<TLimitEvent> events =
        limit_.Update(DecodeDate(ports_.clock.Now()), Running());
    for (std::string& failure : limit_.TakeNewFailures())
        told.failures.push_back(std::move(failure));
    bool signal = false;
    bool hangUp = false;
    std::optional<std::size_t> hangUpMessage;
    for (const TLimitEvent& e : events) {
        signal = true;
        std::string text = e.message;
        if (e.kind == TLimitEventKind::Reached && limit_.Settings().hangUp) {
            // A count the program does not control (started by hand) only gets the message.
            if (!ports_.counter.ManualCount()) {
                hangUp = true;
                // The position is kept rather than a reference, because later messages may make
                // the vector move its strings. With several limits reached, the last one gets the
                // sentence about the hang-up.
                hangUpMessage = messages.size();
            }
        }
        messages.push_back(std::move(text));
    }
    if (signal) {
        if (signal_.kind == skNone)
            ports_.sound.Beep();
        else
            GiveSignal(ports_.sound, signal_);
    }
    // A request that is already waiting for the unit's end is left as it is and not made again.
    if (hangUp && !ports_.unitEnd.Waiting())
        ports_.unitEnd.Request();
    // Said as it stands once the hang-up has been asked for: the box is read after the tick.
    if (hangUpMessage) {
        messages[*hangUpMessage] +=
            ports_.unitEnd.Waiting()      ? "\rDie Verbindung wird zum Ende der Einheit beendet."
            : ports_.unitEnd.LineHungUp() ? "\rDie Verbindung wurde beendet."
                                          : "\rDie Verbindung wird beendet.";
    }
    return told;
}

// Brings the sums up to the present before looking at the nearest limit, as a period may have
// changed since the last update. Only a yes acknowledges the reached limits; after a no the next
// dial asks again.
bool TCostLimitGuard::ConfirmDial() {
    if (!limit_.Settings().AnyActive())
        return true;
    limit_.Update(DecodeDate(ports_.clock.Now()), Running());
    const std::optional<TLimitStatus> nearest = limit_.Nearest();
    if (!nearest || !nearest->Reached())
        return true;
    if (!ports_.messages.Confirm(DialAnywayQuestion(*nearest)))
        return false;
    limit_.AcknowledgeReached();
    return true;
}

std::array<TGroupTotals, 3> TCostLimitGuard::UsedNow() {
    const TDate today = DecodeDate(ports_.clock.Now());
    limit_.Refresh();
    // Updated without the running count, so that Used() gives the logged sums alone; the count is
    // added below and would otherwise be in them twice.
    limit_.Update(today, std::nullopt);
    std::array<TGroupTotals, 3> used = limit_.Used();
    if (const std::optional<TRunningCount> running = Running()) {
        for (const TLimitPeriod p : LimitPeriods) {
            // A count goes by its login day: one begun before the period's first day adds nothing
            // to that period, even if it is still running today.
            if (!DayWithin(running->login, LimitPeriodSpan(p, today, limit_.Settings().billingDay)))
                continue;
            used[static_cast<int>(p)].units += running->units;
            used[static_cast<int>(p)].amount += running->amount;
        }
    }
    return used;
}

// Goes by the last update and reads nothing anew.
std::string TCostLimitGuard::StatusText() const {
    const std::optional<TLimitStatus> nearest = limit_.Nearest();
    return nearest ? nearest->Text() : std::string();
}

} // namespace kostolux
