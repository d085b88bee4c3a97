// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the end-to-end tests need around the real program: child processes that die with the
// test, a virtual X screen of the test's own, a plain Xlib view of that screen, and a copy of
// the program in a folder of its own, so that its INI and log files land there.
//
// Every wait has a deadline; every child gets SIGKILL when the test process dies (a ctest
// timeout included), and the objects end their children when they go.

#include "TempFolder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Xlib's macros of these names break GoogleTest, which has types of its own so named.
namespace kostolux::test {
inline constexpr unsigned long NoWindow = None;
inline constexpr int XFalse = False;
} // namespace kostolux::test
#undef None
#undef Bool
#undef Status
#undef True
#undef False

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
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

// Variables set (or, with nullopt, removed) for a child on top of the test's own.
using TEnvironment = std::map<std::string, std::optional<std::string>>;

// The program of that name on PATH, or "" when there is none.
inline std::string FindExecutable(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) {
            const std::string candidate = dirs.substr(start, end - start) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Polls the condition until it holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, TMilliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class TChildProcess final {
public:
    TChildProcess() = default;
    ~TChildProcess() { Stop(); }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // output: the file that takes standard output and error ("" for /dev/null). keepFd: a
    // descriptor the child keeps open across exec (-1 for none).
    bool Start(const std::vector<std::string>& argv, const TEnvironment& environment = {},
               const std::filesystem::path& folder = {},
               const std::filesystem::path& output = {}, int keepFd = -1) {
        Stop();
        if (argv.empty())
            return false;
        // Everything the child needs is built before the fork: after it only exec follows.
        std::map<std::string, std::string> merged;
        for (char** entry = environ; entry && *entry; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos)
                merged[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : environment) {
            if (value)
                merged[name] = *value;
            else
                merged.erase(name);
        }
        std::vector<std::string> envText;
        for (const auto& [name, value] : merged)
            envText.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& text : envText)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char*> argp;
        for (std::string& text : args)
            argp.push_back(text.data());
        argp.push_back(nullptr);
        const std::string program = argv[0].find('/') == std::string::npos
                                        ? FindExecutable(argv[0])
                                        : argv[0];
        if (program.empty())
            return false;
        const std::string outputPath = output.empty() ? "/dev/null" : output.string();
        const std::string folderPath = folder.string();
        const pid_t parent = ::getpid();

        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            // Its own process group, so that terminal signals of the test run stay with ctest.
            ::setpgid(0, 0);
            if (keepFd >= 0)
                ::fcntl(keepFd, F_SETFD, 0);
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (in >= 0)
                ::dup2(in, 0);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            if (!folderPath.empty() && ::chdir(folderPath.c_str()) != 0)
                ::_exit(127);
            ::execve(program.c_str(), argp.data(), envp.data());
            ::_exit(127);
        }
        status_.reset();
        return pid_ > 0;
    }

    pid_t Pid() const { return pid_; }

    bool Running() {
        Reap(WNOHANG);
        return pid_ > 0 && !status_;
    }

    // The wait status once the child has ended within the time, else nullopt.
    std::optional<int> WaitForExit(TMilliseconds timeout) {
        WaitUntil([this] { return !Running(); }, timeout);
        return status_;
    }

    // SIGTERM first so that the child can end in order, SIGKILL when it does not.
    void Stop(TMilliseconds grace = 5s) {
        if (pid_ <= 0)
            return;
        if (Running()) {
            ::kill(pid_, SIGTERM);
            if (!WaitForExit(grace)) {
                ::kill(pid_, SIGKILL);
                Reap(0);
            }
        }
        pid_ = -1;
    }

