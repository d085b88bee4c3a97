// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/UnitEndHangUp.h"

#include "dialup/AutoHangUp.h"

#include <algorithm>

namespace kostolux {

const char* const UnitEndHangCaption = "&Automatisch Auflegen (Einheitenende)";

TUnitEndDecision DecideUnitEndHangUp(std::optional<std::int64_t> msToNextBooking,
                                     std::int64_t unitMs, int leadSeconds) {
    if (!msToNextBooking)
        return {true, 0};
    const std::int64_t left = *msToNextBooking;
    const std::int64_t lead = static_cast<std::int64_t>(leadSeconds) * 1000;
    if (left > lead)
        return {false, left - lead};
    if (left > UnitEndTooLateMs)
        return {true, 0};
    // Too close to the end: the next unit is booked before the line is seen gone, so the
    // program uses that unit to its end instead. Where a unit is so short that no tick need
    // land between its lead and the moment that is too late, waiting could cost unit after
    // unit; hanging up at once costs only the next one, which waiting would cost as well.
    if (std::min(lead, unitMs) - UnitEndTooLateMs < CounterTickMs)
        return {true, 0};
    return {false, left + 1}; // up to the boundary; the next unit's end is waited for then
}

std::int64_t TUnitEndHangUp::UnitMs() const {
    return static_cast<std::int64_t>(counter_->UnitLengthSeconds()) * 1000;
}

void TUnitEndHangUp::SetOptions(bool enabled, int leadSeconds) {
    enabled_ = enabled;
    leadSeconds_ = std::clamp(leadSeconds, MinUnitEndLeadSeconds, MaxUnitEndLeadSeconds);
}

void TUnitEndHangUp::Request() {
    if (!enabled_ || !counter_ || !counter_->Counting() || counter_->ManualCount()) {
        HangUpNow();
        return;
    }
    if (DecideUnitEndHangUp(counter_->MsToNextBooking(), UnitMs(), leadSeconds_).now) {
        HangUpNow();
        return;
    }
    waiting_ = true;
    menu_.SetAutoHangVisible(true);
    menu_.SetAutoHangChecked(true);
    menu_.SetAutoHangCaption(UnitEndHangCaption);
}

std::optional<std::int64_t> TUnitEndHangUp::Tick() {
    if (!waiting_)
        return std::nullopt;
    if (!counter_ || !counter_->Counting()) {
        Cancel();
        return std::nullopt;
    }
    const TUnitEndDecision d =
        DecideUnitEndHangUp(counter_->MsToNextBooking(), UnitMs(), leadSeconds_);
    if (d.now) {
        HangUpNow();
        return std::nullopt;
    }
    return d.waitMs;
}

void TUnitEndHangUp::Cancel() {
    if (!waiting_)
        return;
    waiting_ = false;
    menu_.SetAutoHangChecked(false);
    menu_.SetAutoHangCaption(AutoHangCaption(std::nullopt));
}

void TUnitEndHangUp::HangUpNow() {
    Cancel();
    dialer_.HangUpAndWatch();
}

} // namespace kostolux
