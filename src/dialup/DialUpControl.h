// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ConnectionMonitor.h"
#include "core/Dialogs.h"
#include "dialup/AutoHangUp.h"
#include "dialup/Dialer.h"
#include "dialup/ProgramLauncher.h"
#include "dialup/Redial.h"
#include "dialup/UnitEndHangUp.h"

namespace kostolux {

// The struct itself is only read during construction, but the objects behind its references are
// used afterwards and must outlive the TDialUpControl.
struct TDialUpPorts final {
    IDialUp& dialUp;
    const IProfileDirectory& profiles;
    IProcessStarter& processes;
    IPasswordPrompt& password;
    IDialMenu& menu;
    IHangUpTimer& hangUpTimer;
    IMinutesInput& minutes;
    const IRedialSettings& redialSettings;
    IRedialPrompt& redialPrompt;
    IMessages& messages;
};

// Dialling, hang-up, redial, automatic hang-up and the program launcher together, as the
// connection monitor calls them. Create it before the monitor, with the same flags.
class TDialUpControl final : public IDialUpActions {
public:
    TDialUpControl(const TDialUpPorts& ports, TMonitorFlags& flags);

    void StartPrograms(const std::string& entryName, int moment) override {
        launcher_.StartPrograms(entryName, moment);
    }
    // Closes the programs started through launcher_ too, unless the shared flags say a redial is
    // under way.
    void HangUp() override { dialer_.HangUp(); }
    void HandleDialFailure(int errorCode) override { redial_.HandleDialFailure(errorCode); }
    void ShowHangUpMenu() override { dialer_.ShowHangUpMenu(); }
    void ShowDialMenu() override;

    TDialer& Dialer() { return dialer_; }
    TAutoHangUp& AutoHangUp() { return autoHangUp_; }
    TProgramLauncher& Launcher() { return launcher_; }
    TUnitEndHangUp& UnitEnd() { return unitEnd_; }

private:
    // Members are constructed in this order, and it matters: dialer_ takes launcher_, and the
    // three after it take dialer_. Destruction runs the other way, so each one goes before what it
    // refers to.
    TProgramLauncher launcher_;
    TDialer dialer_;
    TRedial redial_;
    TAutoHangUp autoHangUp_;
    TUnitEndHangUp unitEnd_;
};

} // namespace kostolux
