// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/DialUpControl.h"

namespace kostolux {

TDialUpControl::TDialUpControl(const TDialUpPorts& ports, TMonitorFlags& flags)
    : launcher_(ports.profiles, ports.processes),
      dialer_(ports.dialUp, ports.profiles, ports.password, ports.menu, launcher_, flags,
              ports.messages),
      redial_(ports.redialSettings, dialer_, flags, ports.redialPrompt, ports.messages),
      autoHangUp_(ports.menu, ports.hangUpTimer, ports.minutes, dialer_),
      unitEnd_(dialer_, ports.menu) {
    // Set here because unitEnd_ is constructed after autoHangUp_; without it, expired minutes
    // would hang up directly through the dialer.
    autoHangUp_.SetUnitEnd(&unitEnd_);
}

// Also withdraws a hang-up still waiting for the unit end.
void TDialUpControl::ShowDialMenu() {
    dialer_.ShowDialMenu();
    autoHangUp_.StopAutoHangUp();
}

} // namespace kostolux
