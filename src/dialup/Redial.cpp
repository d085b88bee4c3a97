// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/Redial.h"

#include "core/Numbers.h"

namespace kostolux {

int RedialSeconds(const std::string& intervalText) {
    const int seconds = ParseWholeNumber(intervalText).value_or(0);
    return seconds > 0 ? seconds : 1;
}

bool TRedialCountdown::Tick() {
    if (secondsLeft_ > 0)
        --secondsLeft_;
    infoText_ = "Wahlwiederholung in " + std::to_string(secondsLeft_) + " Sekunden.";
    return secondsLeft_ == 0;
}

void TRedial::HandleDialFailure(int errorCode) {
    if (!settings_.Redial()) {
        dialer_.HangUp();
        flags_.dialling = false;
        if (settings_.ShowErrors())
            messages_.Error(dialer_.RasErrorText(errorCode));
        return;
    }
    flags_.redialling = true;
    dialer_.HangUp();
    flags_.dialling = false;
    const bool redial = prompt_.AskRedial(dialer_.RasErrorText(errorCode),
                                          RedialSeconds(settings_.RedialIntervalText()));
    // A redial whose password prompt is cancelled ends the series like the dialog's
    // cancel: otherwise the programs of the first attempt would stay kept for good.
    if (redial && dialer_.DialConnection(std::nullopt, /*askedByUser=*/false))
        return;
    flags_.redialling = false;
    dialer_.HangUp();
}

} // namespace kostolux
