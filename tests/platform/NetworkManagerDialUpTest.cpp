// SPDX-License-Identifier: GPL-3.0-or-later
// The NetworkManager backend against a real D-Bus daemon: a private bus of our own, with
// python3-dbusmock's NetworkManager template playing NetworkManager on it.
#include "NetworkManagerDialUp.h"

#include "DialUpFactory.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <variant>

namespace kostolux::test {

// A method for the mock's AddObject: name, in and out signature, Python code.
struct TMockMethod {
    QString name;
    QString in;
    QString out;
    QString code;
};

// A device's StateReason: (state, reason).
struct TStateReason {
    uint state = 0;
    uint reason = 0;
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const TMockMethod& method) {
    argument.beginStructure();
    argument << method.name << method.in << method.out << method.code;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, TMockMethod& method) {
    argument.beginStructure();
    argument >> method.name >> method.in >> method.out >> method.code;
    argument.endStructure();
    return argument;
}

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

Q_DECLARE_METATYPE(kostolux::test::TMockMethod)
Q_DECLARE_METATYPE(kostolux::test::TStateReason)

namespace kostolux {
namespace {

using test::TMockMethod;
using test::TStateReason;
using test::TTempFolder;
using TNmSettings = QMap<QString, QVariantMap>;
using TNmStringMap = QMap<QString, QString>;

constexpr auto Nm = "org.freedesktop.NetworkManager";
constexpr auto NmPath = "/org/freedesktop/NetworkManager";
constexpr auto SettingsPath = "/org/freedesktop/NetworkManager/Settings";
constexpr auto SettingsInterface = "org.freedesktop.NetworkManager.Settings";
constexpr auto ProfileInterface = "org.freedesktop.NetworkManager.Settings.Connection";
constexpr auto ActiveInterface = "org.freedesktop.NetworkManager.Connection.Active";
constexpr auto DeviceInterface = "org.freedesktop.NetworkManager.Device";
constexpr auto AgentManagerPath = "/org/freedesktop/NetworkManager/AgentManager";
constexpr auto AgentInterface = "org.freedesktop.NetworkManager.SecretAgent";
constexpr auto MockInterface = "org.freedesktop.DBus.Mock";
constexpr auto MockMain = "/org/freedesktop"; // the template's own methods live here
constexpr auto BusDaemon = "/usr/bin/dbus-daemon";
constexpr auto DebianPython = "/usr/bin/python3";
constexpr uint RequestNew = 0x2;

void StartQt() {
    static int argc = 1;
    static char name[] = "NetworkManagerDialUpTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    static const bool registered = [] {
        qDBusRegisterMetaType<TNmSettings>();
        qDBusRegisterMetaType<TNmStringMap>();
        qDBusRegisterMetaType<TMockMethod>();
        qDBusRegisterMetaType<QList<TMockMethod>>();
        qDBusRegisterMetaType<TStateReason>();
        return true;
    }();
    (void)registered;
}

// Runs the event loop until the condition holds, for at most five seconds.
bool WaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A test killed from outside (a timeout) must not leave its bus and mock behind.
void DieWithTheTest(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void Pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString PathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

TNmSettings Profile(const QString& id, const QString& type) {
    TNmSettings settings;
    settings[QStringLiteral("connection")] = {{QStringLiteral("id"), id},
                                              {QStringLiteral("type"), type}};
    return settings;
}

struct TSeen {
    std::string name;
    bool connected = false;
    int errorCode = 0;
    bool operator==(const TSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TSeen& seen) {
    return out << seen.name << (seen.connected ? " connected " : " not connected ")
               << seen.errorCode;
}

// dbus-daemon on a configuration of its own in a temporary folder, and two connections to it:
// one for the backend, one for the test playing NetworkManager's side.
class NetworkManagerLine : public ::testing::Test {
protected:
    void SetUp() override {
        StartQt();
        ASSERT_TRUE(QFile::exists(BusDaemon)) << "needs the Debian package dbus-daemon";
        ASSERT_TRUE(QFile::exists(DebianPython)) << "needs Debian's python3";
        StartBus();
        ASSERT_FALSE(address_.isEmpty()) << "dbus-daemon gave no address";
        control_ = QDBusConnection::connectToBus(address_, QStringLiteral("kostolux-control"));
        backendBus_ = QDBusConnection::connectToBus(address_, QStringLiteral("kostolux-backend"));
        ASSERT_TRUE(control_.isConnected() && backendBus_.isConnected());
        StartNetworkManager();
        ASSERT_TRUE(NetworkManagerOwned())
            << "python3-dbusmock did not come up: " << test::ReadBytes(folder_.Path() / "mock.err");
        device_ = Mock(MockMain, QStringLiteral("AddEthernetDevice"),
                       {QStringLiteral("modem0"), QStringLiteral("ttyUSB0"), 30})
                      .arguments()
                      .value(0)
                      .toString();
        AddAgentManager();
        dialUp_ = std::make_unique<TNetworkManagerDialUp>(backendBus_, 2000);
    }

    void TearDown() override {
        dialUp_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("kostolux-backend"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kostolux-control"));
        Stop(mock_);
        Stop(bus_);
    }

    static void Stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    void StartBus() {
        const QString config = QString::fromStdString((folder_.Path() / "bus.conf").string());
        const std::string socket = (folder_.Path() / "bus.socket").string();
        test::WriteBytes(config.toStdString(),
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
        bus_.start(BusDaemon, {QStringLiteral("--config-file=") + config,
                               QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!bus_.waitForStarted(5000))
            return;
        QElapsedTimer clock;
        clock.start();
        while (!bus_.canReadLine() && clock.elapsed() < 5000)
            bus_.waitForReadyRead(100);
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    }

    // NetworkManager's part: the dbusmock template, under Debian's own Python (another
    // python3 may come first on PATH without dbusmock).
    void StartNetworkManager() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("PYTHONPATH"));
        environment.remove(QStringLiteral("PYTHONHOME"));
        mock_.setProcessEnvironment(environment);
        DieWithTheTest(mock_);
        mock_.setStandardOutputFile(QString::fromStdString((folder_.Path() / "mock.log").string()));
        mock_.setStandardErrorFile(QString::fromStdString((folder_.Path() / "mock.err").string()));
        mock_.start(DebianPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                   QStringLiteral("--template"), QStringLiteral("networkmanager")});
        mock_.waitForStarted(5000);
        WaitUntil([this] { return NetworkManagerOwned(); });
    }

    void StopNetworkManager() {
        mock_.kill();
        mock_.waitForFinished(5000);
        ASSERT_TRUE(WaitUntil([this] { return !NetworkManagerOwned(); }));
    }

    bool NetworkManagerOwned() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        call.setArguments({QString::fromLatin1(Nm)});
        const QDBusMessage reply = control_.call(call, QDBus::Block, 2000);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

    QDBusMessage Mock(const QString& path, const QString& method, const QVariantList& arguments,
                      const QString& interface = QString::fromLatin1(MockInterface)) {
        QDBusMessage call = QDBusMessage::createMethodCall(Nm, path, interface, method);
        call.setArguments(arguments);
        QDBusMessage reply = control_.call(call, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
        return reply;
    }

    // NetworkManager's agent manager is not part of the template.
    void AddAgentManager() {
        const QList<TMockMethod> methods = {
            {QStringLiteral("Register"), QStringLiteral("s"), QString(), QString()},
            {QStringLiteral("RegisterWithCapabilities"), QStringLiteral("su"), QString(),
             QString()},
            {QStringLiteral("Unregister"), QString(), QString(), QString()}};
        Mock(MockMain, QStringLiteral("AddObject"),
             {QString::fromLatin1(AgentManagerPath),
              QStringLiteral("org.freedesktop.NetworkManager.AgentManager"),
              QVariant::fromValue(QVariantMap{}), QVariant::fromValue(methods)});
    }

    QString AddProfile(const TNmSettings& settings) {
        return PathOf(Mock(SettingsPath, QStringLiteral("AddConnection"),
                           {QVariant::fromValue(settings)}, QString::fromLatin1(SettingsInterface))
                          .arguments()
                          .value(0));
    }

    QString AddActive(const QString& profile, const QString& name, uint state) {
        return Mock(MockMain, QStringLiteral("AddActiveConnection"),
                    {QStringList{device_}, profile, QStringLiteral("/"), name, state})
            .arguments()
            .value(0)
            .toString();
    }

    void SetProperty(const QString& path, const QString& interface, const QString& name,
                     const QVariant& value) {
        Mock(MockMain, QStringLiteral("SetProperty"),
             {path, interface, name, QVariant::fromValue(QDBusVariant(value))});
    }

    void EmitSignal(const QString& path, const QString& interface, const QString& signature,
                    const QVariantList& arguments) {
        Mock(path, QStringLiteral("EmitSignal"),
             {interface, QStringLiteral("StateChanged"), signature, arguments});
    }

    // The arguments of each call of a method of the mock's object at path.
    std::vector<QVariantList> Calls(const QString& path, const QString& method) {
        const QDBusMessage reply = Mock(path, QStringLiteral("GetMethodCalls"), {method});
        std::vector<QVariantList> calls;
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

    // Asks our agent for secrets over the bus, as NetworkManager does: the secrets, or the name
    // of the error it answered with.
    std::variant<TNmSettings, QString> AskSecrets(const QString& profile, const QString& setting,
                                                  uint flags = 0) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            backendBus_.baseService(), TNetworkManagerDialUp::AgentPath, AgentInterface,
            QStringLiteral("GetSecrets"));
        call.setArguments({QVariant::fromValue(TNmSettings{}),
                           QVariant::fromValue(QDBusObjectPath(profile)), setting, QStringList{},
                           flags});
        const QDBusPendingCall pending = control_.asyncCall(call, 5000);
        EXPECT_TRUE(WaitUntil([&] { return pending.isFinished(); }));
        const QDBusMessage reply = pending.reply();
        if (reply.type() != QDBusMessage::ReplyMessage)
            return reply.errorName();
        return qdbus_cast<TNmSettings>(reply.arguments().value(0));
    }

    // What the connection monitor sees in one poll.
    std::vector<TSeen> Poll() {
        std::vector<TSeen> seen;
        for (const TActiveConnection& active : dialUp_->ActiveConnections()) {
            const TConnectionStatus status = dialUp_->Status(active.handle);
            seen.push_back({active.entryName, status.connected, status.errorCode});
        }
        return seen;
    }

    TConnectionHandle HandleOf(const std::string& name) {
        for (const TActiveConnection& active : dialUp_->ActiveConnections()) {
            if (active.entryName == name)
                return active.handle;
        }
        return 0;
    }

    TTempFolder folder_;
    QProcess bus_;
    QProcess mock_;
    QString address_;
    QDBusConnection control_{QString()};
    QDBusConnection backendBus_{QString()};
    QString device_;
    std::unique_ptr<TNetworkManagerDialUp> dialUp_;
};

TEST_F(NetworkManagerLine, EntriesAreTheProfilesOfTheKindsThatAreDialledInTheirOrder) {
    AddProfile(Profile("T-DSL", "pppoe"));
    AddProfile(Profile("LAN", "802-3-ethernet"));
    TNmSettings oldDsl = Profile("Alt-DSL", "802-3-ethernet");
    oldDsl["pppoe"] = {{"username", "kunde"}};
    AddProfile(oldDsl);
    AddProfile(Profile("Heim-WLAN", "802-11-wireless"));
    AddProfile(Profile("UMTS", "gsm"));
    AddProfile(Profile("CDMA", "cdma"));
    TNmSettings dun = Profile("Handy DFÜ", "bluetooth");
    dun["bluetooth"] = {{"type", "dun"}};
    AddProfile(dun);
    TNmSettings pan = Profile("Handy PAN", "bluetooth");
    pan["bluetooth"] = {{"type", "panu"}};
    AddProfile(pan);
    AddProfile(Profile("Firma VPN", "vpn"));
    AddProfile(Profile("WireGuard", "wireguard"));
    TNmSettings hotspot = Profile("Hotspot", "802-11-wireless");
    hotspot["connection"]["metered"] = 1;
    AddProfile(hotspot);
    TNmSettings cable = Profile("Kabel", "802-3-ethernet");
    cable["connection"]["metered"] = 2;
    AddProfile(cable);
    AddProfile(Profile("ADSL", "adsl"));

    const auto entries = dialUp_->Entries();
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, (std::vector<std::string>{"T-DSL", "Alt-DSL", "UMTS", "CDMA", "Handy DFÜ",
                                                  "Firma VPN", "WireGuard", "Hotspot", "ADSL"}));
}

TEST_F(NetworkManagerLine, AnActivationOfADialledProfileShowsByNameUntilItIsConnected) {
    const QString dsl = AddProfile(Profile("T-DSL", "pppoe"));
    const QString lan = AddProfile(Profile("LAN", "802-3-ethernet"));
    AddActive(lan, "lan0", nm::ActiveActivated);
    EXPECT_TRUE(Poll().empty());

    const QString active = AddActive(dsl, "dsl0", nm::ActiveActivating);
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, 0}}));
    const TConnectionHandle handle = HandleOf("T-DSL");
    EXPECT_NE(handle, 0u);

    SetProperty(active, ActiveInterface, "State", QVariant::fromValue(nm::ActiveActivated));
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", true, 0}}));
    EXPECT_EQ(HandleOf("T-DSL"), handle);

    SetProperty(active, ActiveInterface, "State", QVariant::fromValue(nm::ActiveDeactivating));
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, 0}}));
}

