// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialup/Dialer.h"

#include <optional>
#include <string>

namespace kostolux {

class TUnitEndHangUp;

// TmrHangUp: fires every 60 seconds while started; a start counts a full minute from then.
class IHangUpTimer {
public:
    virtual ~IHangUpTimer() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

// The input box "Automatisch Auflegen" / "Nach wieviel Minuten?".
class IMinutesInput {
public:
    virtual ~IMinutesInput() = default;
    // The text confirmed with "OK", nullopt on "Abbrechen". preset is shown fully selected.
    virtual std::optional<std::string> AskMinutes(const std::string& preset) = 0;
};

// "&Automatisch Auflegen" or, with minutes, "&Automatisch Auflegen (5)".
std::string AutoHangCaption(std::optional<int> minutes);

// Hanging up after a chosen number of minutes, from the popup menu.
class TAutoHangUp final {
public:
    TAutoHangUp(IDialMenu& menu, IHangUpTimer& timer, IMinutesInput& input, TDialer& dialer)
        : menu_(menu), timer_(timer), input_(input), dialer_(dialer) {}

    // Menu handler. The check mark is this object's: it is set on the item whatever state
    // the toolkit's own toggle has left it in.
    void MnuAutoHangClick();
    void TmrHangUpTimer();
    // The connection has ended: off, plain caption, item hidden.
    void StopAutoHangUp();

    // With "Einheit ausnutzen" the hang-up when the minutes have run out goes through here.
    void SetUnitEnd(TUnitEndHangUp* unitEnd) { unitEnd_ = unitEnd; }

    bool Checked() const { return checked_; }
    int AutoHangMinutes() const { return minutes_; }

private:
    void SwitchOff();

    IDialMenu& menu_;
    IHangUpTimer& timer_;
    IMinutesInput& input_;
    TDialer& dialer_;
    TUnitEndHangUp* unitEnd_ = nullptr;
    bool checked_ = false;
    int minutes_ = 0;
    std::string lastInput_;
};

} // namespace kostolux
