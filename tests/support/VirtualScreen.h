// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A virtual X server of the test's own, stopped with the object.

#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace kostolux::test {

// Xvfb on a display number it picks itself (-displayfd). The default 1024 x 768 is the screen
// of the program's time, so that the display's design position lies on the screen.
class TVirtualScreen final {
public:
    explicit TVirtualScreen(const std::string& geometry = "1024x768x24") {
        if (FindExecutable("Xvfb").empty()) {
            problem_ = "Xvfb is not installed (Debian package xvfb)";
            return;
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            problem_ = "pipe failed";
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const bool started = server_.Start(
            {"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-noreset", "-screen", "0", geometry},
            {}, {}, {}, fds[1]);
        ::close(fds[1]);
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        while (started && ::poll(&wait, 1, 30000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            problem_ = "Xvfb did not report a display";
            server_.Stop();
            return;
        }
        display_ = ":" + number;
    }

    static bool Installed() { return !FindExecutable("Xvfb").empty(); }
    // Empty when the screen runs; else why not.
    const std::string& Problem() const { return problem_; }
    const std::string& DisplayName() const { return display_; }

private:
    TChildProcess server_;
    std::string display_;
    std::string problem_;
};

} // namespace kostolux::test