struct TEndCase {
    const char* what;
    std::optional<uint> deviceReason; // given by the device's StateChanged on its way down
    uint activeReason;
    int code; // 0: the connection simply ends
};

void PrintTo(const TEndCase& c, std::ostream* out) {
    *out << c.what;
}

class NetworkManagerEnd : public NetworkManagerLine,
                          public ::testing::WithParamInterface<TEndCase> {};

TEST_P(NetworkManagerEnd, AFailureStaysListedWithItsCodeUntilHungUp) {
    const QString dsl = AddProfile(Profile("T-DSL", "pppoe"));
    const QString active = AddActive(dsl, "dsl0", nm::ActiveActivating);
    ASSERT_EQ(Poll().size(), 1u);
    const TConnectionHandle handle = HandleOf("T-DSL");

    // NetworkManager's way down, told in full before the next poll.
    if (GetParam().deviceReason)
        EmitSignal(device_, DeviceInterface, "uuu",
                   {nm::DeviceFailed, 50u, *GetParam().deviceReason});
    EmitSignal(active, ActiveInterface, "uu", {nm::ActiveDeactivated, GetParam().activeReason});
    Mock(MockMain, "RemoveActiveConnection", {device_, active});

    if (GetParam().code == DialErrorNone) {
        EXPECT_TRUE(Poll().empty());
        return;
    }
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, GetParam().code}}));
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, GetParam().code}}));
    EXPECT_EQ(dialUp_->ErrorText(GetParam().code), DialErrorText(GetParam().code));

    dialUp_->HangUp(handle);
    EXPECT_TRUE(Poll().empty());
    EXPECT_EQ(dialUp_->Status(handle).errorCode, DialErrorNone);
    EXPECT_TRUE(Calls(NmPath, "DeactivateConnection").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, NetworkManagerEnd,
    ::testing::Values(
        TEndCase{"login_failed", std::nullopt, nm::ReasonLoginFailed, 691},
        TEndCase{"no_secrets", std::nullopt, nm::ReasonNoSecrets, 691},
        TEndCase{"connect_timeout", std::nullopt, nm::ReasonConnectTimeout, 678},
        TEndCase{"device_disconnected", std::nullopt, nm::ReasonDeviceDisconnected, 628},
        TEndCase{"modem_busy", nm::DeviceReasonModemBusy, nm::ReasonDeviceDisconnected, 676},
        TEndCase{"no_dial_tone", nm::DeviceReasonModemNoDialTone, nm::ReasonDeviceDisconnected,
                 680},
        TEndCase{"ppp_failed", nm::DeviceReasonPppFailed, nm::ReasonDeviceDisconnected, 734},
        TEndCase{"other_reason", std::nullopt, nm::ReasonDependencyFailed, 629},
        TEndCase{"user_disconnected", std::nullopt, nm::ReasonUserDisconnected, 0},
        TEndCase{"device_taken_down_by_user", nm::DeviceReasonUserRequested,
                 nm::ReasonDeviceDisconnected, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(NetworkManagerLine, AFailedDeviceTellsItsReasonWhenNoSignalDid) {
    const QString dsl = AddProfile(Profile("T-DSL", "pppoe"));
    const QString active = AddActive(dsl, "dsl0", nm::ActiveActivating);
    ASSERT_EQ(Poll().size(), 1u);
    SetProperty(
        device_, DeviceInterface, "StateReason",
        QVariant::fromValue(TStateReason{nm::DeviceFailed, nm::DeviceReasonModemNoCarrier}));
    SetProperty(NmPath, Nm, "ActiveConnections", QVariant::fromValue(QList<QDBusObjectPath>{}));
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, 678}}));
}

