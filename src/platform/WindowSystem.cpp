// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <cstdlib>

namespace kostolux {

namespace {

// Picks Qt's platform from the display variables and passes it on through QT_QPA_PLATFORM, which
// Qt reads when the application object is created. Once that exists, the platform really in use
// tells whether windows can be placed.
bool Set(const char* value) {
    return value != nullptr && *value != '\0';
}

} // namespace

std::optional<std::string>
PreferredQtPlatform(const std::function<const char*(const char*)>& variable) {
    if (Set(variable("QT_QPA_PLATFORM")))
        return std::nullopt;
    const bool x11 = Set(variable("DISPLAY"));
    const bool wayland = Set(variable("WAYLAND_DISPLAY"));
    // Wayland stays the fallback should the X server not answer.
    if (x11 && wayland)
        return "xcb;wayland";
    if (!x11 && wayland)
        return "wayland";
    // Reached with X11 alone or with no display at all; ChooseWindowSystem then leaves the
    // environment untouched.
    return std::nullopt;
}

void ChooseWindowSystem() {
    if (const auto platform =
            PreferredQtPlatform([](const char* name) { return std::getenv(name); }))
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
}

bool CanPlaceOwnWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace kostolux
