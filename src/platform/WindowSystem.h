// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kostolux {

// The window system the program asks Qt for, from the environment (a variable's value, null
// when unset). Where an X server is at hand, also beside a Wayland compositor (XWayland), the
// program runs on X11: only there may a window put itself at its saved place, stay in front
// and be moved by the program. Without one it runs on Wayland. A platform the user chose
// (QT_QPA_PLATFORM) stands. nullopt: leave the choice to Qt.
std::optional<std::string>
PreferredQtPlatform(const std::function<const char*(const char*)>& variable);

// Applies that choice; call before the application object exists.
void ChooseWindowSystem();

// Whether the program may place and move its own windows (X11), or only the compositor may
// (Wayland): there the display is dragged by the compositor and does not jump, come back at
// its saved place or stay on top.
bool CanPlaceOwnWindows();

} // namespace kostolux
