// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"
#include "core/DateTime.h"
#include "core/RuleSet.h"
#include "core/Tariff.h"

#include <cstdint>
#include <string>

namespace kostolux {

// The interval of the counter's tick, as the program's timer keeps it.
inline constexpr int CounterTickMs = 988;

struct TCounterPorts final {
    const IClock& clock;
    ICounterSettings& settings;
    IDisplayView& view;
    IMainWindow& window;
    IConnectionPoller& poller;
    IConnectionLog& log;
    const IProfileLookup& profiles;
    ISound& sound;
};

// The one running count and the billing-period counters.
//
// Elapsed time is measured on the monotonic clock, not as the difference of two wall-clock
// readings: setting the system clock (or the daylight-saving switch) during a count neither
// books nor loses units. The tariff period of each new unit still follows the local time.
class TChargeCounter final {
public:
    explicit TChargeCounter(const TCounterPorts& ports);
    // Without a choice every count goes by the built-in tariff.
    void SetRuleSetChoice(const IRuleSetChoice* choice) { ruleSetChoice_ = choice; }

    void ToggleCount();
    void Tick();
    // fromMenuItem: the click came from "Manuell &Starten", whose press toggles the button.
    void BtnStartStopClick(bool fromMenuItem);
    // Program exit while counting: only the log line is completed, nothing is restored.
    void EndAtExit();

    // Resets the billing-period counters when a new period has begun since cityPlusDate.
    void RollOverBillingPeriod(const TDate& cityPlusDate, const TDate& today,
                               std::string_view billingDayText);

    bool Counting() const { return counting_; }
    bool ManualCount() const { return manualCount_; }
    TCountState CountState() const { return {.counting = counting_, .manualCount = manualCount_}; }
    TDateTime StartTime() const { return startTime_; }
    std::int64_t ElapsedMs() const { return elapsedMs_; }
    std::int64_t NextBoundaryMs() const { return nextBoundaryMs_; }
    int UnitLengthSeconds() const { return unitLengthSeconds_; }
    TTariffZone Zone() const { return zone_; }
    int PaidUnits() const { return paidUnits_; }
    int CityPlusUnits() const { return cityPlusUnits_; }
    int DiscountUnits() const { return discountUnits_; }
    int TOnlinePaidMinutes() const { return tOnlinePaidMinutes_; }
    int TOnlineFreeMinutes() const { return tOnlineFreeMinutes_; }
    int UnitStep() const { return unitStep_; }
    bool AmountSignalGiven() const { return amountSignalGiven_; }
    // Units amount of the count in tenths of a Pfennig (without T-Online minute fees).
    std::int64_t UnitAmountMilli() const;
    // The rule set of the current (or last) count; nullptr when the built-in tariff counts.
    const TRuleSet* RuleSet() const { return ruleSet_.get(); }
    // What a rule-set count costs so far, in the file's currency: per-connection charge,
    // units and the minimum cost.
    TMoney RuleSetAmount() const;
    // What the count costs so far, exactly where the display rounds: in ten-thousandths of its
    // currency (DM for the built-in tariff), T-Online minute fees included.
    TMoney ExactAmount() const;
    // Time until the count books its next unit or T-Online minute, as of the last tick;
    // nullopt when it books nothing more (01802x) or is not counting.
    std::optional<std::int64_t> MsToNextBooking() const;

    const std::string& ConnectionName() const { return connectionName_; }
    void SetConnectionName(std::string name) { connectionName_ = std::move(name); }
    const std::string& LastConnectionName() const { return lastConnectionName_; }

    int CityPlusUsed() const { return cityPlusUsed_; }
    void SetCityPlusUsed(int v) { cityPlusUsed_ = v; }
    int TOnlineUsed() const { return tOnlineUsed_; }
    void SetTOnlineUsed(int v) { tOnlineUsed_ = v; }
    TDate ProgramStartDate() const { return programStartDate_; }
    void SetProgramStartDate(const TDate& d) { programStartDate_ = d; }

    bool ClosingAfterEnd() const { return closingAfterEnd_; }

private:
    void StartCount();
    void StopCount();
    void CountingTick(bool nested);
    // Polls the dial-up connections; true while one is connected and logged in.
    bool PollLine();
    void DetermineZone();
    // The unit that begins at `now` (local time).
    void GrantNextUnit(TDateTime now);
    void BookUnit(bool first);
    void UnitBoundary();
    void CountTOnlineMinute();
    void ShowCountDown();
    void UpdateWarningColour();
    void ShowTooltip();
    int CityPlusAllowance() const;
    TEntryTail CurrentTail() const;
    std::int64_t CountDownMs() const;
    void ShowAmount();
    std::string CurrencyText() const;

    TCounterPorts ports_;

    bool counting_ = false;
    bool manualCount_ = false;
    TDateTime startTime_ = 0.0;
    std::int64_t startMonotonicMs_ = 0;
    std::int64_t leadMs_ = 0;
    std::int64_t elapsedMs_ = 0;
    std::int64_t nextBoundaryMs_ = 0;
    int unitLengthSeconds_ = 0;
    TTariffZone zone_ = tzCity;
    int paidUnits_ = 0;
    int cityPlusUnits_ = 0;
    int discountUnits_ = 0;
    int tOnlinePaidMinutes_ = 0;
    int tOnlineFreeMinutes_ = 0;
    int unitStep_ = 1;
    bool amountSignalGiven_ = false;
    bool savedCityPlus_ = false;
    std::string savedLogFile_;
    std::string connectionName_;
    std::string lastConnectionName_;
    std::string lastZeitText_;

    int cityPlusUsed_ = 0;
    int tOnlineUsed_ = 0;
    TDate programStartDate_;

    bool closingAfterEnd_ = false;
    int tickDepth_ = 0;
    int stopDepth_ = 0; // a stop is under way (its name prompt may be open)

    const IRuleSetChoice* ruleSetChoice_ = nullptr;
    std::shared_ptr<const TRuleSet> ruleSet_;
    TMoney ruleUnitPrice_ = 0;  // price of the last unit granted
    TMoney ruleUnitsTotal_ = 0; // sum of the units booked
};

} // namespace kostolux
