// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real NetworkManager for a test: a system bus of the test's own (dbus-daemon with
// Debian's system policy, its socket in a temporary folder) and NetworkManager on it inside a
// network and mount namespace of its own, with a read-only sysfs and private /run,
// /var/lib/NetworkManager and /etc/NetworkManager. It sees none of the machine's interfaces,
// only the loopback and a veth pair "kxdsl0"/"kxdsl1" made for it; nothing it does reaches the
// machine's network, and the namespace ends with the daemon.

#include "NetworkManagerMock.h"
#include "TempFolder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace kostolux::test {

inline constexpr const char* NetworkManagerProgram = "/usr/sbin/NetworkManager";
inline constexpr const char* PolkitProgram = "/usr/lib/polkit-1/polkitd";

// A child that gets SIGKILL when the test process dies (a ctest timeout included).
inline void DiesWithTheTest(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Runs a short command to its end: its standard output, or nullopt when it could not start,
// failed or took longer than timeoutMs.
inline std::optional<std::string>
RunTool(const std::vector<std::string>& argv,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 20000) {
    QProcess process;
    DiesWithTheTest(process);
    process.setProcessEnvironment(environment);
    QStringList arguments;
    for (std::size_t i = 1; i < argv.size(); ++i)
        arguments.push_back(QString::fromStdString(argv[i]));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(argv.at(0)), arguments);
    if (!process.waitForStarted(5000))
        return std::nullopt;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput().toStdString();
}

// The words of a command line without quoting (profile names here have no blanks).
inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

inline bool Installed(const char* tool) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() ||
           !QStandardPaths::findExecutable(QString::fromLatin1(tool),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                .isEmpty();
}

// The machine's links, addresses and routes as text, to compare before and after.
inline std::string MachineNetwork() {
    std::string all;
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"ip", "-o", "link", "show"},
          std::vector<std::string>{"ip", "-o", "address", "show"},
          std::vector<std::string>{"ip", "route", "show", "table", "all"},
          std::vector<std::string>{"ip", "-6", "route", "show", "table", "all"}})
        all += RunTool(command).value_or("(ip " + command[1] + " failed)") + "\n";
    return all;
}

class TRealNetworkManager final {
public:
    TRealNetworkManager() = default;
    ~TRealNetworkManager() { Stop(); }
    TRealNetworkManager(const TRealNetworkManager&) = delete;
    TRealNetworkManager& operator=(const TRealNetworkManager&) = delete;

    // Why the real daemon cannot run on this machine, or "" when it can.
    static std::string Unavailable() {
        if (::access(NetworkManagerProgram, X_OK) != 0)
            return "NetworkManager is not installed (Debian package network-manager)";
        for (const char* tool : {"nmcli", "unshare", "ip", "dbus-daemon", "dbus-monitor", "mount"})
            if (!Installed(tool))
                return std::string(tool) + " is not installed";
        if (!RunTool({"unshare", "--net", "--mount", "true"}))
            return "no network and mount namespaces for the test (unshare --net --mount failed: "
                   "needs root or user namespaces)";
        return {};
    }

    // Why polkit cannot run here, or "" when it can.
    static std::string PolicyUnavailable() {
        if (::access(PolkitProgram, X_OK) != 0)
            return "polkit is not installed (Debian package polkitd)";
        if (::getuid() != 0)
            return "only root can start polkit and run the program as other users";
        if (!Installed("setpriv"))
            return "setpriv is not installed (Debian package util-linux)";
        return {};
    }

    // Before Start: polkit on the bus too, with these rules in place of the machine's own
    // (in a mount namespace of its own), so that callers other than root go through it.
    void UsePolicy(std::string rules) { policyRules_ = std::move(rules); }

    // The bus, polkit when asked for, and the daemon; "" when they run, else what went wrong.
    std::string Start() {
        namespace fs = std::filesystem;
        const fs::path base = folder_.Path();
        for (const char* sub : {"etc/conf.d", "etc/system-connections", "lib", "run", "rules"})
            fs::create_directories(base / sub);
        // Other users reach the bus socket (polkit's own and the desktop user's).
        fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        if (!StartBus())
            return "dbus-daemon did not come up: " + ReadBytes(base / "bus.log");
        if (policyRules_ && !StartPolicy())
            return "polkitd did not come up: " + ReadBytes(base / "polkit.log");
        WriteConfiguration();
        return StartDaemon() ? std::string() : "NetworkManager did not come up: " + Log();
    }

    // NetworkManager ends (SIGTERM, as a service manager stops it); true once its name has
    // left the bus.
    bool StopDaemon() {
        const bool ended = End(daemon_, 10000);
        return WaitUntil([this] { return !Owned(); }, 10000) && ended;
    }

