// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kostolux {

// Top-level windows of other programs: which one is in front, its owner, its title.
using TWindowId = std::uint64_t;

class IWindowTitles {
public:
    virtual ~IWindowTitles() = default;
    // The window in front, or nullopt when none is known.
    virtual std::optional<TWindowId> ForegroundWindow() const = 0;
    // The window this one is transient for (its owner), or nullopt.
    virtual std::optional<TWindowId> Owner(TWindowId window) const = 0;
    virtual std::string Title(TWindowId window) const = 0; // UTF-8
    virtual void SetTitle(TWindowId window, const std::string& title) = 0;
};

// The X11 backend where the program runs on an X display (EWMH properties), else one that
// knows no windows, so that the title-bar display does nothing (Wayland, offscreen).
std::unique_ptr<IWindowTitles> CreateWindowTitles();

// The X11 backend on its own connection to the named display ("" for $DISPLAY); nullptr when
// the display cannot be reached.
std::unique_ptr<IWindowTitles> OpenX11WindowTitles(const std::string& displayName);

// Knows no windows.
std::unique_ptr<IWindowTitles> CreateNoWindowTitles();

} // namespace kostolux