private:
    void Reap(int options) {
        if (pid_ <= 0 || status_)
            return;
        int status = 0;
        pid_t got;
        do {
            got = ::waitpid(pid_, &status, options);
        } while (got < 0 && errno == EINTR);
        if (got == pid_ || (got < 0 && errno == ECHILD))
            status_ = status;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a short command to its end: its standard output, or nullopt when it could not start,
// failed or took longer than the time given.
inline std::optional<std::string> RunCommand(const std::vector<std::string>& argv,
                                             const TEnvironment& environment = {},
                                             TMilliseconds timeout = 10s) {
    const TTempFolder folder;
    const std::filesystem::path output = folder.Path() / "out";
    TChildProcess child;
    if (!child.Start(argv, environment, {}, output))
        return std::nullopt;
    const auto status = child.WaitForExit(timeout);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        return std::nullopt;
    return ReadBytes(output);
}

// Xvfb on a display number it picks itself (-displayfd), 1024 x 768 like the screens of the
// program's time, so that the display's design position lies on the screen.
class TVirtualScreen final {
public:
    TVirtualScreen() {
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
        const bool started = server_.Start({"Xvfb", "-displayfd", fd, "-nolisten", "tcp",
                                            "-noreset", "-screen", "0", "1024x768x24"},
                                           {}, {}, {}, fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        while (started && ::poll(&wait, 1, 10000) > 0) {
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

    // Empty when the screen runs; else why not.
    const std::string& Problem() const { return problem_; }
    const std::string& DisplayName() const { return display_; }

private:
    TChildProcess server_;
    std::string display_;
    std::string problem_;
};

struct TRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TRect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TRect& r) {
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

// A plain Xlib client that looks at the screen the way a window manager or a panel would.
// Windows may vanish between two requests: errors are counted, never fatal.
class TX11 final {
public:
    explicit TX11(const std::string& displayName)
        : display_(XOpenDisplay(displayName.c_str())) {
        XSetErrorHandler(&IgnoreError);
        if (display_)
            root_ = DefaultRootWindow(display_);
    }
    ~TX11() {
        if (display_)
            XCloseDisplay(display_);
    }
    TX11(const TX11&) = delete;
    TX11& operator=(const TX11&) = delete;

    bool Connected() const { return display_ != nullptr; }
    Display* Raw() const { return display_; }
    Window Root() const { return root_; }

    std::vector<Window> Children(Window window) const {
        Window root = NoWindow, parent = NoWindow;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree(display_, window, &root, &parent, &children, &count) && children)
            result.assign(children, children + count);
        if (children)
            XFree(children);
        return result;
    }

    std::vector<Window> TopLevels() const { return Children(root_); }

    std::optional<Window> Parent(Window window) const {
        Window root = NoWindow, parent = NoWindow;
        Window* children = nullptr;
        unsigned int count = 0;
        const bool ok = XQueryTree(display_, window, &root, &parent, &children, &count);
        if (children)
            XFree(children);
        if (!ok || parent == NoWindow)
            return std::nullopt;
        return parent;
    }

    // The child of the root that holds the window (the window itself for a top-level one).
    std::optional<Window> TopLevelOf(Window window) const {
        for (int depth = 0; depth < 64; ++depth) {
            const auto parent = Parent(window);
            if (!parent)
                return std::nullopt;
            if (*parent == root_)
                return window;
            window = *parent;
        }
        return std::nullopt;
    }

    // _NET_WM_NAME when set, else WM_NAME (Latin-1 turned into UTF-8).
    std::string Name(Window window) const {
        const auto netName = Bytes(window, "_NET_WM_NAME");
        if (netName)
            return *netName;
        const auto name = Bytes(window, "WM_NAME");
        if (!name)
            return {};
        std::string utf8;
        for (const unsigned char c : *name) {
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return utf8;
    }

    // The instance part of WM_CLASS.
    std::string Instance(Window window) const {
        XClassHint hint{};
        if (!XGetClassHint(display_, window, &hint))
            return {};
        std::string instance = hint.res_name ? hint.res_name : "";
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        return instance;
    }

    // The class part of WM_CLASS.
    std::string ClassName(Window window) const {
        XClassHint hint{};
        if (!XGetClassHint(display_, window, &hint))
            return {};
        std::string name = hint.res_class ? hint.res_class : "";
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        return name;
    }

    bool Exists(Window window) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) != 0;
    }

    bool Viewable(Window window) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    bool OverrideRedirect(Window window) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) &&
               attributes.override_redirect;
    }

    // Position on the screen and size.
    std::optional<TRect> Geometry(Window window) const {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes))
            return std::nullopt;
        int x = 0, y = 0;
        Window child = NoWindow;
        if (!XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child))
            return std::nullopt;
        return TRect{x, y, attributes.width, attributes.height};
    }

    // The names of the atoms a property of type ATOM lists.
    std::vector<std::string> AtomNames(Window window, const char* property) const {
        std::vector<std::string> names;
        for (const unsigned long atom : Items(window, property, XA_ATOM)) {
            char* name = XGetAtomName(display_, static_cast<Atom>(atom));
            if (name) {
                names.emplace_back(name);
                XFree(name);
            }
        }
        return names;
    }

    // The 32-bit items of a property of any type.
    std::vector<unsigned long> Items(Window window, const char* property,
                                     Atom wanted = AnyPropertyType) const {
        Atom type = NoWindow;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> items;
        if (XGetWindowProperty(display_, window, Intern(property), 0, 1024, XFalse, wanted,
                               &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        if (data)
            XFree(data);
        return items;
    }

    std::optional<std::string> Bytes(Window window, const char* property) const {
        Atom type = NoWindow;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<std::string> bytes;
        if (XGetWindowProperty(display_, window, Intern(property), 0, LONG_MAX / 4, XFalse,
                               AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            type != NoWindow && format == 8)
            bytes = std::string(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        return bytes;
    }

    Window SelectionOwner(const char* selection) const {
        return XGetSelectionOwner(display_, Intern(selection));
    }

    // What a window manager announces as the active window; there is none on this screen,
    // so the test plays its part.
    void SetActiveWindow(Window window) const {
        const unsigned long value = window;
        XChangeProperty(display_, root_, Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(display_, XFalse);
    }

    // The window's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
    std::vector<unsigned long> Pixels(Window window) const {
        const auto geometry = Geometry(window);
        std::vector<unsigned long> pixels;
        if (!geometry || !Viewable(window))
            return pixels;
        XImage* image = XGetImage(display_, window, 0, 0, geometry->width, geometry->height,
                                  AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int y = 0; y < geometry->height; ++y)
            for (int x = 0; x < geometry->width; ++x)
                pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }

    void Sync() const { XSync(display_, XFalse); }

private:
    Atom Intern(const char* name) const { return XInternAtom(display_, name, XFalse); }

    static int IgnoreError(Display*, XErrorEvent*) { return 0; }

    Display* display_ = nullptr;
    Window root_ = NoWindow;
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
        for (const char* sub : {"home", "run", "home/.config", "home/.cache", "home/.local"})
            fs::create_directories(folder_.Path() / sub, ec);
        fs::permissions(folder_.Path() / "run", fs::perms::owner_all, fs::perm_options::replace,
                        ec);
    }

    const std::filesystem::path& Folder() const { return folder_.Path(); }
    std::filesystem::path File(const std::string& name) const { return folder_.Path() / name; }

    bool Start(const std::string& display, const TEnvironment& extra = {},
               const std::vector<std::string>& arguments = {}) {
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

    // The orderly end (SIGTERM takes the path of a confirmed "Beenden").
    void Stop() { process_.Stop(); }
    TChildProcess& Process() { return process_; }
    std::string Output() const { return ReadBytes(folder_.Path() / "output.txt"); }

    // The display window: the program's top-level window titled like the program that is
    // neither a popup nor a dialog; mapped or not.
    std::optional<Window> DisplayWindow(const TX11& x) const {
        for (const Window w : x.TopLevels()) {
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
    std::vector<Window> Dialogs(const TX11& x) const {
        std::vector<Window> dialogs;
        for (const Window w : x.TopLevels()) {
            if (x.Instance(w) != "kostolux" || !x.Viewable(w))
                continue;
            const auto types = x.AtomNames(w, "_NET_WM_WINDOW_TYPE");
            if (!types.empty() && types.front() == "_NET_WM_WINDOW_TYPE_DIALOG")
                dialogs.push_back(w);
        }
        return dialogs;
    }

    // Waits for the display window to be shown: the program is up, its tick about to run.
    std::optional<Window> WaitForDisplay(const TX11& x, TMilliseconds timeout = 15s) const {
        std::optional<Window> found;
        WaitUntil(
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
