// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// NetworkManager played by python3-dbusmock's template on a private dbus-daemon of the test's
// own, with a connection for the test's side of the bus. Needs the application object.

#include "TempFolder.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <vector>

namespace kostolux::test {

// A method for the mock's AddObject: name, in and out signature, Python code.
struct TMockMethod {
    QString name;
    // in and out hold D-Bus type codes: "su" takes a string and an unsigned 32-bit number, an
    // empty text means no arguments or no result.
    QString in;
    QString out;
    // Runs inside the mock's process, where args holds the arguments of the call and ret becomes
    // its answer.
    QString code;
};

// A device's StateReason: (state, reason).
struct TStateReason {
    uint state = 0;
    uint reason = 0;
};

// beginStructure and endStructure make the four strings one D-Bus struct, (ssss), which is the
// form AddObject takes its methods in. The order of the fields is the order on the bus.
inline QDBusArgument& operator<<(QDBusArgument& argument, const TMockMethod& method) {
    argument.beginStructure();
    argument << method.name << method.in << method.out << method.code;
    argument.endStructure();
    return argument;
}

// qDBusRegisterMetaType needs both directions of a type, so the reader has to exist beside the
// writer and take the fields in the same order.
inline const QDBusArgument& operator>>(const QDBusArgument& argument, TMockMethod& method) {
    argument.beginStructure();
    argument >> method.name >> method.in >> method.out >> method.code;
    argument.endStructure();
    return argument;
}

// Goes over the bus as the struct (uu), state first.
inline QDBusArgument& operator<<(QDBusArgument& argument, const TStateReason& value) {
    argument.beginStructure();
    argument << value.state << value.reason;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, TStateReason& value) {
    argument.beginStructure();
    argument >> value.state >> value.reason;
    argument.endStructure();
    return argument;
}

} // namespace kostolux::test

// Q_DECLARE_METATYPE specialises a template of Qt's own and has to stand outside other namespaces,
// which is why the namespace is closed above and opened again below.
Q_DECLARE_METATYPE(kostolux::test::TMockMethod)
Q_DECLARE_METATYPE(kostolux::test::TStateReason)

