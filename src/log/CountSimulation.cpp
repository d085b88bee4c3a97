// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/CountSimulation.h"

#include "core/ChargeCounter.h"
#include "core/MemoryPorts.h"
#include "core/Numbers.h"
#include "log/LogEntry.h"

#include <algorithm>

namespace kostolux {

namespace {

// Prices one connection by running the real charge counter against a hand-moved clock and ports
// that live in memory. SimulateCount starts the count, then advances the clock and calls Tick
// until the counter no longer counts, which follows once TTimedLine reports the line gone.
// TCapturedLog holds the log entry, from whose tail the units and the amount are parsed back.
// NextEventTick lets the loop skip ticks that book nothing. TariffAt asks the tariff decision
// directly and runs no counter.
constexpr std::int64_t TickMs = CounterTickMs;
constexpr std::int64_t MsPerDay = 86400000;
constexpr std::int64_t MsPerMinute = 60000;
constexpr int MinutesPerDay = 1440;

// The line is up until the first poll at or after start + duration.
class TTimedLine final : public IConnectionPoller {
public:
    // The duration is compared with the monotonic time itself, so the clock must read 0 when the
    // count starts.
    TTimedLine(const TManualClock& clock, std::int64_t durationMs)
        : clock_(clock), durationMs_(durationMs) {}
    TPollResult PollConnections(const TCountState&) override {
        return {.connected = clock_.MonotonicMs() < durationMs_, .dialledEntry = std::nullopt};
    }

private:
    const TManualClock& clock_;
    std::int64_t durationMs_;
};

class TCapturedLog final : public IConnectionLog {
public:
    bool LogEnabled() const override { return true; }
    std::string LogFileName() const override { return fileName_; }
    void SetLogFileName(const std::string& path) override { fileName_ = path; }
    std::string LogFilePathFor(const std::string& baseName) const override {
        return baseName + ".LOG";
    }
    void OpenLogFile() override {}
    void WriteCrashMarker(const TEntryTail&) override {}
    // The head replaces the line and the tail is appended to it, so the head has to come first.
    void WriteEntryHead(TDateTime startTime) override { line_ = FormatEntryHead(startTime); }
    void WriteEntryTail(const TEntryTail& tail) override {
        line_ += FormatEntryTail(tail);
        tail_ = tail;
    }
    const std::string& Line() const { return line_; }
    const TEntryTail& Tail() const { return tail_; }

private:
    std::string fileName_ = "kostolux.LOG";
    std::string line_;
    TEntryTail tail_;
};

class TFixedRuleSet final : public IRuleSetChoice {
public:
    // Name and flag of the count are ignored: whatever set the request carries, null included, is
    // the answer.
    explicit TFixedRuleSet(std::shared_ptr<const TRuleSet> set) : set_(std::move(set)) {}
    std::shared_ptr<const TRuleSet> RuleSetForCount(const std::string&, bool) const override {
        return set_;
    }

private:
    std::shared_ptr<const TRuleSet> set_;
};

TCounterSettingsValues SettingsFor(const TCostRequest& request) {
    TCounterSettingsValues settings;
    settings.zone = request.zone;
    settings.cityWeekend = request.cityWeekend;
    settings.cityPlus = request.cityPlus;
    settings.isdn = request.isdn;
    settings.bundling = request.bundling;
    settings.cityPlusAllowance = std::to_string(request.cityPlusAllowance);
    settings.titleBarDisplay = false;
    settings.signalChoices = {};
    return settings;
}

// Rounds up to whole ticks: with 988 ms per tick, 988 ms give 1 and 989 ms give 2. Zero and
// negative times give 0.
std::int64_t CeilTicks(std::int64_t ms) {
    return ms <= 0 ? 0 : (ms + TickMs - 1) / TickMs;
}

// The first tick after `tick` at which the count may book something: the unit runs out
// (the countdown reads 0:00 once the elapsed time is past the boundary), a T-Online minute
// is due, or the poll finds the line gone. Waking too early costs a tick that books nothing;
// the estimate therefore errs only that way.
std::int64_t NextEventTick(const TChargeCounter& counter, std::int64_t tick,
                           std::int64_t durationMs) {
    const std::int64_t next = tick + 1;
    std::int64_t event = std::max(next, CeilTicks(durationMs));
    // Division rounds down and the 1 leads strictly past the boundary: one at 1976 ms, exactly
    // tick 2, yields tick 3.
    if (counter.Zone() != tzService01802)
        event = std::min(event, counter.NextBoundaryMs() / TickMs + 1);
    if (counter.Zone() == tzTOnline) {
        // With one minute counted on the first day the next is due at 60000 ms, which becomes tick
        // 61 (60268 ms).
        const int counted = counter.TOnlinePaidMinutes() + counter.TOnlineFreeMinutes();
        if (counted < MinutesPerDay) {
            // The minute number restarts after 24 hours, as the elapsed text does.
            const std::int64_t dayStart = next * TickMs / MsPerDay * MsPerDay;
            event = std::min(event, CeilTicks(dayStart + counted * MsPerMinute));
        }
    }
    // An estimate that lies in the past becomes the very next tick, so the loop in SimulateCount
    // moves forward on every pass.
    return std::max(next, event);
}

} // namespace

TUnitGrant TariffAt(const TCostRequest& request) {
    TUnitQuery query;
    query.zone = request.zone;
    query.now = request.start;
    query.cityWeekend = request.cityWeekend;
    query.cityPlus = request.cityPlus;
    query.isdn = request.isdn;
    query.cityPlusUsed = request.cityPlusUsed;
    query.cityPlusAllowance = request.cityPlusAllowance;
    return DecideUnit(query);
}

TCostResult SimulateCount(const TCostRequest& request, TTickMode mode) {
    TManualClock clock(request.start);
    TCounterSettingsValues settings = SettingsFor(request);
    TDisplayState view;
    TNoWindow window;
    TTimedLine line(clock, request.durationMs);
    TCapturedLog log;
    const TNoProfiles profiles;
    TSilentSound sound;
    TChargeCounter counter(
        TCounterPorts{clock, settings, view, window, line, log, profiles, sound});
    // Used allowances, name and rule set have to be in place before ToggleCount starts the count.
    counter.SetCityPlusUsed(request.cityPlusUsed);
    counter.SetTOnlineUsed(request.tOnlineUsed);
    counter.SetConnectionName(request.name);
    const TFixedRuleSet ruleSet(request.ruleSet);
    counter.SetRuleSetChoice(&ruleSet);

    counter.ToggleCount();
    std::int64_t tick = 0;
    while (counter.Counting()) {
        const std::int64_t next =
            mode == TTickMode::Every ? tick + 1 : NextEventTick(counter, tick, request.durationMs);
        // The clock takes the whole gap in one step and the counter gets a single Tick for it:
        // from tick 0 to 61 it jumps 60268 ms.
        clock.AdvanceMs((next - tick) * TickMs);
        tick = next;
        counter.Tick();
    }
    TCostResult result{log.Line(), counter.CityPlusUsed(), counter.TOnlineUsed()};
    // Text that does not parse counts as 0. The rule-set amount comes from the counter itself, as
    // the logged one is rounded.
    result.units = ParseWholeNumber(log.Tail().einheiten).value_or(0);
    result.amountMilli = ParseAmountMilli(log.Tail().betrag).value_or(0);
    result.ruleSetAmount = counter.RuleSetAmount();
    return result;
}

} // namespace kostolux
