// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A virtual X server of the test's own on a free display number, stopped with the object.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kostolux::test {

// Starts Xvfb as a child process and learns its display number through a pipe, so that tests need
// not agree on a fixed number. The constructor finds the program, forks, and waits for the number;
// the destructor ends the child and reaps it. After a failure Running() is false and Error() gives
// the reason, so check these before using DisplayName().
class TXvfbServer final {
public:
    // Path of the Xvfb program, empty when it is not installed.
    static std::string Program() {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            // The last entry has no colon, so its end is the string's length. "/usr/bin:/bin"
            // gives 0 to 8, then 9 to 13; the next start, 14, ends the loop.
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
            // Empty entries are skipped.
            if (end > start && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        return {};
    }

    TXvfbServer() {
        const std::string program = Program();
        if (program.empty()) {
            error_ = "Xvfb is not installed";
            return;
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            error_ = "pipe failed";
            return;
        }
        // Both pipe ends are close-on-exec; the child lifts that from the write end alone, so Xvfb
        // inherits just this one.
        pid_ = ::fork();
        if (pid_ == 0) {
            // Xvfb writes the display number it chose to this descriptor once it accepts
            // clients.
            ::fcntl(fds[1], F_SETFD, 0);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",
                    "-screen", "0", "320x240x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            error_ = "fork failed";
            return;
        }
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        // The parent has closed its write end, so a child that dies early ends the loop through
        // end of file. Otherwise each wait lasts at most 30 seconds. The bytes "7" and newline
        // give the display ":7".
        while (::poll(&wait, 1, 30000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            error_ = "Xvfb did not report a display";
            // The child may still be running without having reported.
            Stop();
            return;
        }
        display_ = ":" + number;
    }

    ~TXvfbServer() { Stop(); }
    TXvfbServer(const TXvfbServer&) = delete;
    TXvfbServer& operator=(const TXvfbServer&) = delete;

    bool Running() const { return !display_.empty(); }
    const std::string& DisplayName() const { return display_; }
    const std::string& Error() const { return error_; }

private:
    void Stop() {
        // Only a real child is signalled: kill would take 0 or -1 as a whole group of processes.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // Waiting reaps the child so that no zombie stays; a wait broken off by a signal is
            // repeated.
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        // Makes a second call harmless, as when the destructor follows a failed start.
        pid_ = -1;
        display_.clear();
    }

    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

} // namespace kostolux::test
