// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/Dialer.h"

#include <algorithm>

namespace kostolux {

// Dials the system's entries, ends connections and keeps the dial-up items of the menu in step.
// The entries listed at start-up decide whether there is a dial menu at all; without one the menu
// methods do nothing. A hang-up can be watched: its handle is kept, and each tick looks whether
// that line is still listed and tries again if so.
TConnectionMenu TDialer::BuildConnectionMenu() {
    TConnectionMenu menu;
    hasDialMenu_ = false;
    hangUpShown_ = false;
    auto entries = dialUp_.Entries();
    if (!entries)
        return menu;
    menu.listed = true;
    menu.entries = std::move(*entries);
    hasDialMenu_ = !menu.entries.empty();
    return menu;
}

bool TDialer::DialConnection(const std::optional<std::string>& entryName, bool askedByUser) {
    const int index = entryName ? profiles_.FindProfile(*entryName) : lastDialIndex_;
    // Set ahead of the checks, so a dial that is declined or cancelled still decides which entry a
    // later call without a name takes.
    lastDialIndex_ = index;
    if (index < 0 || index >= profiles_.Count())
        return false;
    if (dialGuard_ && !dialGuard_())
        return false;
    // Asked before the password: a stopped service would take it and then do nothing.
    if (!dialUp_.ServiceRunning()) {
        if (askedByUser)
            messages_.Error(DialServiceGoneText);
        return false;
    }
    std::string password = profiles_.RevealPassword(index);
    if (password.empty()) {
        // Asked at every dial and used for this one only.
        const auto typed = password_.AskPassword();
        if (!typed)
            return false;
        password = *typed;
    }
    dialUp_.Dial(profiles_.EntryName(index), profiles_.UserId(index), password);
    return true;
}

std::string HangUpFailedText(const THangUpResult& last) {
    return "Die Verbindung konnte nicht beendet werden: " +
           (last.taken || last.reason.empty() ? std::string("Die Leitung besteht weiter.")
                                              : last.reason);
}

THangUpResult TDialer::HangUp() {
    const auto connections = dialUp_.ActiveConnections();
    THangUpResult result;
    if (!connections.empty())
        result = dialUp_.HangUp(connections.front().handle);
    // During a redial the started programs stay open. This runs even when no connection was
    // listed.
    if (!flags_.redialling)
        launcher_.CloseStartedPrograms();
    return result;
}

void TDialer::HangUpAndWatch() {
    const auto connections = dialUp_.ActiveConnections();
    if (connections.empty()) {
        HangUp();
        return;
    }
    // The handle is taken before HangUp() runs, as the line may be gone from the list afterwards.
    // This first attempt already counts as try 1.
    watch_ = THangUpWatch{connections.front().handle, 1, 0, HangUp(), false};
}

void TDialer::WatchHangUp() {
    if (!watch_)
        return;
    const auto connections = dialUp_.ActiveConnections();
    const bool listed =
        std::any_of(connections.begin(), connections.end(),
                    [this](const TActiveConnection& c) { return c.handle == watch_->handle; });
    if (!listed) {
        watch_.reset();
        return;
    }
    THangUpWatch& w = *watch_;
    ++w.ticksSinceTry;
    // A refused try is repeated at the next tick, a taken one gets time to settle. If each try is
    // refused, tries 2 and 3 come at ticks 1 and 2, the user is told at tick 3, and the next try
    // follows at tick 13. If each is taken, the tries come at ticks 3 and 6 and the message at
    // tick 9.
    const int wait = w.told ? HangUpRetryLaterTicks : (w.last.taken ? HangUpSettleTicks : 1);
    if (w.ticksSinceTry < wait)
        return;
    if (!w.told && w.tries >= HangUpTries) {
        w.told = true;
        w.ticksSinceTry = 0;
        messages_.Error(HangUpFailedText(w.last));
        return;
    }
    w.ticksSinceTry = 0;
    ++w.tries;
    // Goes straight to the service with the watched handle, so another connection that is now
    // first in the list isn't ended by mistake.
    w.last = dialUp_.HangUp(w.handle);
}

void TDialer::StartUpDial(const std::string& entryName) {
    // A name that is no entry leaves LastDialIndex alone, so that a later redial still
    // falls back to the first entry.
    const int index = entryName.empty() ? -1 : profiles_.FindProfile(entryName);
    if (index < 0)
        return;
    lastDialIndex_ = index;
    DialConnection(std::nullopt);
}

// Once the item is shown, further calls change nothing until ShowDialMenu has taken it out again.
void TDialer::ShowHangUpMenu() {
    if (!hasDialMenu_ || hangUpShown_)
        return;
    menu_.SetHangUpItemShown(true);
    menu_.SetAutoHangVisible(true);
    hangUpShown_ = true;
}

void TDialer::ShowDialMenu() {
    if (!hasDialMenu_)
        return;
    menu_.SetHangUpItemShown(false);
    hangUpShown_ = false;
}

void TDialer::UpdateDialSubmenuEnabled(bool monitoring, bool manualCount) {
    if (hasDialMenu_)
        menu_.SetDialSubmenuEnabled(DialSubmenuEnabled(monitoring, manualCount));
}

} // namespace kostolux