namespace kostolux::test {

using TNmSettings = QMap<QString, QVariantMap>;
using TNmStringMap = QMap<QString, QString>;

// Serves as the bus name that calls are sent to and as the interface of the main object at NmPath.
inline constexpr auto Nm = "org.freedesktop.NetworkManager";
inline constexpr auto NmPath = "/org/freedesktop/NetworkManager";
inline constexpr auto SettingsPath = "/org/freedesktop/NetworkManager/Settings";
inline constexpr auto SettingsInterface = "org.freedesktop.NetworkManager.Settings";
inline constexpr auto ProfileInterface = "org.freedesktop.NetworkManager.Settings.Connection";
inline constexpr auto ActiveInterface = "org.freedesktop.NetworkManager.Connection.Active";
inline constexpr auto DeviceInterface = "org.freedesktop.NetworkManager.Device";
inline constexpr auto AgentManagerPath = "/org/freedesktop/NetworkManager/AgentManager";
inline constexpr auto AgentInterface = "org.freedesktop.NetworkManager.SecretAgent";
inline constexpr auto MockInterface = "org.freedesktop.DBus.Mock";
inline constexpr auto MockMain = "/org/freedesktop"; // the template's own methods live here
inline constexpr auto BusDaemon = "/usr/bin/dbus-daemon";
// Debian's own Python: another python3 may come first on PATH without dbusmock.
inline constexpr auto DebianPython = "/usr/bin/python3";

inline void RegisterNetworkManagerMockTypes() {
    // A local static is initialised once per process, so any number of mocks can call this.
    // Without the registration QtDBus cannot turn these types into bus arguments.
    static const bool registered = [] {
        qDBusRegisterMetaType<TNmSettings>();
        qDBusRegisterMetaType<TNmStringMap>();
        qDBusRegisterMetaType<TMockMethod>();
        // The list needs its own registration besides its element type, because AddAgentManager
        // sends the methods as one array.
        qDBusRegisterMetaType<QList<TMockMethod>>();
        qDBusRegisterMetaType<TStateReason>();
        return true;
    }();
    (void)registered;
}

// Runs the event loop until the condition holds, for at most timeoutMs (a deadline for a
// loaded machine: a test that passes never waits for it).
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Until all that the service (NetworkManager, or the bus itself) sent on the connection
// before now has reached its receivers: the bus keeps the order of one sender's messages, so
// the answer to a call made now comes after them, and what they posted to this thread is
// then handed out.
inline bool CatchUp(const QDBusConnection& bus, const char* service = Nm,
                    const char* path = NmPath) {
    const QDBusMessage ping =
        bus.call(QDBusMessage::createMethodCall(
                     QString::fromLatin1(service), QString::fromLatin1(path),
                     QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
                 QDBus::Block, 20000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return ping.type() == QDBusMessage::ReplyMessage;
}

// Handles events for the full time whatever happens, which suits a check that something does not
// occur, where WaitUntil has no condition to wait for.
inline void Pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

inline QString PathOf(const QVariant& value) {
    // QtDBus has a type of its own for object paths, whose text comes from path(). Other values go
    // through toString, which turns an invalid one, such as that of an absent reply argument, into
    // an empty string.
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// A connection profile with its id and type.
inline TNmSettings NmProfile(const QString& id, const QString& type) {
    TNmSettings settings;
    // Both values are needed when the profile is to fail: the mock's ActivateConnection code reads
    // the id and the type from this group without a fallback.
    settings[QStringLiteral("connection")] = {{QStringLiteral("id"), id},
                                              {QStringLiteral("type"), type}};
    return settings;
}

// Owns two processes, the bus and the mock on it, and the test's connection to that bus. Start has
// to succeed before the other calls make sense, since they go through control_ and partly use
// device_. What a test teaches the mock (profiles, activations, refusals) lives in the mock's
// process and ends with it.
class TNetworkManagerMock {
public:
    // Qt keeps bus connections by name for the whole process, so two mocks alive at the same time
    // need different names, or the second would get the connection of the first.
    explicit TNetworkManagerMock(QString connectionName = QStringLiteral("kostolux-control"))
        : connectionName_(std::move(connectionName)) {}
    ~TNetworkManagerMock() { Stop(); }
    TNetworkManagerMock(const TNetworkManagerMock&) = delete;
    TNetworkManagerMock& operator=(const TNetworkManagerMock&) = delete;

    // The bus, NetworkManager with one modem device and an agent manager; false with
    // StartError() telling why.
    bool Start() {
        // Comes first because the later calls send values of these types.
        RegisterNetworkManagerMockTypes();
        if (!QFile::exists(BusDaemon))
            return Fail("needs the Debian package dbus-daemon");
        if (!QFile::exists(DebianPython))
            return Fail("needs Debian's python3");
        StartBus();
        // StartBus returns nothing; an empty address stands for a daemon that did not start or
        // printed nothing in time. Its error output in bus.err tells more.
        if (address_.isEmpty())
            return Fail("dbus-daemon gave no address: " + ReadBytes(folder_.Path() / "bus.err"));
        // Has to be connected before the mock starts, because the wait for the mock asks for its
        // bus name over this connection.
        control_ = QDBusConnection::connectToBus(address_, connectionName_);
        if (!control_.isConnected())
            return Fail("no connection to the private bus");
        StartNetworkManager();
        if (!NetworkManagerOwned())
            return Fail("python3-dbusmock did not come up: " +
                        ReadBytes(folder_.Path() / "mock.err"));
        // The answer is the object path of the new device. It starts in state 30, the state a
        // failing activation later leaves from and brings the device back to.
        device_ = Mock(MockMain, QStringLiteral("AddEthernetDevice"),
                       {QStringLiteral("modem0"), QStringLiteral("ttyUSB0"), 30})
                      .arguments()
                      .value(0)
                      .toString();
        AddAgentManager();
        TeachActivation();
        return !device_.isEmpty() || Fail("the mock made no device");
    }

    // Can be called by hand and again by the destructor: a process that has already ended is
    // passed over. The mock is stopped before the bus it is connected to.
    void Stop() {
        // A bus connection closes when the last QDBusConnection referring to it is gone, so the
        // member lets go of it before the name is given up.
        control_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(connectionName_);
        Stop(mock_);
        Stop(bus_);
    }

    const std::string& StartError() const { return error_; }
    // For the connections of the code under test.
    const QString& Address() const { return address_; }
    QDBusConnection& Control() { return control_; }
    // The modem device the activations run on.
    const QString& Device() const { return device_; }

    // Asks the bus daemon and not the mock, so the answer comes whether or not the mock is
    // running. An error or a timeout counts as not owned.
    bool NetworkManagerOwned() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        call.setArguments({QString::fromLatin1(Nm)});
        const QDBusMessage reply = control_.call(call, QDBus::Block, 2000);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

    // NetworkManager vanishes from the bus; true once its name is gone.
    bool StopNetworkManager() {
        // Killed rather than asked to end, so the mock has no chance to say goodbye. The bus gives
        // the name up once it notices the closed connection, which may be a little after the
        // process has ended, hence the wait that follows.
        mock_.kill();
        mock_.waitForFinished(5000);
        return WaitUntil([this] { return !NetworkManagerOwned(); });
    }

    // A new NetworkManager on the same bus, with its device and agent manager but none of
    // the former one's profiles, activations or agents; false when it does not come up.
    bool RestartNetworkManager() {
        // The stop is skipped when the mock has already ended, so a test can call
        // StopNetworkManager, look at the gap, and then restart.
        if (mock_.state() != QProcess::NotRunning && !StopNetworkManager())
            return false;
        StartNetworkManager();
        if (!NetworkManagerOwned())
            return Fail("python3-dbusmock did not come up again");
        // Device, agent manager and activation code went with the old process, so each is set up
        // again, and device_ takes the path the new mock gives.
        device_ = Mock(MockMain, QStringLiteral("AddEthernetDevice"),
                       {QStringLiteral("modem0"), QStringLiteral("ttyUSB0"), 30})
                      .arguments()
                      .value(0)
                      .toString();
        AddAgentManager();
        TeachActivation();
        return !device_.isEmpty();
    }

    // From now on an activation of the profile fails as NetworkManager's own do when the line
    // cannot be brought up: ActivateConnection answers with a new activation on the modem
    // device; a few milliseconds later the device fails with deviceReason and the activation
    // is deactivated ("device disconnected") and gone, before any poll could look at it.
    // From now on NetworkManager refuses to activate the profile, as it does when the system's
    // policy (polkit) does not let the caller control the network.
    void RefuseActivationsOf(const QString& profile) {
        // Puts the profile's object path into the set kx_refused. The activation code looks there
        // before it looks at kx_failing, so a profile named in both is refused; the entry lasts
        // until the mock ends.
        Mock(NmPath, QStringLiteral("KxRefuseActivations"), {profile}, QString::fromLatin1(Nm));
    }

    // Notes the device and the reason under the profile's object path, as AddProfile returns it. A
    // second call for the same profile replaces the reason.
    void FailActivationsOf(const QString& profile, uint deviceReason) {
        Mock(NmPath, QStringLiteral("KxFailActivations"), {profile, device_, deviceReason},
             QString::fromLatin1(Nm));
    }

    // The way to the mock for nearly everything here. It blocks for up to five seconds without
    // running the event loop, so signals set off by the call reach the test's slots at the next
    // WaitUntil or Pump.
    QDBusMessage Mock(const QString& path, const QString& method, const QVariantList& arguments,
                      const QString& interface = QString::fromLatin1(MockInterface)) {
        QDBusMessage call = QDBusMessage::createMethodCall(Nm, path, interface, method);
        call.setArguments(arguments);
        QDBusMessage reply = control_.call(call, QDBus::Block, 5000);
        // Marks the test as failed but does not end it: the caller goes on with the error message
        // as its reply.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
        return reply;
    }

    // Returns the object path that the activation calls and AddActive expect as the profile.
    QString AddProfile(const TNmSettings& settings) {
        return PathOf(Mock(SettingsPath, QStringLiteral("AddConnection"),
                           {QVariant::fromValue(settings)}, QString::fromLatin1(SettingsInterface))
                          .arguments()
                          .value(0));
    }

    // The "/" is the D-Bus way of naming no object, here for the specific object of the
    // activation. The path returned is the one RemoveActive takes.
    QString AddActive(const QString& profile, const QString& name, uint state) {
        return Mock(MockMain, QStringLiteral("AddActiveConnection"),
                    {QStringList{device_}, profile, QStringLiteral("/"), name, state})
            .arguments()
            .value(0)
            .toString();
    }

    void RemoveActive(const QString& active) {
        Mock(MockMain, QStringLiteral("RemoveActiveConnection"), {device_, active});
    }

    void SetProperty(const QString& path, const QString& interface, const QString& name,
                     const QVariant& value) {
        // QDBusVariant makes the value travel as a D-Bus variant, which lets one method set
        // properties of different types.
        Mock(MockMain, QStringLiteral("SetProperty"),
             {path, interface, name, QVariant::fromValue(QDBusVariant(value))});
    }

    void EmitSignal(const QString& path, const QString& interface, const QString& signature,
                    const QVariantList& arguments) {
        // The signal is StateChanged whatever the interface; signature has to fit the arguments,
        // such as "uuu" for a device's new state, old state and reason, or "uu" for an
        // activation's state and reason.
        Mock(path, QStringLiteral("EmitSignal"),
             {interface, QStringLiteral("StateChanged"), signature, arguments});
    }

    // The arguments of each call of a method of the mock's object at path.
    std::vector<QVariantList> Calls(const QString& path, const QString& method) {
        const QDBusMessage reply = Mock(path, QStringLiteral("GetMethodCalls"), {method});
        std::vector<QVariantList> calls;
        // QtDBus leaves this array of (time, arguments) structs undecoded, so it is taken apart by
        // hand. The time is not used but has to be read to get to the arguments behind it.
        const auto log = reply.arguments().value(0).value<QDBusArgument>();
        log.beginArray();
        while (!log.atEnd()) {
            qulonglong when = 0;
            QVariantList arguments;
            log.beginStructure();
            log >> when >> arguments;
            log.endStructure();
            calls.push_back(arguments);
        }
        log.endArray();
        return calls;
    }

    // How often NetworkManager was asked for its list of active connections (the program asks
    // once a poll; so does ActiveConnectionPaths), from the mock's own log.
    std::size_t ActiveListReads() const {
        const std::string log = ReadBytes(folder_.Path() / "mock.log");
        // The path, the interface and the line break at the end narrow the match to reads of this
        // one property. Reading the log instead of asking the mock keeps the counting itself out
        // of the count.
        const std::string read = std::string(" Get ") + NmPath + " " + Nm + ".ActiveConnections\n";
        std::size_t reads = 0;
        // Searching on from one character behind the last match keeps a read from being counted
        // twice.
        for (auto at = log.find(read); at != std::string::npos; at = log.find(read, at + 1))
            ++reads;
        return reads;
    }

    // The active connections NetworkManager lists now.
    QList<QDBusObjectPath> ActiveConnectionPaths() {
        const QDBusMessage listed =
            Mock(NmPath, QStringLiteral("Get"), {QString::fromLatin1(Nm), "ActiveConnections"},
                 QStringLiteral("org.freedesktop.DBus.Properties"));
        // Get wraps its answer in a variant, so that is opened first; qdbus_cast then decodes the
        // array of paths inside.
        return qdbus_cast<QList<QDBusObjectPath>>(
            listed.arguments().value(0).value<QDBusVariant>().variant());
    }

private:
    // The constant false lets a caller leave with "return Fail(...)" or put it behind ||. A later
    // reason replaces an earlier one.
    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    // A test killed from outside (a timeout) must not leave its bus and mock behind.
    static void DieWithTheTest(QProcess& process) {
        // Runs in the child between fork and exec, so it must be set before start(); the setting
        // survives the exec. Linux sends the signal when the thread that started the child ends,
        // so Start belongs on a thread that lives as long as the mock is needed.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }

    static void Stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        // Asks first and kills after three seconds. The second wait lets QProcess collect the
        // ended child before the object is destroyed.
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    void StartBus() {
        const QString config = QString::fromStdString((folder_.Path() / "bus.conf").string());
        // The socket lies in the mock's own folder, so mocks do not meet on one bus. Linux allows
        // about 108 bytes for such a path, which limits how long the folder's path may be.
        const std::string socket = (folder_.Path() / "bus.socket").string();
        // own="*" is what lets a process of an ordinary user take NetworkManager's name, which a
        // system bus normally keeps for root. EXTERNAL identifies a client by the user id at the
        // other end of the socket.
        WriteBytes(config.toStdString(),
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                   "Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:path=" +
                       socket +
                       "</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n");
        DieWithTheTest(bus_);
        bus_.setStandardErrorFile(QString::fromStdString((folder_.Path() / "bus.err").string()));
        // With --nofork the daemon stays the direct child of this QProcess, so that terminate,
        // kill and the death signal reach it. --print-address writes the address to standard
        // output, where it is read below.
        bus_.start(BusDaemon, {QStringLiteral("--config-file=") + config,
                               QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!bus_.waitForStarted(5000))
            return;
        QElapsedTimer clock;
        clock.start();
        // Waits for a whole line so as not to take half an address; trimmed() then removes the
        // line break.
        while (!bus_.canReadLine() && clock.elapsed() < 5000)
            bus_.waitForReadyRead(100);
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    }

    void StartNetworkManager() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The mock's NetworkManager template goes to the system bus. This variable makes the
        // private bus its system bus, so the machine's real one is left alone.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // Both variables could lead Debian's Python to the modules of another installation, where
        // dbusmock may not be found.
        environment.remove(QStringLiteral("PYTHONPATH"));
        environment.remove(QStringLiteral("PYTHONHOME"));
        mock_.setProcessEnvironment(environment);
        DieWithTheTest(mock_);
        // The mock logs the calls it gets here, and ActiveListReads counts in it. The file is
        // emptied when the process starts, so after a restart the count begins at zero.
        mock_.setStandardOutputFile(QString::fromStdString((folder_.Path() / "mock.log").string()));
        mock_.setStandardErrorFile(QString::fromStdString((folder_.Path() / "mock.err").string()));
        mock_.start(DebianPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                   QStringLiteral("--template"), QStringLiteral("networkmanager")});
        mock_.waitForStarted(5000);
        // A started process is not yet a usable one: Python has to load the template and claim the
        // name first. The result is dropped because both callers ask NetworkManagerOwned again.
        WaitUntil([this] { return NetworkManagerOwned(); });
    }

    // NetworkManager's agent manager is not part of the template. Like NetworkManager's own,
    // it keeps one agent of an identifier (per user: the test has one) and refuses a second
    // registration while the first agent's client is on the bus.
    void AddAgentManager() {
        const QString agentManager = QStringLiteral("org.freedesktop.NetworkManager.AgentManager");
        // kx_agents maps an identifier to the bus name of the client that registered it. An entry
        // whose client has left the bus is ignored, so a program that ended without Unregister can
        // register again under the same identifier.
        const QString registerCode = QStringLiteral(
            "agents = self.__dict__.setdefault('kx_agents', {})\n"
            "owner = agents.get(str(args[0]))\n"
            "if owner is not None and not self.connection.call_blocking('org.freedesktop.DBus', "
            "'/org/freedesktop/DBus', 'org.freedesktop.DBus', 'NameHasOwner', 's', [owner]):\n"
            "    owner = None\n"
            "if owner is not None:\n"
            "    raise dbus.exceptions.DBusException('An agent with this ID is already "
            "registered for this user.', "
            "name='org.freedesktop.NetworkManager.AgentManager.PermissionDenied')\n"
            "agents[str(args[0])] = _['sender']\n");
        // Unregister has no arguments, so the entries are found by their sender. The keys are
        // copied into a list because Python does not allow deleting from a dictionary while
        // walking through it.
        const QString unregisterCode =
            QStringLiteral("agents = self.__dict__.setdefault('kx_agents', {})\n"
                           "for key in list(agents.keys()):\n"
                           "    if agents[key] == _['sender']:\n"
                           "        del agents[key]\n");
        // The mock's methods learn who called them only when asked to.
        const QString senderCode =
            QStringLiteral("for name in ('Register', 'RegisterWithCapabilities', 'Unregister'):\n"
                           "    self.methods['%1'][name][3]._dbus_sender_keyword = 'sender'\n")
                .arg(agentManager);
        // Both ways to register share one code, as it looks at the identifier in args[0] and
        // leaves the capabilities, the u of "su", aside.
        const QList<TMockMethod> methods = {
            {QStringLiteral("Register"), QStringLiteral("s"), QString(), registerCode},
            {QStringLiteral("RegisterWithCapabilities"), QStringLiteral("su"), QString(),
             registerCode},
            {QStringLiteral("Unregister"), QString(), QString(), unregisterCode},
            {QStringLiteral("KxTellSenders"), QString(), QString(), senderCode}};
        Mock(MockMain, QStringLiteral("AddObject"),
             {QString::fromLatin1(AgentManagerPath), agentManager,
              QVariant::fromValue(QVariantMap{}), QVariant::fromValue(methods)});
        // Comes after AddObject, whose method entries it changes, and before any agent registers,
        // since the code for registering reads the sender.
        Mock(AgentManagerPath, QStringLiteral("KxTellSenders"), {}, agentManager);
    }

    // ActivateConnection as the template has it, unless FailActivationsOf named the profile.
    void TeachActivation() {
        const QString nm = QString::fromLatin1(Nm);
        // The lists of refused and failing profiles live in the mock's process, so the test
        // reaches them through two extra methods on NetworkManager's own object.
        Mock(NmPath, QStringLiteral("AddMethod"),
             {nm, QStringLiteral("KxRefuseActivations"), QStringLiteral("s"), QString(),
              QStringLiteral("self.__dict__.setdefault('kx_refused', set()).add(str(args[0]))\n")});
        Mock(NmPath, QStringLiteral("AddMethod"),
             {nm, QStringLiteral("KxFailActivations"), QStringLiteral("ssu"), QString(),
              QStringLiteral("self.__dict__.setdefault('kx_failing', {})[str(args[0])] = "
                             "(str(args[1]), int(args[2]))\n")});
        // Takes the place of the template's method but hands ordinary profiles on to the
        // template's function. For a failing one the path is answered first; 2 ms after the call
        // the device goes from 30 to 40 and 50, and after 12 ms to 120 with the given reason, then
        // back to 30. The short-lived activation is taken off the list and removed in that last
        // step.
        Mock(NmPath, QStringLiteral("AddMethod"),
             {nm, QStringLiteral("ActivateConnection"), QStringLiteral("ooo"), QStringLiteral("o"),
              QString::fromLatin1(FailingActivationCode)});
    }

    // Python for the mock's ActivateConnection. Functions run later by GLib see only the
    // mock's module globals, so what they need comes in as default arguments.
    static constexpr const char* FailingActivationCode = R"PY(
failing = self.__dict__.get('kx_failing', {})
if str(args[0]) in self.__dict__.get('kx_refused', set()):
    raise dbus.exceptions.DBusException('Not authorized to control networking.',
                                        name='org.freedesktop.NetworkManager.PermissionDenied')
if str(args[0]) not in failing:
    ret = self.activate_connection(self, args[0], args[1], args[2])
else:
    from gi.repository import GLib
    device, reason = failing[str(args[0])]
    NMI = 'org.freedesktop.NetworkManager'
    DEV = NMI + '.Device'
    ACT = NMI + '.Connection.Active'
    self.kx_count = self.__dict__.get('kx_count', 0) + 1
    path = '/org/freedesktop/NetworkManager/ActiveConnection/kx%d' % self.kx_count
    settings = objects[str(args[0])].settings['connection']
    self.AddObject(path, ACT, {
        'Devices': dbus.Array([dbus.ObjectPath(device)], signature='o'),
        'Type': settings['type'], 'Vpn': False, 'Id': settings['id'],
        'Uuid': settings.get('uuid', ''), 'Connection': dbus.ObjectPath(args[0]),
        'Master': dbus.ObjectPath('/'), 'SpecificObject': dbus.ObjectPath('/'),
        'State': dbus.UInt32(1), 'Default': False, 'Default6': False}, [])
    listed = self.Get(NMI, 'ActiveConnections')
    listed.append(dbus.ObjectPath(path))
    self.Set(NMI, 'ActiveConnections', listed)

    def kx_device(state, old, why, dev=objects[device], DEV=DEV):
        dev.Set(DEV, 'State', dbus.UInt32(state))
        dev.Set(DEV, 'StateReason', (dbus.UInt32(state), dbus.UInt32(why)))
        dev.EmitSignal(DEV, 'StateChanged', 'uuu',
                       [dbus.UInt32(state), dbus.UInt32(old), dbus.UInt32(why)])

    def kx_start(path=path, dev=objects[device], act=objects[path], DEV=DEV, ACT=ACT,
                 kx_device=kx_device):
        dev.Set(DEV, 'ActiveConnection', dbus.ObjectPath(path))
        kx_device(40, 30, 0)
        act.EmitSignal(ACT, 'StateChanged', 'uu', [dbus.UInt32(1), dbus.UInt32(0)])
        kx_device(50, 40, 0)
        return False

    def kx_fail(path=path, nm=self, dev=objects[device], act=objects[path], DEV=DEV, ACT=ACT,
                NMI=NMI, reason=reason, kx_device=kx_device):
        kx_device(120, 50, reason)
        act.Set(ACT, 'State', dbus.UInt32(4))
        act.EmitSignal(ACT, 'StateChanged', 'uu', [dbus.UInt32(4), dbus.UInt32(3)])
        act.Set(ACT, 'Devices', dbus.Array([], signature='o'))
        dev.Set(DEV, 'ActiveConnection', dbus.ObjectPath('/'))
        listed = nm.Get(NMI, 'ActiveConnections')
        listed.remove(dbus.ObjectPath(path))
        nm.Set(NMI, 'ActiveConnections', listed)
        nm.RemoveObject(path)
        kx_device(30, 120, 0)
        return False

    GLib.timeout_add(2, kx_start)
    GLib.timeout_add(12, kx_fail)
    ret = dbus.ObjectPath(path)
)PY";

    QString connectionName_;
    // Declared before the two processes and so destroyed after them: the socket, configuration and
    // logs they use outlive both.
    TTempFolder folder_;
    QProcess bus_;
    QProcess mock_;
    QString address_;
    QDBusConnection control_{QString()};
    QString device_;
    std::string error_;
};

} // namespace kostolux::test
