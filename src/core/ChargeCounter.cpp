// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ChargeCounter.h"

#include "core/BillingPeriod.h"
#include "core/Numbers.h"

#include <algorithm>

namespace kostolux {

namespace {

constexpr std::int64_t MsPerDay = 86400000;
constexpr std::int64_t TenMinutesMs = 10 * 60 * 1000;
// A unit that fell due longer ago than a tick takes was missed by the ticks (the program held
// up, a busy system, a suspend with the line kept up).
constexpr std::int64_t MissedUnitMs = 1000;
// A count books no more units than that (some thirty years of one-second units).
constexpr int MaxUnits = 999'999'999;

// units + step, at most MaxUnits.
int AddUnits(int units, int step) {
    return units >= MaxUnits - step ? MaxUnits : units + step;
}

// Keeps a nesting depth: of ticks (a tick that arrives while a modal dialog opened inside
// another tick is still open is nested), or of stops under way.
class TickDepthGuard final {
public:
    explicit TickDepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~TickDepthGuard() { --depth_; }
    TickDepthGuard(const TickDepthGuard&) = delete;
    TickDepthGuard& operator=(const TickDepthGuard&) = delete;

private:
    int& depth_;
};

} // namespace

TChargeCounter::TChargeCounter(const TCounterPorts& ports) : ports_(ports) {}

int TChargeCounter::CityPlusAllowance() const {
    // The options dialog admits only 1 to 800; anything that is no number grants nothing.
    return ParseWholeNumber(ports_.settings.CityPlusAllowanceText()).value_or(0);
}

TMoney TChargeCounter::RuleSetAmount() const {
    return ruleSet_ ? ConnectionAmount(*ruleSet_, ruleUnitsTotal_) : 0;
}

TMoney TChargeCounter::ExactAmount() const {
    if (ruleSet_)
        return RuleSetAmount();
    std::int64_t milli = UnitAmountMilli();
    if (zone_ == tzTOnline)
        milli += static_cast<std::int64_t>(tOnlinePaidMinutes_) * TOnlineMinutePriceMilli;
    return milli * (MoneyOne / 1000);
}

std::int64_t TChargeCounter::UnitAmountMilli() const {
    const int discounted =
        ports_.settings.Isdn() ? DiscountUnitPriceIsdnMilli : DiscountUnitPriceAnalogMilli;
    return static_cast<std::int64_t>(paidUnits_ - discountUnits_) * UnitPriceMilli +
           static_cast<std::int64_t>(discountUnits_) * discounted;
}

void TChargeCounter::ToggleCount() {
    if (counting_)
        StopCount();
    else
        StartCount();
}

void TChargeCounter::StartCount() {
    IDisplayView& view = ports_.view;
    ICounterSettings& settings = ports_.settings;

    counting_ = true;
    savedCityPlus_ = settings.CityPlus();
    unitStep_ = settings.Bundling() ? 2 : 1;
    savedLogFile_ = ports_.log.LogFileName();
    amountSignalGiven_ = false;
    startTime_ = ports_.clock.Now();
    startMonotonicMs_ = ports_.clock.MonotonicMs();
    leadMs_ = 0;

    if (!manualCount_) {
        if (connectionName_.empty())
            connectionName_ = lastConnectionName_;
        if (const auto profile = ports_.profiles.FindProfileFacts(connectionName_)) {
            leadMs_ = static_cast<std::int64_t>(profile->leadSeconds) * 1000;
            startTime_ -= FromMilliseconds(leadMs_);
            if (profile->logFile != ProfileLogFileFromMenu) {
                ports_.log.SetLogFileName(ports_.log.LogFilePathFor(profile->logFile));
                ports_.log.OpenLogFile();
            }
        }
    }
    elapsedMs_ = leadMs_;
    lastZeitText_.clear();

    nextBoundaryMs_ = 0;
    paidUnits_ = 0;
    cityPlusUnits_ = 0;
    discountUnits_ = 0;
    tOnlinePaidMinutes_ = 0;
    tOnlineFreeMinutes_ = 0;
    ruleUnitsTotal_ = 0;
    ruleUnitPrice_ = 0;
    ruleSet_ =
        ruleSetChoice_ ? ruleSetChoice_->RuleSetForCount(connectionName_, manualCount_) : nullptr;

    DetermineZone();
    GrantNextUnit(ports_.clock.Now());
    BookUnit(true);
    view.SetCurrencyCaption(CurrencyText());

    // The labels may still hold the figures of the previous count (a manual count follows
    // no reset by the monitor); the crash marker written below must not carry them.
    view.SetLabel(TLabel::Zeit, FormatElapsed(elapsedMs_));
    ShowAmount();
    view.SetLabel(TLabel::Einheiten, std::to_string(paidUnits_ + cityPlusUnits_));
    view.SetTrayIcon(TTrayState::Red);

    if (ports_.log.LogEnabled()) {
        ports_.log.WriteCrashMarker(CurrentTail());
        if (ports_.log.LogEnabled())
            ports_.log.WriteEntryHead(startTime_);
    }
    view.SetCountMenusEnabled(false, manualCount_);
}

void TChargeCounter::StopCount() {
    IDisplayView& view = ports_.view;
    // The line's name may be asked for here: until the line is complete and the log file
    // restored, no tick may start the next count, or its head would join this line.
    const TickDepthGuard stopping(stopDepth_);
    counting_ = false;
    lastConnectionName_ = connectionName_;
    view.SetTrayIcon(TTrayState::Black);
    view.SetTrayTooltip("Kostolux Pro");
    if (ports_.settings.TitleBarDisplay())
        ports_.window.RestoreTitleBar();
    ports_.settings.SetCityPlus(savedCityPlus_);
    if (ports_.log.LogEnabled())
        ports_.log.WriteEntryTail(CurrentTail());
    connectionName_.clear();
    ports_.log.SetLogFileName(savedLogFile_);
    ports_.log.OpenLogFile();
    view.SetCountMenusEnabled(true, manualCount_);
}

void TChargeCounter::EndAtExit() {
    if (!counting_)
        return;
    counting_ = false;
    if (ports_.log.LogEnabled())
        ports_.log.WriteEntryTail(CurrentTail());
}

TEntryTail TChargeCounter::CurrentTail() const {
    const IDisplayView& view = ports_.view;
    TEntryTail tail;
    tail.startTime = startTime_;
    tail.zeit = view.Label(TLabel::Zeit);
    tail.zone = view.Label(TLabel::Zone);
    tail.tarif = view.Label(TLabel::Tarif);
    tail.einheiten = view.Label(TLabel::Einheiten);
    // The log keeps its two decimals whatever the rule set shows.
    tail.betrag = ruleSet_ ? FormatMoney(RuleSetAmount(), 2) : view.Label(TLabel::Betrag);
    tail.connectionName = connectionName_;
    tail.manualCount = manualCount_;
    return tail;
}

void TChargeCounter::ShowAmount() {
    if (ruleSet_)
        ports_.view.SetLabel(TLabel::Betrag,
                             FormatMoney(RuleSetAmount(), ruleSet_->currencyDigits));
    else
        ports_.view.SetLabel(TLabel::Betrag, FormatAmount(UnitAmountMilli()));
}

void TChargeCounter::DetermineZone() {
    if (ruleSet_) {
        // The built-in zone's special paths (service numbers, T-Online minutes, the
        // Regional discount) must not run for a rule-set count.
        zone_ = tzCity;
        ports_.view.SetLabel(TLabel::Zone, std::string(RuleSetZoneLetter));
        ports_.view.SetLabelHint(TLabel::Zone, "Regelsatz " + ruleSet_->name);
        return;
    }
    std::optional<int> profileZone;
    if (const auto profile = ports_.profiles.FindProfileFacts(connectionName_))
        profileZone = profile->zoneIndex;
    const TZoneDecision decision = DecideZone(ports_.settings.CheckedZone(), profileZone);
    zone_ = decision.zone;
    if (decision.checkCityPlus)
        ports_.settings.SetCityPlus(true);
    const TZoneInfo& info = ZoneInfo[zone_];
    ports_.view.SetLabel(TLabel::Zone, std::string(info.letter));
    ports_.view.SetLabelHint(TLabel::Zone, std::string(info.hint));
}

void TChargeCounter::GrantNextUnit(TDateTime now) {
    if (ruleSet_) {
        // The unit begins where the last one ended, which is also how long the connection
        // has lasted at its start.
        const TRuleUnit unit = nextBoundaryMs_ == 0
                                   ? FirstRuleUnit(*ruleSet_, now)
                                   : RuleUnitAt(*ruleSet_, now, nextBoundaryMs_ / 1000);
        ports_.view.SetLabel(TLabel::Tarif, std::string(RuleSetTariffLetter(unit.source)));
        ports_.view.SetLabelHint(TLabel::Tarif, DescribeUnitSource(*ruleSet_, unit));
        ruleUnitPrice_ = unit.price;
        unitLengthSeconds_ = unit.seconds;
        nextBoundaryMs_ += static_cast<std::int64_t>(unit.seconds) * 1000;
        return;
    }
    const ICounterSettings& settings = ports_.settings;
    TUnitQuery query;
    query.zone = zone_;
    query.now = now;
    query.cityWeekend = settings.CityWeekend();
    query.cityPlus = settings.CityPlus();
    query.isdn = settings.Isdn();
    query.cityPlusUsed = cityPlusUsed_;
    query.cityPlusAllowance = CityPlusAllowance();
    const TUnitGrant grant = DecideUnit(query);
    ports_.view.SetLabel(TLabel::Tarif, grant.letter);
    ports_.view.SetLabelHint(TLabel::Tarif, grant.hint);
    unitLengthSeconds_ = grant.seconds;
    nextBoundaryMs_ += static_cast<std::int64_t>(grant.seconds) * 1000;
}

void TChargeCounter::BookUnit(bool first) {
    if (ruleSet_) {
        // Bundled channels are two lines, each paying the unit.
        paidUnits_ = AddUnits(first ? 0 : paidUnits_, unitStep_);
        ruleUnitsTotal_ = AddMoney(ruleUnitsTotal_, ruleUnitPrice_ * unitStep_);
        return;
    }
    if (ports_.view.Label(TLabel::Tarif) == "P") {
        if (first)
            cityPlusUnits_ = unitStep_;
        else
            cityPlusUnits_ += unitStep_;
        cityPlusUsed_ += unitStep_;
        // Under channel bundling only one of the two units may have been left.
        if (cityPlusUsed_ == CityPlusAllowance() + 1) {
            ++paidUnits_;
            --cityPlusUsed_;
            --cityPlusUnits_;
        }
    } else if (first) {
        paidUnits_ = unitStep_;
    } else {
        paidUnits_ = AddUnits(paidUnits_, unitStep_);
    }
}

std::optional<std::int64_t> TChargeCounter::MsToNextBooking() const {
    if (!counting_ || zone_ == tzService01802)
        return std::nullopt;
    std::int64_t left = nextBoundaryMs_ - elapsedMs_;
    // The minute number starts again after 24 hours, so no minute is booked on the second day.
    if (zone_ == tzTOnline && elapsedMs_ < MsPerDay)
        left = std::min<std::int64_t>(left, 60000 - elapsedMs_ % 60000);
    return left;
}

std::int64_t TChargeCounter::CountDownMs() const {
    const std::int64_t left = nextBoundaryMs_ - elapsedMs_;
    return left < 0 ? 0 : left + 1000;
}

void TChargeCounter::ShowCountDown() {
    const std::int64_t left = CountDownMs();
    // A rule set's units may last ten minutes or more; their countdown shows all digits.
    if (ruleSet_ && left >= 600'000) {
        const std::string hms = FormatElapsed(left);
        ports_.view.SetLabel(TLabel::CountDown,
                             left >= 3'600'000 ? hms.substr(hms[0] == '0' ? 1 : 0) : hms.substr(3));
        return;
    }
    ports_.view.SetLabel(TLabel::CountDown, FormatCountDown(left));
}

void TChargeCounter::Tick() {
    const TickDepthGuard guard(tickDepth_);
    // A tick that arrives while a modal dialog opened by an earlier tick is open keeps the
    // figures moving but never polls, so it can neither start nor stop the count that the
    // earlier tick is still handling.
    const bool nested = tickDepth_ > 1;

    IMainWindow& window = ports_.window;
    if (window.IsMinimised()) {
        window.RestoreFromMinimised();
        if (!window.WindowHidden())
            window.ToggleHidden();
    }
    if (stopDepth_ > 0)
        return;
    if (!counting_) {
        if (!nested && ports_.settings.Monitoring() && PollLine())
            ToggleCount();
        return;
    }
    CountingTick(nested);
}

bool TChargeCounter::PollLine() {
    const TPollResult found = ports_.poller.PollConnections(CountState());
    if (found.dialledEntry)
        connectionName_ = *found.dialledEntry;
    // A dial that failed or was given up: the next manual count is nobody's connection. A
    // count of this connection still needs the name for its line.
    if (found.gone && !counting_)
        connectionName_.clear();
    return found.connected;
}

void TChargeCounter::CountingTick(bool nested) {
    IDisplayView& view = ports_.view;
    elapsedMs_ = ports_.clock.MonotonicMs() - startMonotonicMs_ + leadMs_;
    const std::string zeit = FormatElapsed(elapsedMs_);
    view.SetLabel(TLabel::Zeit, zeit);

    if (zone_ == tzService01802) {
        view.SetLabel(TLabel::CountDown, "ewig");
    } else {
        ShowCountDown();
        if (nextBoundaryMs_ < elapsedMs_)
            UnitBoundary();
        if (zone_ == tzTOnline)
            CountTOnlineMinute();
    }

    // The elapsed text can read the same on two ticks 988 ms apart; the signal belongs to
    // the moment the threshold is reached, so it sounds once.
    if (zeit == ports_.settings.OnlineTimeThresholdText() && zeit != lastZeitText_)
        GiveSignal(ports_.sound, ports_.settings.Signal(4));
    lastZeitText_ = zeit;

    ShowTooltip();
    UpdateWarningColour();

    if (!manualCount_ && !nested && counting_ && !PollLine()) {
        if (counting_)
            ToggleCount();
        if (ports_.settings.CloseAfterEnd()) {
            closingAfterEnd_ = true;
            ports_.window.CloseMainWindow();
        }
    }
}

void TChargeCounter::UnitBoundary() {
    IDisplayView& view = ports_.view;
    // Every unit that has fallen due is booked before the poll can find the line gone, each
    // by the tariff of the moment it began; after a gap in the ticks that is more than one.
    // The display, the crash marker and the amount signal then follow once for all.
    while (nextBoundaryMs_ < elapsedMs_) {
        const std::int64_t began = nextBoundaryMs_;
        const std::int64_t late = elapsedMs_ - began;
        const bool missed = late > MissedUnitMs;
        GrantNextUnit(missed ? ports_.clock.Now() - FromMilliseconds(late) : ports_.clock.Now());
        if ((zone_ == tzRegion50 || zone_ == tzRegion200) &&
            (missed ? began : elapsedMs_) >= TenMinutesMs)
            discountUnits_ = AddUnits(discountUnits_, unitStep_);
        BookUnit(false);
    }
    view.SetLabel(TLabel::Einheiten, std::to_string(paidUnits_ + cityPlusUnits_));
    // A rule set's amount is compared in tenths of its smallest coin, like DM's.
    const std::int64_t amount = ruleSet_ ? RuleSetAmount() / 10 : UnitAmountMilli();
    if (zone_ != tzTOnline)
        ShowAmount();
    ShowCountDown();
    if (ports_.log.LogEnabled())
        ports_.log.WriteCrashMarker(CurrentTail());
    if (!amountSignalGiven_) {
        // A threshold that is no number (a hand-edited settings file) never triggers.
        const auto threshold = ParseAmountMilli(ports_.settings.AmountThresholdText());
        if (threshold && amount + 9 >= *threshold) {
            amountSignalGiven_ = true;
            GiveSignal(ports_.sound, ports_.settings.Signal(3));
        }
    }
}

void TChargeCounter::CountTOnlineMinute() {
    const std::int64_t ofDay = elapsedMs_ % MsPerDay / 1000;
    const int minuteNumber = static_cast<int>(ofDay / 3600 * 60 + ofDay / 60 % 60) + 1;
    // After a gap in the ticks every minute begun meanwhile is counted.
    while (tOnlinePaidMinutes_ + tOnlineFreeMinutes_ < minuteNumber) {
        if (tOnlineUsed_ < TOnlineFreeAllowance) {
            ++tOnlineFreeMinutes_;
            ++tOnlineUsed_;
        } else {
            ++tOnlinePaidMinutes_;
        }
    }
    const std::int64_t amount =
        static_cast<std::int64_t>(paidUnits_) * UnitPriceMilli +
        static_cast<std::int64_t>(tOnlinePaidMinutes_) * TOnlineMinutePriceMilli;
    ports_.view.SetLabel(TLabel::Betrag, FormatAmount(amount));
}

std::string TChargeCounter::CurrencyText() const {
    return ruleSet_ && !ruleSet_->currencySymbol.empty() ? ruleSet_->currencySymbol : "DM";
}

void TChargeCounter::ShowTooltip() {
    const IDisplayView& view = ports_.view;
    std::string text;
    if (ports_.settings.TitleFormatLong()) {
        text = view.Label(TLabel::Einheiten) + " GE / " + view.Label(TLabel::Betrag) + " " +
               CurrencyText() + " / " + view.Label(TLabel::Zeit) + " / " +
               view.Label(TLabel::CountDown);
    } else {
        text = view.Label(TLabel::Betrag) + " " + CurrencyText() + " / " + view.Label(TLabel::Zeit);
    }
    ports_.view.SetTrayTooltip(text);
    if (ports_.settings.TitleBarDisplay())
        ports_.window.ShowInTitleBar(text);
}

void TChargeCounter::UpdateWarningColour() {
    IDisplayView& view = ports_.view;
    // "ewig" has no countdown to warn about: the label keeps the normal colour.
    if (zone_ == tzService01802) {
        view.SetCountDownRed(false);
        return;
    }
    const std::int64_t left = CountDownMs() / 1000;
    // Built-in units are shorter than ten minutes; a rule set's may last hours.
    const int minutes = static_cast<int>(ruleSet_ ? left / 60 : left / 60 % 60);
    const int seconds = static_cast<int>(left % 60);
    if (minutes != 0) {
        view.SetCountDownRed(false);
        return;
    }
    const int warnSeconds = ParseWholeNumber(ports_.settings.WarnTimeText()).value_or(-1);
    if (warnSeconds < seconds) {
        view.SetCountDownRed(false);
    } else if (!view.CountDownRed()) {
        view.SetCountDownRed(true);
        GiveSignal(ports_.sound, ports_.settings.Signal(1));
    }
}

void TChargeCounter::BtnStartStopClick(bool fromMenuItem) {
    IDisplayView& view = ports_.view;
    // The tray menu stays open to clicks while the name of the stopping count is asked.
    if (stopDepth_ > 0)
        return;
    if (fromMenuItem)
        view.SetStartStopDown(!view.StartStopDown());
    const bool down = view.StartStopDown();
    if (down)
        manualCount_ = true;
    ToggleCount();
    if (down) {
        view.SetStartStopHint("manuell Stoppen");
        view.SetManualItemCaption("Manuell &Stoppen");
        view.SetProductRed(true);
    } else {
        view.SetStartStopHint("manuell Starten");
        view.SetManualItemCaption("Manuell &Starten");
        view.SetProductRed(false);
        manualCount_ = false;
    }
}

void TChargeCounter::RollOverBillingPeriod(const TDate& cityPlusDate, const TDate& today,
                                           std::string_view billingDayText) {
    if (NewBillingPeriodBegun(cityPlusDate, BillingDayFromText(billingDayText), today)) {
        cityPlusUsed_ = 0;
        tOnlineUsed_ = 0;
    }
    programStartDate_ = today;
}

} // namespace kostolux
