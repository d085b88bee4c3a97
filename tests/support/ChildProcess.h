// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Child processes of a test: started with an environment of their own, ended with the
// object, killed when the test process dies (a ctest timeout included).

#include "TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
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
inline bool WaitFor(const std::function<bool()>& condition, TMilliseconds timeout = 10s) {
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
               const std::filesystem::path& folder = {}, const std::filesystem::path& output = {},
               int keepFd = -1) {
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
        const std::string program =
            argv[0].find('/') == std::string::npos ? FindExecutable(argv[0]) : argv[0];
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
        WaitFor([this] { return !Running(); }, timeout);
        return status_;
    }

    // SIGTERM first so that the child can end in order, SIGKILL when it does not; false
    // when it had to be killed.
    bool Stop(TMilliseconds grace = 5s) {
        if (pid_ <= 0)
            return true;
        bool ended = true;
        if (Running()) {
            ::kill(pid_, SIGTERM);
            if (!WaitForExit(grace)) {
                ::kill(pid_, SIGKILL);
                Reap(0);
                ended = false;
            }
        }
        pid_ = -1;
        return ended;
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

} // namespace kostolux::test
