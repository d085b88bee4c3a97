// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A session bus of its own and, on request, a GNOME keyring on it, both started and ended by
// the test. HOME and the XDG folders point into a temporary folder for the object's life,
// so the user's real keyring is never touched. The bus starts no services by itself: what
// answers is only what the test started.
//
// GLib keeps the session bus connection of a process once made, so use one object per test
// process (ctest runs each test case in a process of its own).

#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kostolux::test {

class TPrivateKeyring final {
public:
    // withKeyring false: the bus only, where no keyring answers.
    explicit TPrivateKeyring(bool withKeyring) {
        namespace fs = std::filesystem;
        const fs::path home = folder_.Path() / "home";
        const fs::path runtime = folder_.Path() / "run";
        fs::create_directories(home / ".local" / "share");
        fs::create_directories(home / ".cache");
        fs::create_directories(home / ".config");
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        Set("HOME", home.string());
        Set("XDG_DATA_HOME", (home / ".local" / "share").string());
        Set("XDG_CACHE_HOME", (home / ".cache").string());
        Set("XDG_CONFIG_HOME", (home / ".config").string());
        Set("XDG_RUNTIME_DIR", runtime.string());
        Set("GNOME_KEYRING_CONTROL", std::nullopt);

        if (!Executable("dbus-daemon")) {
            problem_ = "dbus-daemon is not installed";
            return;
        }
        if (withKeyring && !Executable("gnome-keyring-daemon")) {
            problem_ = "gnome-keyring-daemon is not installed (Debian package gnome-keyring)";
            return;
        }
        if (!StartBus(runtime)) {
            problem_ = "the private session bus did not start";
            return;
        }
        if (withKeyring && !StartKeyring())
            problem_ = "gnome-keyring-daemon did not come up on the private bus";
    }

    ~TPrivateKeyring() {
        Stop(keyringPid_);
        Stop(busPid_);
    }

    TPrivateKeyring(const TPrivateKeyring&) = delete;
    TPrivateKeyring& operator=(const TPrivateKeyring&) = delete;

    // Empty when everything runs; else why not.
    const std::string& Problem() const { return problem_; }

    // Ends the keyring daemon; the bus stays.
    void StopKeyring() { Stop(keyringPid_); }

private:
    void Set(const std::string& name, const std::optional<std::string>& value) {
        environment_.push_back(std::make_unique<TScopedEnvironment>(name, value));
    }

    static bool Executable(const std::string& name) {
        for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
            if (::access((std::string(dir) + "/" + name).c_str(), X_OK) == 0)
                return true;
        return false;
    }

    bool StartBus(const std::filesystem::path& runtime) {
        const std::filesystem::path config = folder_.Path() / "bus.conf";
        WriteBytes(config,
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                       runtime.string() +
                       "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        int out[2];
        if (::pipe(out) != 0)
            return false;
        busPid_ = ::fork();
        if (busPid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            const std::string configArg = "--config-file=" + config.string();
            ::execlp("dbus-daemon", "dbus-daemon", configArg.c_str(), "--nofork",
                     "--print-address=1", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string address;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            address += c;
        ::close(out[0]);
        if (busPid_ < 0 || address.empty())
            return false;
        Set("DBUS_SESSION_BUS_ADDRESS", address);
        return true;
    }

    bool StartKeyring() {
        int in[2];
        if (::pipe(in) != 0)
            return false;
        keyringPid_ = ::fork();
        if (keyringPid_ == 0) {
            ::dup2(in[0], 0);
            ::close(in[0]);
            ::close(in[1]);
            // Its chatter would only clutter the test's output.
            if (std::FILE* null = std::fopen("/dev/null", "w")) {
                ::dup2(::fileno(null), 1);
                ::dup2(::fileno(null), 2);
            }
            ::execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock",
                     "--components=secrets", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        // Headless, the login keyring is created and unlocked with this password.
        const std::string unlock = "kostolux-test";
        const bool written =
            ::write(in[1], unlock.data(), unlock.size()) == static_cast<ssize_t>(unlock.size());
        ::close(in[1]);
        if (keyringPid_ < 0 || !written)
            return false;
        // The service's name comes before the unlocked login collection it makes from the
        // password; a store in between fails, which a loaded machine widens.
        for (int i = 0; i < 200; ++i) {
            if (ServiceOwned() && DefaultCollectionReady())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    static std::string SessionCall(const std::string& arguments) {
        const std::string command =
            "dbus-send --session --print-reply " + arguments + " 2>/dev/null";
        std::FILE* reply = ::popen(command.c_str(), "r");
        if (reply == nullptr)
            return {};
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, reply) != nullptr)
            text += buffer;
        ::pclose(reply);
        return text;
    }

    // The default alias names a collection, and that collection is unlocked.
    static bool DefaultCollectionReady() {
        const std::string alias =
            SessionCall("--dest=org.freedesktop.secrets /org/freedesktop/secrets "
                        "org.freedesktop.Secret.Service.ReadAlias string:default");
        const auto start = alias.find("object path \"");
        if (start == std::string::npos)
            return false;
        const auto from = start + 13;
        const std::string path = alias.substr(from, alias.find('"', from) - from);
        if (path.empty() || path == "/")
            return false;
        const std::string locked =
            SessionCall("--dest=org.freedesktop.secrets " + path +
                        " org.freedesktop.DBus.Properties.Get "
                        "string:org.freedesktop.Secret.Collection string:Locked");
        return locked.find("boolean false") != std::string::npos;
    }

    static bool ServiceOwned() {
        std::FILE* reply = ::popen(
            "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
            "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null",
            "r");
        if (reply == nullptr)
            return false;
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, reply) != nullptr)
            text += buffer;
        ::pclose(reply);
        return text.find("boolean true") != std::string::npos;
    }

    static void Stop(pid_t& pid) {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }

    TTempFolder folder_;
    std::vector<std::unique_ptr<TScopedEnvironment>> environment_;
    pid_t busPid_ = -1;
    pid_t keyringPid_ = -1;
    std::string problem_;
};

} // namespace kostolux::test
