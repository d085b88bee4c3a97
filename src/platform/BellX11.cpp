// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Sound.h"

#include <X11/Xlib.h>
#include <cstdlib>

namespace kostolux {

namespace {

// A connection of its own for the moment of the bell: the beep is rare, and a display that
// went away in between must not take the program with it.
class TX11Bell final : public IBell {
public:
    bool Ring() override {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return false;
        Display* display = XOpenDisplay(name);
        if (!display)
            return false;
        XBell(display, 0);
        XCloseDisplay(display); // flushes the request
        return true;
    }
};

} // namespace

std::unique_ptr<IBell> CreateX11Bell() {
    return std::make_unique<TX11Bell>();
}

} // namespace kostolux