    // NetworkManager on the bus (again), in a fresh namespace; its profiles stay in the
    // keyfile folder. True once it has finished starting.
    bool StartDaemon() {
        End(daemon_, 10000);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
        daemon_.setProcessEnvironment(environment);
        DiesWithTheTest(daemon_);
        daemon_.setStandardInputFile(QProcess::nullDevice());
        daemon_.setStandardOutputFile(Path("nm.log"), QIODevice::Append);
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        // unshare and sh hand over to NetworkManager by exec: the child is the daemon itself.
        daemon_.start(QStringLiteral("unshare"),
                      {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("sh"),
                       Path("inner.sh")});
        if (!daemon_.waitForStarted(5000))
            return false;
        return WaitUntil([this] { return Owned() && StartedUp(); }, 20000);
    }

    void Stop() {
        End(monitor_, 3000);
        End(daemon_, 10000);
        End(policy_, 3000);
        control_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(ControlName);
        End(bus_, 3000);
    }

    const QString& Address() const { return address_; }

    // Records the agent manager's calls and answers on the bus from now on (dbus-monitor).
    bool WatchAgentManager() {
        DiesWithTheTest(monitor_);
        monitor_.setStandardInputFile(QProcess::nullDevice());
        monitor_.setStandardOutputFile(Path("agents.log"));
        monitor_.start(QStringLiteral("dbus-monitor"),
                       {QStringLiteral("--address"), address_,
                        QStringLiteral("type='method_call',interface='org.freedesktop."
                                       "NetworkManager.AgentManager'"),
                        QStringLiteral("type='error'")});
        if (!monitor_.waitForStarted(5000))
            return false;
        // dbus-monitor says hello with its own name once it listens.
        return WaitUntil([this] { return !ReadBytes(folder_.Path() / "agents.log").empty(); });
    }
    // How often the watched traffic holds the text.
    int Watched(const std::string& text) const {
        const std::string log = ReadBytes(folder_.Path() / "agents.log");
        int count = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    std::string Log() const { return ReadBytes(folder_.Path() / "nm.log"); }
    // The profile as the daemon keeps it on disk (keyfile).
    std::string Keyfile(const std::string& profile) const {
        return ReadBytes(folder_.Path() / "etc/system-connections" / (profile + ".nmconnection"));
    }

    // nmcli on this daemon: its output, or nullopt when it failed.
    std::optional<std::string> Nmcli(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "nmcli");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
        return RunTool(arguments, environment);
    }

    // A metered veth pair (kxveth0 to kxpeer0, 10.99.0.1/24): the line that really connects.
    bool AddMeteredVeth(const std::string& name) const {
        return Nmcli(Words("connection add type veth con-name " + name +
                           " ifname kxveth0 veth.peer kxpeer0 connection.metered yes"
                           " connection.autoconnect no ipv4.method manual"
                           " ipv4.addresses 10.99.0.1/24 ipv6.method disabled"))
            .has_value();
    }

    // The names of the profiles that are active now.
    std::vector<std::string> ActiveProfiles() const {
        std::vector<std::string> names;
        const std::string out =
            Nmcli({"-t", "-f", "NAME", "connection", "show", "--active"}).value_or("");
        std::size_t start = 0;
        while (start < out.size()) {
            const std::size_t end = std::min(out.find('\n', start), out.size());
            if (end > start)
                names.push_back(out.substr(start, end - start));
            start = end + 1;
        }
        return names;
    }
    bool Active(const std::string& profile) const {
        const auto names = ActiveProfiles();
        return std::find(names.begin(), names.end(), profile) != names.end();
    }

private:
    static constexpr const char* ControlName = "kostolux-real-nm-control";

    QString Path(const char* name) const {
        return QString::fromStdString((folder_.Path() / name).string());
    }

    // SIGTERM first, as a service manager ends a daemon; SIGKILL when it does not end.
    static bool End(QProcess& process, int graceMs) {
        if (process.state() == QProcess::NotRunning)
            return true;
        process.terminate();
        if (process.waitForFinished(graceMs))
            return true;
        process.kill();
        process.waitForFinished(3000);
        return false;
    }

