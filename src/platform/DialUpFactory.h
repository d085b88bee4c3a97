// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which dial-up networking the program watches, chosen by the environment variable
// KOSTOLUX_DFUE: "nm" for NetworkManager (the default where it is running), "sim:DIR" for the
// simulated line in DIR, "none" for no dial-up networking at all. Without any of them the
// entry list fails and the program runs as a manual counter.

#include "core/DialUp.h"

#include <QDBusConnection>
#include <memory>
#include <optional>
#include <string>

namespace kostolux {

inline constexpr const char* DialUpVariable = "KOSTOLUX_DFUE";

enum class TDialUpBackend { Automatic, NetworkManager, Simulated, None };

struct TDialUpChoice final {
    TDialUpBackend backend = TDialUpBackend::Automatic;
    std::string folder;     // of the simulated line
    bool understood = true; // false for a value that names no backend (taken as "none")
};

// The choice a value of KOSTOLUX_DFUE makes; unset or empty means Automatic.
TDialUpChoice ParseDialUpChoice(const std::optional<std::string>& value);

// NetworkManager owns its name on the bus (asked of the bus itself: this never starts it).
bool NetworkManagerRunning(const QDBusConnection& bus);

// The backend KOSTOLUX_DFUE asks for, NetworkManager on the system bus by default. Needs the
// application object to exist.
std::unique_ptr<IDialUp> CreateDialUp();
std::unique_ptr<IDialUp> CreateDialUp(const TDialUpChoice& choice,
                                      const QDBusConnection& systemBus);

// No dial-up networking: the entry list fails, nothing is ever connected.
std::unique_ptr<IDialUp> CreateNoDialUp();

} // namespace kostolux
