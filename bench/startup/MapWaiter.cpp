// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures the time from its exec until the X server maps a top-level
// window of the given title, and until that window's contents are drawn; then, a pause after
// the map, its peak and current resident memory.
//
//   bench_map_waiter [--hold-ms N] [--quiet-ms Q] [--map-only] [--trace] TITLE PROGRAM [ARGS...]
//
// Prints one line "map_ms=... vmhwm_kb=... vmrss_kb=... draw_ms=..." and ends the program
// (SIGTERM). The map is seen as an event of the root window, so the time has no polling step
// in it (`xdotool search --sync` looks only every half second). Qt lays out, measures and
// draws a window's contents only after the map, so the map alone does not say when the user
// sees the finished window: draw_ms is the last damage (X DAMAGE extension) to the window
// before it stayed unchanged for Q ms (default 250), looked for up to 10 s after the map; -1
// if it was not drawn or never came to rest. --map-only leaves draw_ms out and ends the program
// right after the pause, as a profile of the way to the map wants; --trace prints each damage
// to standard error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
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

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    long holdMs = 1000;
    long quietMs = 250;
    bool trace = false, mapOnly = false;
    for (; first < argc; ++first) {
        if (first + 1 < argc && std::strcmp(argv[first], "--hold-ms") == 0)
            holdMs = std::strtol(argv[++first], nullptr, 10);
        else if (first + 1 < argc && std::strcmp(argv[first], "--quiet-ms") == 0)
            quietMs = std::strtol(argv[++first], nullptr, 10);
        else if (std::strcmp(argv[first], "--trace") == 0)
            trace = true;
        else if (std::strcmp(argv[first], "--map-only") == 0)
            mapOnly = true;
        else
            break;
    }
    if (argc - first < 2) {
        std::fprintf(stderr,
                     "usage: %s [--hold-ms N] [--quiet-ms Q] [--map-only] [--trace] TITLE "
                     "PROGRAM [ARGUMENTS...]\n",
                     argv[0]);
        return 2;
    }
    const std::string wanted = argv[first];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    int damageMajor = 1, damageMinor = 1;
    XDamageQueryVersion(display, &damageMajor, &damageMinor);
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

    // Damage is watched from each top-level window's creation on: a quick program may draw
    // before this process has even read the map.
    Window target = None;
    Clock::time_point mapped{}, lastDamage{};
    bool damaged = false, memoryRead = false;
    double drawMs = -1;
    long vmhwm = -1, vmrss = -1;
    const auto deadline = start + std::chrono::seconds(30);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            const auto received = Clock::now();
            if (event.type == CreateNotify &&
                event.xcreatewindow.parent == DefaultRootWindow(display)) {
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
            } else if (event.type == MapNotify && target == None) {
                if (Title(display, event.xmap.window) == wanted) {
                    target = event.xmap.window;
                    mapped = received;
                }
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const bool ours = target != None && damage.drawable == target;
                if (trace)
                    std::fprintf(stderr, "damage %.1f ms window 0x%lx %dx%d+%d+%d%s\n",
                                 Ms(start, received), damage.drawable, damage.area.width,
                                 damage.area.height, damage.area.x, damage.area.y,
                                 ours ? "" : " (not counted)");
                if (ours && drawMs < 0) {
                    lastDamage = received;
                    damaged = true;
                }
            }
        }
        // Only with the queue read: a damage that came in meanwhile would end the quiet.
        const auto now = Clock::now();
        if (target == None && now >= deadline)
            break;
        if (target != None) {
            if (!memoryRead && now >= mapped + std::chrono::milliseconds(holdMs)) {
                vmhwm = StatusKb(pid, "VmHWM");
                vmrss = StatusKb(pid, "VmRSS");
                memoryRead = true;
            }
            // The first rest counts; a later repaint (a clock, a blinking field) is not the
            // window being shown.
            if (damaged && drawMs < 0 && now >= lastDamage + std::chrono::milliseconds(quietMs))
                drawMs = Ms(start, lastDamage);
            if (memoryRead && (mapOnly || drawMs >= 0 || now >= mapped + std::chrono::seconds(10)))
                break;
        }
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        ::poll(&wait, 1, 5);
    }
    if (target == None) {
        std::fprintf(stderr, "no window \"%s\" mapped within 30 s\n", wanted.c_str());
        End(pid);
        return 1;
    }
    if (!mapOnly && drawMs < 0)
        std::fprintf(stderr, "window \"%s\" %s within 10 s of its map\n", wanted.c_str(),
                     damaged ? "still changing" : "not drawn");
    std::printf("map_ms=%.1f vmhwm_kb=%ld vmrss_kb=%ld", Ms(start, mapped), vmhwm, vmrss);
    if (!mapOnly)
        std::printf(" draw_ms=%.1f", drawMs);
    std::printf("\n");
    End(pid);
    XCloseDisplay(display);
    return 0;
}