TEST_F(NetworkManagerLine, HangUpDeactivatesTheActivation) {
    const QString dsl = AddProfile(Profile("T-DSL", "pppoe"));
    const QString active = AddActive(dsl, "dsl0", nm::ActiveActivated);
    ASSERT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", true, 0}}));

    dialUp_->HangUp(HandleOf("T-DSL"));
    EXPECT_TRUE(Poll().empty());
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "DeactivateConnection").empty(); }));
    const auto calls = Calls(NmPath, "DeactivateConnection");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(PathOf(calls[0].value(0)), active);
    EXPECT_TRUE(Poll().empty());

    dialUp_->HangUp(12345); // unknown: nothing happens
    QCoreApplication::processEvents();
    EXPECT_EQ(Calls(NmPath, "DeactivateConnection").size(), 1u);
}

TEST_F(NetworkManagerLine, DialActivatesTheProfileAndOurAgentGivesItsSecretsForThatDialOnly) {
    TNmSettings dslSettings = Profile("T-DSL", "pppoe");
    dslSettings["pppoe"] = {{"username", "gespeichert"}};
    const QString dsl = AddProfile(dslSettings);
    const QString umts = AddProfile(Profile("UMTS", "gsm"));
    ASSERT_TRUE(dialUp_->Entries().has_value());

    dialUp_->Dial("t-dsl", "kunde", "Sesam öffne dich");
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "ActivateConnection").empty(); }));
    const auto registrations = Calls(AgentManagerPath, "Register");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].value(0).toString(), TNetworkManagerDialUp::AgentIdentifier);
    const auto activations = Calls(NmPath, "ActivateConnection");
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(PathOf(activations[0].value(0)), dsl);
    EXPECT_EQ(PathOf(activations[0].value(1)), "/");
    EXPECT_EQ(PathOf(activations[0].value(2)), "/");
    ASSERT_TRUE(WaitUntil([&] { return !Poll().empty(); }));
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", true, 0}}));

    const auto secrets = AskSecrets(dsl, "pppoe");
    ASSERT_TRUE(std::holds_alternative<TNmSettings>(secrets))
        << std::get<QString>(secrets).toStdString();
    const QVariantMap pppoe = std::get<TNmSettings>(secrets).value("pppoe");
    EXPECT_EQ(pppoe.value("username").toString(), "kunde");
    EXPECT_EQ(pppoe.value("password").toString(), "Sesam öffne dich");
    // Another profile, and the same one once the dial is over, get nothing.
    EXPECT_EQ(std::get<QString>(AskSecrets(umts, "gsm")),
              "org.freedesktop.NetworkManager.SecretAgent.NoSecrets");

    // The stored profile never saw the password.
    const QDBusMessage stored = Mock(dsl, "GetSettings", {}, ProfileInterface);
    const auto storedSettings = qdbus_cast<TNmSettings>(stored.arguments().value(0));
    EXPECT_EQ(storedSettings.value("pppoe").value("username").toString(), "gespeichert");
    EXPECT_FALSE(storedSettings.value("pppoe").contains("password"));
    EXPECT_TRUE(Calls(dsl, "Update").empty());
    EXPECT_EQ(Calls(SettingsPath, "AddConnection").size(), 2u); // the test's own two
    EXPECT_TRUE(Calls(NmPath, "AddAndActivateConnection").empty());

    dialUp_->HangUp(HandleOf("T-DSL"));
    EXPECT_EQ(std::get<QString>(AskSecrets(dsl, "pppoe")),
              "org.freedesktop.NetworkManager.SecretAgent.NoSecrets");
}

