// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/AutoHangUp.h"

#include "core/Numbers.h"
#include "dialup/UnitEndHangUp.h"

namespace kostolux {

std::string AutoHangCaption(std::optional<int> minutes) {
    std::string caption = "&Automatisch Auflegen";
    if (minutes)
        caption += " (" + std::to_string(*minutes) + ")";
    return caption;
}

void TAutoHangUp::MnuAutoHangClick() {
    // Waiting for the unit end: the click takes the hang-up back.
    if (unitEnd_ && unitEnd_->Waiting()) {
        unitEnd_->Cancel();
        SwitchOff();
        return;
    }
    if (checked_) {
        SwitchOff();
        return;
    }
    menu_.SetAutoHangChecked(true);
    for (;;) {
        // The previous input, a wrong one too, is offered again.
        const auto input = input_.AskMinutes(lastInput_);
        if (!input) {
            menu_.SetAutoHangChecked(false);
            return;
        }
        lastInput_ = *input;
        // Fewer than one minute would never run out: asked again like any other wrong input.
        const auto minutes = ParseWholeNumber(*input);
        if (minutes && *minutes >= 1) {
            checked_ = true;
            minutes_ = *minutes;
            break;
        }
    }
    menu_.SetAutoHangCaption(AutoHangCaption(minutes_));
    timer_.Start();
}

void TAutoHangUp::TmrHangUpTimer() {
    if (!checked_)
        return;
    --minutes_;
    if (minutes_ != 0) {
        menu_.SetAutoHangCaption(AutoHangCaption(minutes_));
        return;
    }
    SwitchOff();
    if (unitEnd_)
        unitEnd_->Request();
    else
        dialer_.HangUpAndWatch();
}

void TAutoHangUp::StopAutoHangUp() {
    if (unitEnd_)
        unitEnd_->Cancel();
    SwitchOff();
    menu_.SetAutoHangVisible(false);
}

void TAutoHangUp::SwitchOff() {
    checked_ = false;
    timer_.Stop();
    menu_.SetAutoHangChecked(false);
    menu_.SetAutoHangCaption(AutoHangCaption(std::nullopt));
}

} // namespace kostolux
