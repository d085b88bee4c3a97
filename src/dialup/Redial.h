// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ConnectionMonitor.h"
#include "core/Dialogs.h"
#include "dialup/Dialer.h"
#include "settings/Controls.h"

#include <string>

namespace kostolux {

// "Wahlwiederholung", its interval and "Fehlermeldungen anzeigen".
class IRedialSettings {
public:
    virtual ~IRedialSettings() = default;
    virtual bool Redial() const = 0;                    // ChkRedial
    virtual std::string RedialIntervalText() const = 0; // EdtRedial
    virtual bool ShowErrors() const = 0;                // ChkShowError
};

class TControlRedialSettings final : public IRedialSettings {
public:
    explicit TControlRedialSettings(const IControlStore& controls) : controls_(controls) {}
    bool Redial() const override { return controls_.Checked(TCtl::ChkRedial); }
    std::string RedialIntervalText() const override { return controls_.Text(TCtl::EdtRedial); }
    bool ShowErrors() const override { return controls_.Checked(TCtl::ChkShowError); }

private:
    const IControlStore& controls_;
};

// Seconds of the redial countdown: the interval, or 1 when it is 0 or no number.
int RedialSeconds(const std::string& intervalText);

// The countdown of the redial dialog, ticked once a second by its timer.
class TRedialCountdown final {
public:
    explicit TRedialCountdown(int seconds) : secondsLeft_(seconds) {}

    // One second has passed. True when the countdown has run out: dial again now.
    bool Tick();
    int SecondsLeft() const { return secondsLeft_; }
    // LblInfo: empty during the first second, then "Wahlwiederholung in 29 Sekunden.".
    const std::string& InfoText() const { return infoText_; }

private:
    int secondsLeft_;
    std::string infoText_;
};

// The redial dialog "Fehler" with the system's error text.
class IRedialPrompt {
public:
    virtual ~IRedialPrompt() = default;
    // True to dial again ("&Sofort wählen" or the countdown ran out), false on "&Abbrechen".
    virtual bool AskRedial(const std::string& errorText, int seconds) = 0;
};

// A failed connection: redial after a countdown, or the error text.
class TRedial final {
public:
    TRedial(const IRedialSettings& settings, TDialer& dialer, TMonitorFlags& flags,
            IRedialPrompt& prompt, IMessages& messages)
        : settings_(settings), dialer_(dialer), flags_(flags), prompt_(prompt),
          messages_(messages) {}

    void HandleDialFailure(int errorCode);

private:
    const IRedialSettings& settings_;
    TDialer& dialer_;
    TMonitorFlags& flags_;
    IRedialPrompt& prompt_;
    IMessages& messages_;
};

} // namespace kostolux
