// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"
#include "core/DialUp.h"

#include <set>
#include <string>

namespace kostolux {

// The monitor's state, shared with the dial-up control that sets and clears it around a
// failure and a redial.
struct TMonitorFlags final {
    // A connection has been seen and is being established or is up.
    bool dialling = false;
    // The connection has reached the connected state and the login actions have run.
    bool loggedIn = false;
    // The signal "Nach Verbindungsende" is due when the connection goes away.
    bool hangUpSignalPending = false;
    // A redial after a failure is under way: hang-ups keep the started programs, and the
    // programs for the moment of dialling are not started again.
    bool redialling = false;
};

inline constexpr int StartAtDialling = 0;
inline constexpr int StartAfterLogin = 1;

// What the monitor has the dial-up control do at its transitions.
class IDialUpActions {
public:
    virtual ~IDialUpActions() = default;
    // The programs of that entry's profile for the moment StartAtDialling or StartAfterLogin.
    virtual void StartPrograms(const std::string& entryName, int moment) = 0;
    // Hangs up the active connection; closes the started programs unless redialling.
    virtual void HangUp() = 0;
    // A failed connection: redial dialog or error box.
    virtual void HandleDialFailure(int errorCode) = 0;
    // Popup menu: the hang-up item in place of the dial submenu, and back.
    virtual void ShowHangUpMenu() = 0;
    virtual void ShowDialMenu() = 0;
};

struct TMonitorPorts final {
    IDialUp& dialUp;
    IDisplayView& view;
    IMainWindow& window;
    const ICounterSettings& settings;
    ISound& sound;
    IDialUpActions& actions;
};

// Watches the system's dial-up connections from the counter's tick.
//
// With several connections at once, only the first listed one drives the flags: it is the
// one HangUp ends, so a failure handled here is the one that gets hung up. Following every
// listed connection in turn would let two connections clear each other's login at every
// poll and repeat the login actions. A failure already handled is passed over while it is
// still listed, and the connection after it is followed instead.
class TConnectionMonitor final : public IConnectionPoller {
public:
    TConnectionMonitor(const TMonitorPorts& ports, TMonitorFlags& flags);

    TPollResult PollConnections(const TCountState& count) override;

    const TMonitorFlags& Flags() const { return flags_; }

private:
    void FirstSight(const TActiveConnection& connection);
    void Login(const TActiveConnection& connection);
    void ConnectionListed();
    void ConnectionGone();
    void NoteServiceState(const TCountState& count);

    TMonitorPorts ports_;
    TMonitorFlags& flags_;
    // Connections whose failure has been handled; forgotten once they are no longer listed
    // or report no error any more.
    std::set<TConnectionHandle> handledFailures_;
    // The dial-up service as last seen, and whether the tray has yet to be told of a change.
    bool serviceRunning_ = true;
    bool serviceNoticeDue_ = false;
};

} // namespace kostolux
