// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the end-to-end tests need around the real program: child processes that die with the
// test, a virtual X screen of the test's own, a plain Xlib view of that screen, and a copy of
// the program in a folder of its own, so that its INI and log files land there.
//
// Every wait has a deadline; every child gets SIGKILL when the test process dies (a ctest
// timeout included), and the objects end their children when they go.

#include "ChildProcess.h"
#include "ProgramModules.h"
#include "TempFolder.h"
#include "VirtualScreen.h"
#include "X11View.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kostolux::test {

using namespace std::chrono_literals;
using TMilliseconds = std::chrono::milliseconds;

// Openbox on a screen: a real window manager that frames, places and stacks the windows,
// with its stock configuration (a private home keeps the user's own out).
class TWindowManager final {
public:
    TWindowManager(const std::string& display, const TX11& x) {
        if (FindExecutable("openbox").empty()) {
            problem_ = "openbox is not installed (Debian package openbox)";
            return;
        }
        const std::string home = home_.Path().string();
        if (!process_.Start({"openbox", "--sm-disable"}, {{"DISPLAY", display},
                                                          {"HOME", home},
                                                          {"XDG_CONFIG_HOME", home + "/.config"},
                                                          {"XDG_CACHE_HOME", home + "/.cache"}})) {
            problem_ = "openbox did not start";
            return;
        }
        // It owns the screen's window manager selection before it is through starting; a
        // window mapped in between may never be managed. A probe window of our own that
        // appears in its client list is the sign that it manages new windows.
        if (!WaitFor([&] {
                return x.SelectionOwner("WM_S0") != NoWindow &&
                       !x.Items(x.Root(), "_NET_SUPPORTING_WM_CHECK").empty();
            })) {
            problem_ = "openbox did not take over the screen";
            return;
        }
        const auto listed = [&x](TWindow window) {
            const auto clients = x.Items(x.Root(), "_NET_CLIENT_LIST");
            return std::find(clients.begin(), clients.end(), window) != clients.end();
        };
        const TWindow probe = x.CreateProbe();
        bool managed = false;
        for (int attempt = 0; attempt < 10 && !managed; ++attempt) {
            x.Map(probe);
            managed = WaitFor([&] { return listed(probe); }, std::chrono::seconds(2));
        }
        x.Destroy(probe);
        if (!managed || !WaitFor([&] { return !listed(probe); }))
            problem_ = "openbox did not manage a new window";
    }

    // Empty when it runs; else why not.
    const std::string& Problem() const { return problem_; }

private:
    TTempFolder home_;
    TChildProcess process_;
    std::string problem_;
};

// Weston, a Wayland compositor. Headless with XWayland, it is a desktop session: a Wayland
// socket and an X display beside it. Given an X screen instead, it runs as an 800 x 600
// window there, without panel, on a plain background (BackgroundColour): the pointer and the
// keyboard of that screen are its seat, so xdotool's events reach its clients as a user's.
// Its runtime folder and home are its own; clients reach the socket by its full path.
class TWaylandSession final {
public:
    static constexpr unsigned long BackgroundColour = 0x204060;

    explicit TWaylandSession(const std::string& outerDisplay = {}) {
        const bool headless = outerDisplay.empty();
        if (FindExecutable("weston").empty() || (headless && FindExecutable("Xwayland").empty())) {
            problem_ = "needs weston and Xwayland (Debian packages weston, xwayland)";
            return;
        }
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(runtime_.Path(), fs::perms::owner_all, fs::perm_options::replace, ec);
        const fs::path log = runtime_.Path() / "weston.log";
        const fs::path config = runtime_.Path() / "weston.ini";
        WriteBytes(config, "[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n"
                           "animation=none\nstartup-animation=none\nbackground-color=0xff204060\n");
        // A home of its own: nothing of the user's (or of an earlier run's) weston.ini,
        // cursor theme or shader cache changes the session.
        const std::string home = (runtime_.Path() / "home").string();
        fs::create_directories(home, ec);
        std::vector<std::string> argv{"weston", "--socket=wayland-test",
                                      "--config=" + config.string()};
        if (headless) {
            argv.insert(argv.end(), {"--backend=headless-backend.so", "--xwayland"});
        } else {
            argv.insert(argv.end(), {"--backend=x11-backend.so", "--width=800", "--height=600"});
        }
        if (!process_.Start(
                argv,
                {{"XDG_RUNTIME_DIR", runtime_.Path().string()},
                 {"HOME", home},
                 {"XDG_CONFIG_HOME", home + "/.config"},
                 {"XDG_CACHE_HOME", home + "/.cache"},
                 {"XDG_DATA_HOME", home + "/.local/share"},
                 {"WAYLAND_DISPLAY", std::nullopt},
                 {"DISPLAY", headless ? std::nullopt : std::optional<std::string>(outerDisplay)}},
                {}, log)) {
            problem_ = "weston did not start";
            return;
        }
        socket_ = (runtime_.Path() / "wayland-test").string();
        if (!headless) {
            if (!WaitFor([&] { return fs::exists(socket_, ec); }))
                problem_ = "weston did not offer Wayland: " + ReadBytes(log);
            return;
        }
        // It names the X display once XWayland listens there.
        const std::string mark = "xserver listening on display ";
        WaitFor([&] {
            const std::string text = ReadBytes(log);
            const auto at = text.find(mark);
            if (at == std::string::npos)
                return false;
            const auto end = text.find_first_of("\r\n", at + mark.size());
            if (end == std::string::npos)
                return false;
            display_ = text.substr(at + mark.size(), end - at - mark.size());
            return true;
        });
        if (display_.empty() || !fs::exists(socket_, ec))
            problem_ = "weston did not offer Wayland and X11: " + ReadBytes(log);
    }

