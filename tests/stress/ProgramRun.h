// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real program in a folder of its own: its executable linked into the folder (so that
// its INI file, log and crash marker land there), a simulated line beside it on which the
// connection "Demo" is up, a private lock folder, and a watch on the folder that tells the
// moments the program writes its files.

#include "ProgramModules.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kostolux::stress {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

inline int MsSince(TClock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count());
}

// A folder below the system's temporary folder, removed with everything in it.
class TScratchFolder final {
public:
    explicit TScratchFolder(const std::string& tag = "stress") {
        std::string pattern =
            (fs::temp_directory_path() / ("kostolux-" + tag + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~TScratchFolder() {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// prog/ holds the executable and what it writes; line/ the simulated line; run/ the lock.
// The program's folder and file may be given other names.
class TProgramFolder final {
public:
    explicit TProgramFolder(const fs::path& root, std::string progName = "prog",
                            std::string programName = "kostolux")
        : root_(root), progName_(std::move(progName)), programName_(std::move(programName)) {
        std::error_code ec;
        for (const fs::path& folder : {Prog(), Line(), Run(), Home()})
            fs::create_directories(folder, ec);
        ::chmod(Run().c_str(), 0700);
        // A link costs nothing; another file system needs a copy.
        if (::link(KOSTOLUX_PROGRAM, Executable().c_str()) != 0)
            fs::copy_file(KOSTOLUX_PROGRAM, Executable(), ec);
        test::CopyProgramModules(KOSTOLUX_PROGRAM, Prog(), ec);
        WriteText(Line() / "entries", "Demo\n");
        SetConnected(true);
    }

    const fs::path& Root() const { return root_; }
    fs::path Prog() const { return root_ / progName_; }
    fs::path Line() const { return root_ / "line"; }
    fs::path Run() const { return root_ / "run"; }
    fs::path Home() const { return root_ / "home"; }
    fs::path Executable() const { return Prog() / programName_; }
    fs::path Output() const { return root_ / "output.txt"; }
    fs::path Log() const { return Prog() / (programName_ + ".LOG"); }
    fs::path Marker() const { return Prog() / (programName_ + ".ERR"); }
    fs::path Ini() const { return Prog() / (programName_ + ".INI"); }

    // Another dialler brought the connection up, or it dropped.
    void SetConnected(bool up) const {
        WriteText(Line() / "connections", up ? "Demo\tconnected\t0\n" : "");
    }

    static void WriteText(const fs::path& file, const std::string& text) {
        const std::string temporary = file.string() + ".new";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        [[maybe_unused]] const auto n = ::write(fd, text.data(), text.size());
        ::close(fd);
        ::rename(temporary.c_str(), file.c_str());
    }

private:
    fs::path root_;
    std::string progName_;
    std::string programName_;
};

// One start of the program. Dies with the test.
class TProgramProcess final {
public:
    // How a process is started: display empty means the offscreen platform; a gate (the two
    // ends of a pipe) holds the process back until its writing end is closed everywhere.
    struct TOptions {
        std::string display;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int gateRead = -1;
        int gateWrite = -1;
    };

    explicit TProgramProcess(const TProgramFolder& folder) : TProgramProcess(folder, TOptions{}) {}
    TProgramProcess(const TProgramFolder& folder, const TOptions& options) {
        const std::string& display = options.display;
        const std::vector<std::string>& arguments = options.arguments;
        const std::vector<std::string>& moreEnvironment = options.environment;
        const std::string program = folder.Executable().string();
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env{
            "PATH=/usr/bin:/bin",
            "HOME=" + folder.Home().string(),
            "XDG_RUNTIME_DIR=" + folder.Run().string(),
            "XDG_CONFIG_HOME=" + (folder.Home() / "config").string(),
            "XDG_DATA_HOME=" + (folder.Home() / "data").string(),
            "KOSTOLUX_DFUE=sim:" + folder.Line().string(),
            "LANG=C.UTF-8",
        };
        if (display.empty())
            env.push_back("QT_QPA_PLATFORM=offscreen");
        else
            env.push_back("DISPLAY=" + display);
        // A variable given again replaces the one above.
        for (const std::string& more : moreEnvironment) {
            const std::string name = more.substr(0, more.find('=') + 1);
            std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
            env.push_back(more);
        }
        // Everything the child needs is made before the fork: it only calls exec then.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string output = folder.Output().string();
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        started_ = TClock::now();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (options.gateRead >= 0) {
                ::close(options.gateWrite);
                char byte = 0;
                while (::read(options.gateRead, &byte, 1) < 0 && errno == EINTR) {
                }
            }
            ::dup2(null, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out);
        ::close(null);
    }
    ~TProgramProcess() {
        if (Running())
            Kill();
    }
    TProgramProcess(const TProgramProcess&) = delete;
    TProgramProcess& operator=(const TProgramProcess&) = delete;

    pid_t Pid() const { return pid_; }
    TClock::time_point Started() const { return started_; }

    bool Running() {
        if (exited_)
            return false;
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            status_ = status;
        }
        return !exited_;
    }

    // SIGKILL; true when it was still running.
    bool Kill() {
        const bool running = Running();
        if (running) {
            ::kill(pid_, SIGKILL);
            Wait(10000);
        }
        return running;
    }

    void Terminate() const { ::kill(pid_, SIGTERM); }

    // The wait status once it has ended within timeoutMs.
    std::optional<int> Wait(int timeoutMs) {
        const auto start = TClock::now();
        while (Running()) {
            if (MsSince(start) > timeoutMs)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    TClock::time_point started_;
};

inline bool EndedNormally(const std::optional<int>& status) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Names created in or moved into a folder, as they happen.
class TFolderWatch final {
public:
    explicit TFolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, folder.c_str(),
                                IN_CREATE | IN_OPEN | IN_MODIFY | IN_MOVED_TO | IN_DELETE);
    }
    ~TFolderWatch() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFolderWatch(const TFolderWatch&) = delete;
    TFolderWatch& operator=(const TFolderWatch&) = delete;

    bool Ok() const { return fd_ >= 0; }

    // Forgets what happened so far.
    void Drain() {
        char buffer[65536];
        while (::read(fd_, buffer, sizeof buffer) > 0) {
        }
        pending_.clear();
    }

    // Waits until an event matches (mask, name); false after timeoutMs.
    bool WaitFor(const std::function<bool(std::uint32_t, const std::string&)>& match,
                 int timeoutMs) {
        const auto start = TClock::now();
        for (;;) {
            while (!pending_.empty()) {
                const auto [mask, name] = pending_.front();
                pending_.erase(pending_.begin());
                if (match(mask, name))
                    return true;
            }
            const int left = timeoutMs - MsSince(start);
            if (left <= 0)
                return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0)
                continue;
            alignas(inotify_event) char buffer[65536];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                pending_.emplace_back(event->mask, event->len > 0 ? event->name : "");
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    // The first sign of a write to the file: it is created, opened or changed.
    bool WaitForWriteTo(const std::string& name, int timeoutMs) {
        return WaitFor(
            [&](std::uint32_t mask, const std::string& n) {
                return (mask & (IN_CREATE | IN_OPEN | IN_MODIFY)) != 0 && n == name;
            },
            timeoutMs);
    }
    // The same for a temporary file of the careful writers beside the file.
    bool WaitForWriteToTemporaryOf(const std::string& fileName, int timeoutMs) {
        return WaitFor(
            [&](std::uint32_t mask, const std::string& n) {
                return (mask & (IN_CREATE | IN_OPEN | IN_MODIFY)) != 0 &&
                       n.size() > fileName.size() + 2 && n.rfind("." + fileName + ".", 0) == 0;
            },
            timeoutMs);
    }
    bool WaitForDeleted(const std::string& name, int timeoutMs) {
        return WaitFor([&](std::uint32_t mask,
                           const std::string& n) { return (mask & IN_DELETE) != 0 && n == name; },
                       timeoutMs);
    }
    bool WaitForMovedIn(const std::string& name, int timeoutMs) {
        return WaitFor([&](std::uint32_t mask,
                           const std::string& n) { return (mask & IN_MOVED_TO) != 0 && n == name; },
                       timeoutMs);
    }

private:
    int fd_;
    std::vector<std::pair<std::uint32_t, std::string>> pending_;
};

// Sleeps for microseconds; below a millisecond it spins, as a sleep would oversleep.
inline void PauseUs(int us) {
    const auto until = TClock::now() + std::chrono::microseconds(us);
    if (us > 2000)
        std::this_thread::sleep_until(until - std::chrono::microseconds(500));
    while (TClock::now() < until) {
    }
}

} // namespace kostolux::stress
