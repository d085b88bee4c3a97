// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/Dialer.h"

namespace kostolux {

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

void TDialer::HangUp() {
    const auto connections = dialUp_.ActiveConnections();
    if (!connections.empty())
        dialUp_.HangUp(connections.front().handle);
    if (!flags_.redialling)
        launcher_.CloseStartedPrograms();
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