    bool StartBus() {
        const std::filesystem::path base = folder_.Path();
        std::string config = ReadBytes("/usr/share/dbus-1/system.conf");
        // Debian's policy as it stands, on our socket, without a user switch, a pid file,
        // syslog or the activation of system services.
        const auto cut = [&config](const std::string& from, const std::string& to) {
            const auto start = config.find(from);
            if (start == std::string::npos)
                return;
            const auto end = config.find(to, start);
            if (end != std::string::npos)
                config.erase(start, end + to.size() - start);
        };
        cut("<user>", "</user>");
        cut("<fork/>", "");
        cut("<standard_system_servicedirs/>", "");
        cut("<servicehelper>", "</servicehelper>");
        cut("<pidfile>", "</pidfile>");
        cut("<syslog/>", "");
        cut("<listen>", "</listen>");
        const auto put = [&config](const std::string& what, const std::string& with) {
            const auto at = config.find(what);
            if (at != std::string::npos)
                config.replace(at, what.size(), with);
        };
        const std::string socket = (base / "bus.socket").string();
        put("<auth>EXTERNAL</auth>",
            "<auth>EXTERNAL</auth>\n  <listen>unix:path=" + socket + "</listen>");
        // Relative to the configuration's own folder, which is ours now.
        put("<includedir>system.d</includedir>",
            "<includedir>/usr/share/dbus-1/system.d</includedir>");
        WriteBytes(base / "bus.conf", config);
        DiesWithTheTest(bus_);
        bus_.setStandardInputFile(QProcess::nullDevice());
        bus_.setStandardOutputFile(Path("bus.log"));
        bus_.setProcessChannelMode(QProcess::MergedChannels);
        bus_.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + Path("bus.conf"), QStringLiteral("--nofork")});
        if (!bus_.waitForStarted(5000))
            return false;
        address_ = QString::fromStdString("unix:path=" + socket);
        return WaitUntil(
            [this] {
                if (!control_.isConnected()) {
                    QDBusConnection::disconnectFromBus(ControlName);
                    control_ = QDBusConnection::connectToBus(address_, ControlName);
                }
                return control_.isConnected();
            },
            10000);
    }

    void WriteConfiguration() {
        const std::filesystem::path base = folder_.Path();
        // Only the profiles the test makes, on the devices made for it; nothing of the
        // machine's name service, host name or connectivity is touched.
        WriteBytes(base / "NetworkManager.conf",
                   "[main]\nplugins=keyfile\nno-auto-default=*\ndns=none\n"
                   "rc-manager=unmanaged\nhostname-mode=none\nsystemd-resolved=false\n"
                   "[keyfile]\npath=" +
                       (base / "etc/system-connections").string() +
                       "\n[connectivity]\nenabled=false\n"
                       "[device-kx]\nmatch-device=interface-name:kx*\nmanaged=1\n"
                       "[logging]\nlevel=INFO\n");
        const std::string b = base.string();
        // Runs inside the new namespaces; set -e: a mount that fails stops it before the
        // daemon could see the machine's own folders.
        WriteBytes(base / "inner.sh", "set -e\n"
                                      "mount --make-rprivate /\n"
                                      "mount -t sysfs -o ro sysfs /sys\n"
                                      "mount -t tmpfs tmpfs /run\n"
                                      "mount --bind " +
                                          b +
                                          "/lib /var/lib/NetworkManager\n"
                                          "mount --bind " +
                                          b +
                                          "/etc /etc/NetworkManager\n"
                                          "ip link set lo up\n"
                                          "ip link add kxdsl0 type veth peer name kxdsl1\n"
                                          "exec " +
                                          NetworkManagerProgram +
                                          " --no-daemon --debug"
                                          " --config=" +
                                          b +
                                          "/NetworkManager.conf"
                                          " --config-dir=" +
                                          b +
                                          "/etc/conf.d"
                                          " --system-config-dir=" +
                                          b +
                                          "/etc/conf.d"
                                          " --state-file=" +
                                          b +
                                          "/lib/NetworkManager.state"
                                          " --intern-config=" +
                                          b +
                                          "/lib/NetworkManager-intern.conf"
                                          " --pid-file=" +
                                          b + "/run/NetworkManager.pid\n");
    }

    bool StartPolicy() {
        const std::filesystem::path base = folder_.Path();
        WriteBytes(base / "rules" / "50-kostolux-test.rules", *policyRules_);
        WriteBytes(base / "polkit.sh", "set -e\nmount --make-rprivate /\n"
                                       "mount --bind " +
                                           (base / "rules").string() +
                                           " /etc/polkit-1/rules.d\n"
                                           "exec " +
                                           PolkitProgram + " --no-debug\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
        policy_.setProcessEnvironment(environment);
        DiesWithTheTest(policy_);
        policy_.setStandardInputFile(QProcess::nullDevice());
        policy_.setStandardOutputFile(Path("polkit.log"));
        policy_.setProcessChannelMode(QProcess::MergedChannels);
        // polkitd gives up root for its own user by itself.
        policy_.start(QStringLiteral("unshare"),
                      {QStringLiteral("--mount"), QStringLiteral("sh"), Path("polkit.sh")});
        if (!policy_.waitForStarted(5000))
            return false;
        return WaitUntil([this] { return Owned("org.freedesktop.PolicyKit1"); }, 10000);
    }

    bool Owned(const char* name = "org.freedesktop.NetworkManager") {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        call.setArguments({QString::fromLatin1(name)});
        const QDBusMessage reply = control_.call(call, QDBus::Block, 2000);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

    // NetworkManager's "Startup" is false once it has set up its devices and profiles.
    bool StartedUp() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.NetworkManager"),
            QStringLiteral("/org/freedesktop/NetworkManager"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call.setArguments(
            {QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("Startup")});
        const QDBusMessage reply = control_.call(call, QDBus::Block, 2000);
        return reply.type() == QDBusMessage::ReplyMessage &&
               !reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
    }

    TTempFolder folder_;
    QProcess bus_;
    QProcess daemon_;
    QProcess monitor_;
    QProcess policy_;
    std::optional<std::string> policyRules_;
    QString address_;
    QDBusConnection control_{QString()};
};

} // namespace kostolux::test