TEST_F(NetworkManagerLine, AVpnGetsItsPasswordAmongTheVpnSecrets) {
    const QString vpn = AddProfile(Profile("Firma VPN", "vpn"));
    dialUp_->Dial("Firma VPN", "", "Tunnel");
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "ActivateConnection").empty(); }));

    const auto secrets = AskSecrets(vpn, "vpn");
    ASSERT_TRUE(std::holds_alternative<TNmSettings>(secrets));
    const QVariant value = std::get<TNmSettings>(secrets).value("vpn").value("secrets");
    ASSERT_EQ(value.metaType(), QMetaType::fromType<QDBusArgument>());
    const auto argument = value.value<QDBusArgument>();
    EXPECT_EQ(argument.currentSignature(), "a{ss}");
    EXPECT_EQ(qdbus_cast<TNmStringMap>(argument).value("password"), "Tunnel");
}

TEST_F(NetworkManagerLine, SecretsRefusedOnceAreNotGivenAgainAndTheDialFailsWith691) {
    const QString dsl = AddProfile(Profile("T-DSL", "pppoe"));
    dialUp_->Dial("T-DSL", "kunde", "Tippfehler");
    ASSERT_TRUE(WaitUntil([&] { return !Poll().empty(); }));
    ASSERT_TRUE(std::holds_alternative<TNmSettings>(AskSecrets(dsl, "pppoe")));
    EXPECT_EQ(std::get<QString>(AskSecrets(dsl, "pppoe", RequestNew)),
              "org.freedesktop.NetworkManager.SecretAgent.UserCanceled");

    // The activation the mock made for the dial; its end says no more than a dropped device.
    const auto listed =
        Mock(NmPath, "Get", {Nm, "ActiveConnections"}, "org.freedesktop.DBus.Properties");
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(
        listed.arguments().value(0).value<QDBusVariant>().variant());
    ASSERT_EQ(paths.size(), 1);
    EmitSignal(paths[0].path(), ActiveInterface, "uu",
               {nm::ActiveDeactivated, nm::ReasonDeviceDisconnected});
    Mock(MockMain, "RemoveActiveConnection", {device_, paths[0].path()});
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, 691}}));
}

