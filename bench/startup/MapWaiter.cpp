// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures the time from its exec until the X server maps a top-level
// window of the given title; then, after a pause, its peak and current resident memory.
//
//   bench_map_waiter [--hold-ms N] TITLE PROGRAM [ARGUMENTS...]
//
// Prints one line "map_ms=... vmhwm_kb=... vmrss_kb=..." and ends the program (SIGTERM). The
// map is seen as an event of the root window, so the time has no polling step in it
// (`xdotool search --sync` looks only every half second).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

std::string Title(Display* display, Window window) {
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom property = XInternAtom(display, name, False);
        if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            type != None && format == 8) {
            std::string title(reinterpret_cast<const char*>(data), count);
            XFree(data);
            return title;
        }
        if (data)
            XFree(data);
    }
    return {};
}

long StatusKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

void End(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    long holdMs = 1000;
    if (argc > 2 && std::strcmp(argv[1], "--hold-ms") == 0) {
        holdMs = std::strtol(argv[2], nullptr, 10);
        first = 3;
    }
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: %s [--hold-ms N] TITLE PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[first];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSetErrorHandler(&IgnoreError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const pid_t parent = ::getpid();
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::execvp(argv[first + 1], argv + first + 1);
        ::_exit(127);
    }
    if (pid < 0)
        return 1;

    double mapMs = -1;
    const auto deadline = start + std::chrono::seconds(30);
    while (mapMs < 0 && Clock::now() < deadline) {
        if (XPending(display) == 0) {
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            ::poll(&wait, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify)
            continue;
        const auto mapped = Clock::now();
        if (Title(display, event.xmap.window) == wanted)
            mapMs = std::chrono::duration<double, std::milli>(mapped - start).count();
    }
    if (mapMs < 0) {
        std::fprintf(stderr, "no window \"%s\" mapped within 30 s\n", wanted.c_str());
        End(pid);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    std::printf("map_ms=%.1f vmhwm_kb=%ld vmrss_kb=%ld\n", mapMs, StatusKb(pid, "VmHWM"),
                StatusKb(pid, "VmRSS"));
    End(pid);
    XCloseDisplay(display);
    return 0;
}