    // Empty when it runs; else why not.
    const std::string& Problem() const { return problem_; }
    // For WAYLAND_DISPLAY and, headless, DISPLAY.
    const std::string& Socket() const { return socket_; }
    const std::string& DisplayName() const { return display_; }

private:
    TTempFolder runtime_;
    TChildProcess process_;
    std::string socket_;
    std::string display_;
    std::string problem_;
};

// Presses and clicks as a user would, through the XTEST extension of the screen.
inline bool XdoTool(const std::string& display, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    return RunCommand(arguments, {{"DISPLAY", display}}).has_value();
}

inline constexpr const char* ProgramTitle = "Kostolux Pro";

// A copy of the program in a temporary folder of its own, started on the given screen with
// a private home, runtime folder (and so single-instance lock) and no desktop bus: whatever
// answers on a bus is what the test started and named in the environment.
class TProgramRun final {
public:
    TProgramRun() {
        namespace fs = std::filesystem;
        program_ = folder_.Path() / "kostolux";
        std::error_code ec;
        fs::copy_file(KOSTOLUX_PROGRAM, program_, ec);
        CopyProgramModules(KOSTOLUX_PROGRAM, folder_.Path(), ec);
        for (const char* sub : {"home", "run", "home/.config", "home/.cache", "home/.local"})
            fs::create_directories(folder_.Path() / sub, ec);
        fs::permissions(folder_.Path() / "run", fs::perms::owner_all, fs::perm_options::replace,
                        ec);
    }

    const std::filesystem::path& Folder() const { return folder_.Path(); }
    std::filesystem::path File(const std::string& name) const { return folder_.Path() / name; }

    bool Start(const std::string& display, const TEnvironment& extra = {},
               const std::vector<std::string>& arguments = {}) {
        if (!std::filesystem::exists(program_))
            return false;
        const std::string base = folder_.Path().string();
        TEnvironment environment = {
            {"DISPLAY", display},
            {"QT_QPA_PLATFORM", "xcb"},
            {"HOME", base + "/home"},
            {"XDG_CONFIG_HOME", base + "/home/.config"},
            {"XDG_CACHE_HOME", base + "/home/.cache"},
            {"XDG_DATA_HOME", base + "/home/.local"},
            {"XDG_RUNTIME_DIR", base + "/run"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + base + "/no-session-bus"},
            {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + base + "/no-system-bus"},
            {"KOSTOLUX_DFUE", "none"},
            {"LANG", "C.UTF-8"},
        };
        for (const auto& [name, value] : extra)
            environment[name] = value;
        std::vector<std::string> argv{program_.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return process_.Start(argv, environment, folder_.Path(), folder_.Path() / "output.txt");
    }

    // The orderly end (SIGTERM takes the path of a confirmed "Beenden"); false when the
    // program did not end by itself and was killed.
    bool Stop() { return process_.Stop(); }
    TChildProcess& Process() { return process_; }
    std::string Output() const { return ReadBytes(folder_.Path() / "output.txt"); }

    // The display window: the program's top-level window titled like the program that is
    // neither a popup nor a dialog; mapped or not.
    std::optional<TWindow> DisplayWindow(const TX11& x) const {
        for (const TWindow w : ClientWindows(x)) {
            if (x.Instance(w) != "kostolux" || x.Name(w) != ProgramTitle || x.OverrideRedirect(w))
                continue;
            const auto types = x.AtomNames(w, "_NET_WM_WINDOW_TYPE");
            if (std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG") != types.end())
                continue;
            return w;
        }
        return std::nullopt;
    }

    // The dialogs and message boxes of the program on the screen.
    std::vector<TWindow> Dialogs(const TX11& x) const {
        std::vector<TWindow> dialogs;
        for (const TWindow w : ClientWindows(x)) {
            if (x.Instance(w) != "kostolux" || !x.Viewable(w))
                continue;
            const auto types = x.AtomNames(w, "_NET_WM_WINDOW_TYPE");
            if (!types.empty() && types.front() == "_NET_WM_WINDOW_TYPE_DIALOG")
                dialogs.push_back(w);
        }
        return dialogs;
    }

    // Waits for the display window to be shown: the program is up, its tick about to run.
    std::optional<TWindow> WaitForDisplay(const TX11& x, TMilliseconds timeout = 15s) const {
        std::optional<TWindow> found;
        WaitFor(
            [&] {
                found = DisplayWindow(x);
                return found && x.Viewable(*found);
            },
            timeout);
        if (found && !x.Viewable(*found))
            found.reset();
        return found;
    }

private:
    // The windows of programs: the top-level ones, and under a window manager the ones it
    // has put into frames of its own.
    static std::vector<TWindow> ClientWindows(const TX11& x) {
        std::vector<TWindow> windows = x.TopLevels();
        const auto add = [&](TWindow w) {
            if (std::find(windows.begin(), windows.end(), w) == windows.end())
                windows.push_back(w);
        };
        for (const TWindow w : x.Stacking())
            add(w);
        // Window managers that list nothing (weston's) still frame: one level down.
        for (const TWindow top : x.TopLevels())
            for (const TWindow w : x.Children(top))
                add(w);
        return windows;
    }

    TTempFolder folder_;
    std::filesystem::path program_;
    TChildProcess process_;
};

// The lines of a file, without their CR LF or LF ends.
inline std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    const std::string text = ReadBytes(file);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace kostolux::test
