// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "Einheit ausnutzen": a hang-up the program decides on itself waits until the running unit
// has at most the lead seconds left, so that no new unit is booked for the last moments.

#include "core/ChargeCounter.h"
#include "dialup/Dialer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kostolux {

inline constexpr int DefaultUnitEndLeadSeconds = 3;
// The line is seen gone at the next tick, about a second later, and the unit must not run
// out before that; with less than three seconds a tick could miss the moment.
inline constexpr int MinUnitEndLeadSeconds = 3;
inline constexpr int MaxUnitEndLeadSeconds = 30;
inline constexpr std::int64_t UnitEndTooLateMs = 1200;

// "&Automatisch Auflegen (Einheitenende)"
extern const char* const UnitEndHangCaption;

// When to hang up, from the time until the counter books next (nullopt: it books nothing more),
// the length of the running unit and the lead: now, or wait (then the time until the hang-up,
// 0 when due now).
struct TUnitEndDecision final {
    bool now = false;
    std::int64_t waitMs = 0;
};
TUnitEndDecision DecideUnitEndHangUp(std::optional<std::int64_t> msToNextBooking,
                                     std::int64_t unitMs, int leadSeconds);

class TUnitEndHangUp final {
public:
    TUnitEndHangUp(TDialer& dialer, IDialMenu& menu) : dialer_(dialer), menu_(menu) {}

    void SetCounter(const TChargeCounter& counter) { counter_ = &counter; }
    void SetOptions(bool enabled, int leadSeconds);
    bool Enabled() const { return enabled_; }

    // A hang-up the program decided on. Immediate without the option, without a count the
    // program runs, or where the counter books nothing more; else it waits for the unit end.
    void Request();
    // After each tick of the counter: hangs up when due. The time left until the hang-up
    // while waiting.
    std::optional<std::int64_t> Tick();
    // The connection has ended or the user chose otherwise.
    void Cancel();
    bool Waiting() const { return waiting_; }
    // The last hang-up was taken by the service (also when nothing was left to hang up).
    bool LineHungUp() const { return dialer_.LastHangUpTaken(); }

private:
    void HangUpNow();
    std::int64_t UnitMs() const;

    TDialer& dialer_;
    IDialMenu& menu_;
    const TChargeCounter* counter_ = nullptr;
    bool enabled_ = false;
    int leadSeconds_ = DefaultUnitEndLeadSeconds;
    bool waiting_ = false;
};

} // namespace kostolux