TEST_F(NetworkManagerLine, AVanishedNetworkManagerFailsEveryCallQuietly) {
    const QString dsl = AddProfile(Profile("T-DSL", "pppoe"));
    AddActive(dsl, "dsl0", nm::ActiveActivated);
    ASSERT_TRUE(dialUp_->Entries().has_value());
    ASSERT_EQ(Poll().size(), 1u);
    const TConnectionHandle handle = HandleOf("T-DSL");

    StopNetworkManager();
    EXPECT_FALSE(dialUp_->Entries().has_value());
    EXPECT_TRUE(Poll().empty());
    EXPECT_EQ(dialUp_->Status(handle).connected, false);
    dialUp_->Dial("T-DSL", "kunde", "Sesam");
    dialUp_->HangUp(handle);
    // The dial's answers (errors) arrive and are taken without harm.
    Pump(300);
    EXPECT_TRUE(Poll().empty());
}

TEST_F(NetworkManagerLine, TheFactoryTakesNetworkManagerWhereItRunsAndNothingElsewhere) {
    AddProfile(Profile("T-DSL", "pppoe"));
    EXPECT_EQ(CreateDialUp({}, backendBus_)->Entries(), std::vector<std::string>{"T-DSL"});

    StopNetworkManager();
    EXPECT_FALSE(CreateDialUp({}, backendBus_)->Entries().has_value());
    EXPECT_FALSE(CreateDialUp(ParseDialUpChoice("nm"), backendBus_)->Entries().has_value());
}

} // namespace
} // namespace kostolux
