// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ConnectionMonitor.h"

#include <vector>

namespace kostolux {

namespace {

// Follows the system's dial-up connections and turns what it finds into login, failure and
// connection-end steps. A poll settles the flags from one connection, then sets the controls by
// whether any connection is listed, and last looks at the service; a new failure ends it early.
// The flags are held by reference and carry over, so what one poll sets steers the next. A new
// connection therefore goes through FirstSight first, and Login runs at a later poll that finds it
// connected.
constexpr const char* ProductCaption = "Kostolux Pro";
constexpr const char* DiallingCaption = "Verbinde...";

// A pending code belongs to a dial still under way, so it must not start the failure handling.
bool IsFailure(const TConnectionStatus& status) {
    return status.errorCode != DialErrorNone && status.errorCode != DialErrorPending;
}

} // namespace

TConnectionMonitor::TConnectionMonitor(const TMonitorPorts& ports, TMonitorFlags& flags)
    : ports_(ports), flags_(flags) {}

TPollResult TConnectionMonitor::PollConnections(const TCountState& count) {
    TPollResult result;
    const std::vector<TActiveConnection> connections = ports_.dialUp.ActiveConnections();

    // Only handles that are still listed are kept, so a handle that turns up again later is not
    // mistaken for a failure already dealt with.
    std::set<TConnectionHandle> stillListed;
    for (const TActiveConnection& c : connections) {
        if (handledFailures_.contains(c.handle))
            stillListed.insert(c.handle);
    }
    handledFailures_.swap(stillListed);

    for (const TActiveConnection& connection : connections) {
        const TConnectionStatus status = ports_.dialUp.Status(connection.handle);
        if (IsFailure(status)) {
            if (handledFailures_.contains(connection.handle))
                continue;
            handledFailures_.insert(connection.handle);
            ports_.actions.HandleDialFailure(status.errorCode);
            // The empty result reports neither a connection nor an end, and the display controls
            // stay untouched until the next poll.
            return result;
        }
        // A connection that has recovered may fail again, and that failure must then be handled as
        // a new one.
        handledFailures_.erase(connection.handle);

        // A connection already up when first seen also takes the other branch, because dialling is
        // not set yet. That branch clears loggedIn as well, so a connection that drops back and
        // connects again repeats the login.
        if (status.connected && flags_.dialling) {
            if (!flags_.loggedIn)
                Login(connection);
            result.connected = true;
            ports_.view.SetLabel(TLabel::Product, ProductCaption);
        } else {
            flags_.loggedIn = false;
            if (!flags_.dialling) {
                FirstSight(connection);
                result.dialledEntry = connection.entryName;
            }
        }
        break;
    }

    // The red product label is the memory that a connection was listed: ConnectionListed sets it
    // and ConnectionGone clears it, so the end is acted on once.
    if (!connections.empty())
        ConnectionListed();
    else if (ports_.view.ProductRed() && !count.manualCount) {
        ConnectionGone();
        result.gone = true;
    }
    NoteServiceState(count);
    return result;
}

// A change seen during a count or a dial stays due and is shown later with the state of that
// moment. As serviceRunning_ starts out true, a service missing at the first poll counts as a
// change.
void TConnectionMonitor::NoteServiceState(const TCountState& count) {
    const bool running = ports_.dialUp.ServiceRunning();
    if (running != serviceRunning_) {
        serviceRunning_ = running;
        serviceNoticeDue_ = true;
    }
    // Once per change, when the tooltip no longer belongs to a count or a dial: the count that
    // a stopped service ends is stopped only after this poll.
    if (serviceNoticeDue_ && !count.counting && !flags_.dialling) {
        ports_.view.SetTrayTooltip(running ? DialServiceBackTooltip : DialServiceGoneTooltip);
        serviceNoticeDue_ = false;
    }
}

void TConnectionMonitor::Login(const TActiveConnection& connection) {
    flags_.loggedIn = true;
    flags_.hangUpSignalPending = true;
    // The redial has succeeded, so the next hang-up may close the started programs again.
    flags_.redialling = false;
    // The entry of the connection itself: the counter's name is cleared when a count that
    // this connection interrupted was stopped.
    ports_.actions.StartPrograms(connection.entryName, StartAfterLogin);
    GiveSignal(ports_.sound, ports_.settings.Signal(2));
}

void TConnectionMonitor::FirstSight(const TActiveConnection& connection) {
    IDisplayView& view = ports_.view;
    flags_.dialling = true;
    if (!flags_.redialling)
        ports_.actions.StartPrograms(connection.entryName, StartAtDialling);
    view.SetLabel(TLabel::Product, DiallingCaption);
    view.SetTrayTooltip(DiallingCaption);
    view.SetTrayIcon(TTrayState::Red);
    view.SetLabel(TLabel::Betrag, "0,00");
    view.SetLabel(TLabel::Einheiten, "0");
    view.SetLabel(TLabel::Zeit, "00:00:00");
    view.SetLabel(TLabel::CountDown, "0:00");
}

void TConnectionMonitor::ConnectionListed() {
    // Runs at every poll that finds a connection, so the calls below must bear repeating.
    IDisplayView& view = ports_.view;
    // The button is still enabled only on the first poll that finds this connection.
    if (ports_.settings.AutoMaxMin() && ports_.window.WindowHidden() && view.StartStopEnabled())
        ports_.window.ToggleHidden();
    view.SetManualItemEnabled(false);
    view.SetStartStopEnabled(false);
    view.SetStartStopHint("");
    view.SetProductRed(true);
    ports_.actions.ShowHangUpMenu();
}

void TConnectionMonitor::ConnectionGone() {
    IDisplayView& view = ports_.view;
    view.SetLabel(TLabel::Product, ProductCaption);
    view.SetProductRed(false);
    view.SetTrayIcon(TTrayState::Black);
    view.SetTrayTooltip(ProductCaption);
    view.SetManualItemCaption("Manuell &Starten");
    view.SetManualItemEnabled(true);
    view.SetStartStopEnabled(true);
    view.SetStartStopHint("manuell Starten");
    if (ports_.settings.AutoMaxMin() && !ports_.window.WindowHidden())
        ports_.window.ToggleHidden();
    ports_.actions.ShowDialMenu();
    // The connection is already off the list; the call still closes the started programs unless a
    // redial is under way.
    ports_.actions.HangUp();
    // Login arms this signal, so a dial that never got that far ends without it.
    if (flags_.hangUpSignalPending) {
        flags_.hangUpSignalPending = false;
        GiveSignal(ports_.sound, ports_.settings.Signal(5));
    }
    // With dialling cleared, the next connection counts as new and passes through FirstSight.
    flags_.dialling = false;
    flags_.loggedIn = false;
}

} // namespace kostolux
