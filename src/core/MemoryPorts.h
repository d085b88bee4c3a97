// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// In-memory implementations of the counter's interfaces, for the calculator and the tests.

#include "core/CounterPorts.h"

#include <array>
#include <map>

namespace kostolux {

// The display labels, tray icon and start/stop button as plain values.
class TDisplayState final : public IDisplayView {
public:
    TDisplayState();
    // operator[] adds the label on first use and replaces the text later, so Label returns the
    // text set last.
    void SetLabel(TLabel label, const std::string& text) override { labels_[label] = text; }
    std::string Label(TLabel label) const override;
    void SetLabelHint(TLabel label, const std::string& hint) override { hints_[label] = hint; }
    std::string Hint(TLabel label) const;
    void SetCountDownRed(bool red) override { countDownRed_ = red; }
    bool CountDownRed() const override { return countDownRed_; }
    void SetProductRed(bool red) override { productRed_ = red; }
    bool ProductRed() const override { return productRed_; }
    void SetTrayIcon(TTrayState icon) override { trayIcon_ = icon; }
    TTrayState TrayIcon() const { return trayIcon_; }
    void SetTrayTooltip(const std::string& text) override { trayTooltip_ = text; }
    // Refers to the member itself: a caller that keeps the reference sees later tooltips and must
    // not use it after this object is gone.
    const std::string& TrayTooltip() const { return trayTooltip_; }
    bool StartStopDown() const override { return startStopDown_; }
    void SetStartStopDown(bool down) override { startStopDown_ = down; }
    void SetStartStopHint(const std::string& hint) override { startStopHint_ = hint; }
    const std::string& StartStopHint() const { return startStopHint_; }
    void SetManualItemCaption(const std::string& caption) override { manualCaption_ = caption; }
    const std::string& ManualItemCaption() const { return manualCaption_; }
    void SetStartStopEnabled(bool enabled) override { startStopEnabled_ = enabled; }
    bool StartStopEnabled() const override { return startStopEnabled_; }
    void SetManualItemEnabled(bool enabled) override { manualItemEnabled_ = enabled; }
    bool ManualItemEnabled() const { return manualItemEnabled_; }
    // The second flag is dropped; CountMenusEnabled reports the first one.
    void SetCountMenusEnabled(bool enabled, bool) override { countMenusEnabled_ = enabled; }
    bool CountMenusEnabled() const { return countMenusEnabled_; }
    void SetCurrencyCaption(const std::string& text) override { currencyCaption_ = text; }
    const std::string& CurrencyCaption() const { return currencyCaption_; }

private:
    std::map<TLabel, std::string> labels_;
    // Starts empty, unlike the labels, so a hint reads as empty until SetLabelHint has set it.
    std::map<TLabel, std::string> hints_;
    bool countDownRed_ = false;
    bool productRed_ = false;
    TTrayState trayIcon_ = TTrayState::Black;
    std::string trayTooltip_ = "Kostolux";
    bool startStopDown_ = false;
    std::string startStopHint_ = "manuell Starten";
    std::string manualCaption_ = "Manuell &Starten";
    bool startStopEnabled_ = true;
    bool manualItemEnabled_ = true;
    bool countMenusEnabled_ = true;
    std::string currencyCaption_ = "DM";
};

// Settings with the defaults of a start without settings file.
class TCounterSettingsValues final : public ICounterSettings {
public:
    // Sets up the signals alone; the other fields take their defaults from the initialisers below.
    TCounterSettingsValues();
    TTariffZone CheckedZone() const override { return zone; }
    bool CityWeekend() const override { return cityWeekend; }
    bool CityPlus() const override { return cityPlus; }
    // The one override here that writes a setting. The rest change by assigning the public fields.
    void SetCityPlus(bool checked) override { cityPlus = checked; }
    bool Bundling() const override { return bundling; }
    bool Isdn() const override { return isdn; }
    std::string CityPlusAllowanceText() const override { return cityPlusAllowance; }
    std::string WarnTimeText() const override { return warnTime; }
    std::string AmountThresholdText() const override { return amountThreshold; }
    std::string OnlineTimeThresholdText() const override { return onlineTimeThreshold; }
    TSignalChoice Signal(int number) const override;
    bool TitleFormatLong() const override { return titleFormatLong; }
    bool TitleBarDisplay() const override { return titleBarDisplay; }
    bool Monitoring() const override { return monitoring; }
    bool CloseAfterEnd() const override { return closeAfterEnd; }
    bool AutoMaxMin() const override { return autoMaxMin; }

    // Public fields: an assignment shows at the next call of the matching getter, and nobody is
    // notified.
    TTariffZone zone = tzCity;
    bool cityWeekend = false;
    bool cityPlus = false;
    bool bundling = false;
    bool isdn = false;
    // This text and the three below are handed out as they stand. Nothing here checks that they
    // parse, so a malformed text reaches the code that reads it.
    std::string cityPlusAllowance = "400";
    std::string warnTime = "15";
    std::string amountThreshold = "05,00";
    std::string onlineTimeThreshold = "01:00:00";
    std::array<TSignalChoice, 5> signalChoices; // signals 1 to 5
    bool titleFormatLong = false;
    bool titleBarDisplay = true;
    bool monitoring = true;
    bool closeAfterEnd = false;
    bool autoMaxMin = false;
};

// A clock that moves only when told to: wall clock and monotonic clock advance together
// unless the wall clock is set on its own.
class TManualClock final : public IClock {
public:
    // The start is turned into whole milliseconds once, so many small steps add up without
    // floating-point drift. It sets the wall clock alone; the monotonic clock begins at 0 whatever
    // the date.
    explicit TManualClock(TDateTime start = 0.0) : wallMs_(ToMilliseconds(start)) {}
    TDateTime Now() const override { return FromMilliseconds(wallMs_); }
    std::int64_t MonotonicMs() const override { return monotonicMs_; }
    // Both counters take the same step, so two MonotonicMs readings differ by the sum of the steps
    // between them, even if SetWallClock was called meanwhile. Keep ms at zero or above: a
    // negative step would turn the monotonic clock back too.
    void AdvanceMs(std::int64_t ms) {
        wallMs_ += ms;
        monotonicMs_ += ms;
    }
    // Setting the system clock: only the wall clock moves.
    void SetWallClock(TDateTime value) { wallMs_ = ToMilliseconds(value); }

private:
    std::int64_t wallMs_ = 0;
    // Left alone by SetWallClock, so a test can set the wall clock back an hour and still measure
    // the true time passed.
    std::int64_t monotonicMs_ = 0;
};

// A lookup without profiles: whatever the name, the answer is nullopt, so the calling code runs as
// it does for an unknown profile.
class TNoProfiles final : public IProfileLookup {
public:
    std::optional<TProfileFacts> FindProfileFacts(const std::string&) const override {
        return std::nullopt;
    }
};

// Makes no noise but reports success: PlayFileAsync returns true without looking at the path, so a
// caller's handling of a failed playback is not reached with this class.
class TSilentSound final : public ISound {
public:
    bool PlayFileAsync(const std::string&) override { return true; }
    void Beep() override {}
};

// A window that is always shown and ignores what is asked of it.
class TNoWindow final : public IMainWindow {
public:
    bool IsMinimised() const override { return false; }
    void RestoreFromMinimised() override {}
    // Stays false even after ToggleHidden, because the class keeps no state.
    bool WindowHidden() const override { return false; }
    void ToggleHidden() override {}
    void ShowInTitleBar(const std::string&) override {}
    void RestoreTitleBar() override {}
    void CloseMainWindow() override {}
};

} // namespace kostolux
