// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ConnectionMonitor.h"
#include "core/DialUp.h"
#include "core/Dialogs.h"
#include "dialup/Profiles.h"
#include "dialup/ProgramLauncher.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kostolux {

// The entries found at start-up, from which the caller builds the "Verbinden" submenu (one
// item per entry, captions = entry names) and the entry list with its profiles.
struct TConnectionMenu final {
    // False when the service cannot list its entries: monitoring is switched off and
    // disabled, and the program runs as a manual counter.
    bool listed = false;
    std::vector<std::string> entries;
};

// "Paßwort eingeben", asked at every dial of an entry without a stored password.
class IPasswordPrompt {
public:
    virtual ~IPasswordPrompt() = default;
    // The typed text (which may be empty) on OK, nullopt on Cancel.
    virtual std::optional<std::string> AskPassword() = 0;
};

// The dial-up items of the popup menu, implemented by the display window.
class IDialMenu {
public:
    virtual ~IDialMenu() = default;
    // True: "Verbindung beenden" at the top in place of the "Verbinden" submenu; false: the
    // submenu back at the top and the hang-up item out of the menu.
    virtual void SetHangUpItemShown(bool shown) = 0;
    virtual void SetDialSubmenuEnabled(bool enabled) = 0;
    // "&Automatisch Auflegen" (MnuAutoHang).
    virtual void SetAutoHangVisible(bool visible) = 0;
    virtual void SetAutoHangChecked(bool checked) = 0;
    virtual void SetAutoHangCaption(const std::string& caption) = 0;
};

// Tries of a watched hang-up before the user is told; ticks a taken one is given to end the
// line (NetworkManager takes its time); ticks between the tries after that.
inline constexpr int HangUpTries = 3;
inline constexpr int HangUpSettleTicks = 3;
inline constexpr int HangUpRetryLaterTicks = 10;

// "Die Verbindung konnte nicht beendet werden: ..."
std::string HangUpFailedText(const THangUpResult& last);

// "Verbinden" is usable when the monitoring option is on and no manual count runs.
inline bool DialSubmenuEnabled(bool monitoring, bool manualCount) {
    return monitoring && !manualCount;
}

// Dialling the system's entries and hanging up. Dialling is fire-and-forget: the monitor's
// polls are the only way the program learns what became of it.
class TDialer final {
public:
    TDialer(IDialUp& dialUp, const IProfileDirectory& profiles, IPasswordPrompt& password,
            IDialMenu& menu, TProgramLauncher& launcher, const TMonitorFlags& flags,
            IMessages& messages)
        : dialUp_(dialUp), profiles_(profiles), password_(password), menu_(menu),
          launcher_(launcher), flags_(flags), messages_(messages) {}

    // Once at start-up, before the configuration is read. All entries take part.
    TConnectionMenu BuildConnectionMenu();

    // Dials the entry of the chosen menu item, or with none the entry at LastDialIndex.
    // False when nothing was dialled (no such entry, password prompt cancelled, the service
    // not running: a dial the user asked for says so in a box).
    bool DialConnection(const std::optional<std::string>& entryName, bool askedByUser = true);
    // Hangs up the first listed connection and, unless a redial is under way, closes the
    // programs started for it. What the service answered; taken when nothing was listed.
    THangUpResult HangUp();
    // A hang-up the program decided on itself (or the user chose from the menu): watched at
    // the following ticks until the line has gone. A refused one, or a line still there some
    // ticks after, is tried again; after the last try the user is told, and it is tried now
    // and then until the line has gone.
    void HangUpAndWatch();
    // After each tick.
    void WatchHangUp();
    // A watched hang-up has not seen the line go yet.
    bool HangUpWatched() const { return watch_.has_value(); }
    // The user has been told that the line could not be ended.
    bool HangUpFailed() const { return watch_ && watch_->told; }
    bool LastHangUpTaken() const { return !watch_ || watch_->last.taken; }
    // The entry named on the command line, after the tick has been switched on.
    void StartUpDial(const std::string& entryName);
    std::string RasErrorText(int code) const { return dialUp_.ErrorText(code); }

    void ShowHangUpMenu();
    // The menu part; the automatic hang-up is stopped by the caller.
    void ShowDialMenu();
    // After a change of the monitoring option and at the start and end of a manual count.
    void UpdateDialSubmenuEnabled(bool monitoring, bool manualCount);

    // Asked before every dial (the cost limit); false leaves the line alone.
    void SetDialGuard(std::function<bool()> guard) { dialGuard_ = std::move(guard); }

    int LastDialIndex() const { return lastDialIndex_; }
    bool HasDialMenu() const { return hasDialMenu_; }

private:
    IDialUp& dialUp_;
    const IProfileDirectory& profiles_;
    IPasswordPrompt& password_;
    IDialMenu& menu_;
    TProgramLauncher& launcher_;
    std::function<bool()> dialGuard_;
    const TMonitorFlags& flags_;
    IMessages& messages_;
    struct THangUpWatch {
        TConnectionHandle handle = 0;
        int tries = 0;
        int ticksSinceTry = 0;
        THangUpResult last;
        bool told = false;
    };
    std::optional<THangUpWatch> watch_;
    int lastDialIndex_ = 0;
    bool hasDialMenu_ = false;
    bool hangUpShown_ = false;
};

} // namespace kostolux
