// SPDX-License-Identifier: GPL-3.0-or-later
// The NetworkManager backend against a real D-Bus daemon: a private bus of our own, with
// python3-dbusmock's NetworkManager template playing NetworkManager on it.
#include "platform/NetworkManagerDialUp.h"

#include "NetworkManagerMock.h"
#include "platform/DialUpFactory.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <gtest/gtest.h>
#include <variant>

namespace kostolux {
namespace {

using namespace test;

// Runs a TNetworkManagerDialUp on one bus connection while the test plays NetworkManager on
// another. A test puts profiles and activations on the mock, lets the backend dial, poll or hang
// up, and compares the result with expected names, connected flags and codes, or with the calls
// the mock recorded. Calls and signals cross the bus asynchronously, so a test that dials waits
// with WaitUntil or CatchUp before it judges the outcome. Secrets are asked of the backend's agent
// the way NetworkManager would ask, straight at the backend's connection. Ways a connection can
// end are a table run through a parameterised fixture on the same setup.
constexpr uint RequestNew = 0x2;

// Runs from each SetUp, but the static locals are initialised once, so the process gets a single
// application object. QCoreApplication keeps references to argc and argv, which is why those are
// static too: they must live as long as it does.
void StartQt() {
    static int argc = 1;
    static char name[] = "NetworkManagerDialUpTest";
    static char* argv[] = {name, nullptr};
    // Never deleted, so it outlives every test and no destructor of it runs among the other
    // statics at exit.
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

// One active connection reduced to what the tests compare. The handle is left out, as its value is
// the backend's own choice. The defaulted comparison takes all three members, so {"T-DSL", false,
// 691} matches neither another code nor a connected line.
struct TSeen {
    std::string name;
    bool connected = false;
    int errorCode = 0;
    bool operator==(const TSeen&) const = default;
};

// gtest prints the elements of a failed comparison with this, for example "T-DSL not connected
// 691".
std::ostream& operator<<(std::ostream& out, const TSeen& seen) {
    return out << seen.name << (seen.connected ? " connected " : " not connected ")
               << seen.errorCode;
}

// The mock's bus, and a connection of the backend's own to it beside the one the test uses
// to play NetworkManager's side.
class NetworkManagerLine : public ::testing::Test, protected TNetworkManagerMock {
protected:
    // The order matters: Qt's D-Bus classes need the application object, and Address() is of use
    // only once the mock's bus is up. A failed ASSERT here skips the test body but not TearDown,
    // which therefore has to cope with a dialUp_ that was never made.
    void SetUp() override {
        StartQt();
        ASSERT_TRUE(Start()) << StartError();
        // A connection under a name of its own gets its own unique bus name. AskSecrets can thus
        // address the backend apart from the test's Control() connection, although both live in
        // this process.
        backendBus_ = QDBusConnection::connectToBus(Address(), QStringLiteral("kostolux-backend"));
        ASSERT_TRUE(backendBus_.isConnected());
        dialUp_ = std::make_unique<TNetworkManagerDialUp>(backendBus_, 2000);
    }

    // Takes things down in the reverse order of use. The backend goes first because it works on
    // the connection; then our copy is dropped, since Qt keeps a connection open while a
    // QDBusConnection still refers to it. Removing the name last lets the next test's connectToBus
    // open a fresh connection instead of getting the one to the stopped bus.
    void TearDown() override {
        dialUp_.reset();
        backendBus_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("kostolux-backend"));
        Stop();
    }

    // Asks our agent for secrets over the bus, as NetworkManager does: the secrets, or the name
    // of the error it answered with.
    std::variant<TNmSettings, QString> AskSecrets(const QString& profile, const QString& setting,
                                                  uint flags = 0) {
        // The agent has no well-known bus name here: it is reached by the unique name of the
        // backend's connection and its object path.
        QDBusMessage call = QDBusMessage::createMethodCall(
            backendBus_.baseService(), TNetworkManagerDialUp::AgentPath, AgentInterface,
            QStringLiteral("GetSecrets"));
        // The order is that of the GetSecrets method: settings, profile path, setting name, hints,
        // flags. The settings are left empty, so the agent has to find the login from the path and
        // the setting name. The flags must stay a uint for the signature to fit.
        call.setArguments({QVariant::fromValue(TNmSettings{}),
                           QVariant::fromValue(QDBusObjectPath(profile)), setting, QStringList{},
                           flags});
        // The agent answers from this same process, so a blocking call would keep it from ever
        // getting its turn. The call is sent off and WaitUntil waits for it to finish; a call
        // unanswered for 5000 ms finishes as an error too.
        const QDBusPendingCall pending = Control().asyncCall(call, 5000);
        EXPECT_TRUE(WaitUntil([&] { return pending.isFinished(); }));
        const QDBusMessage reply = pending.reply();
        // Everything but a proper reply becomes an error name, a timeout included. Tests therefore
        // check which alternative the variant holds, or let std::get throw on the wrong one.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return reply.errorName();
        // A reply without arguments gives an invalid variant here and so empty settings, not a
        // crash.
        return qdbus_cast<TNmSettings>(reply.arguments().value(0));
    }

    // What the connection monitor sees in one poll.
    std::vector<TSeen> Poll() {
        // Kept in the order the backend lists them, which the vector comparisons in the tests
        // depend on.
        std::vector<TSeen> seen;
        for (const TActiveConnection& active : dialUp_->ActiveConnections()) {
            const TConnectionStatus status = dialUp_->Status(active.handle);
            seen.push_back({active.entryName, status.connected, status.errorCode});
        }
        return seen;
    }

    // Asks the backend for its list afresh, so the call works like a further poll. The name must
    // match exactly and the first match wins; 0 stands for "not listed", which is why a test
    // checks that a real handle differs from 0.
    TConnectionHandle HandleOf(const std::string& name) {
        for (const TActiveConnection& active : dialUp_->ActiveConnections()) {
            if (active.entryName == name)
                return active.handle;
        }
        return 0;
    }

    // QDBusConnection has no default constructor, so the member needs an initialiser until SetUp
    // assigns the real connection.
    QDBusConnection backendBus_{QString()};
    std::unique_ptr<TNetworkManagerDialUp> dialUp_;
};

// The type alone does not decide. An Ethernet or wireless profile is left out unless something
// marks it as a dialled line, and a Bluetooth profile counts by the kind it names. The expected
// list also fixes the order, that in which the profiles were added.
TEST_F(NetworkManagerLine, EntriesAreTheProfilesOfTheKindsThatAreDialledInTheirOrder) {
    AddProfile(NmProfile("T-DSL", "pppoe"));
    AddProfile(NmProfile("LAN", "802-3-ethernet"));
    TNmSettings oldDsl = NmProfile("Alt-DSL", "802-3-ethernet");
    // A pppoe section makes this Ethernet profile an entry, while "LAN", of the same type but
    // without one, is left out.
    oldDsl["pppoe"] = {{"username", "kunde"}};
    AddProfile(oldDsl);
    AddProfile(NmProfile("Heim-WLAN", "802-11-wireless"));
    AddProfile(NmProfile("UMTS", "gsm"));
    AddProfile(NmProfile("CDMA", "cdma"));
    TNmSettings dun = NmProfile("Handy DFÜ", "bluetooth");
    // Of the two Bluetooth profiles the one with type "dun" is listed and the one with "panu" is
    // not.
    dun["bluetooth"] = {{"type", "dun"}};
    AddProfile(dun);
    TNmSettings pan = NmProfile("Handy PAN", "bluetooth");
    pan["bluetooth"] = {{"type", "panu"}};
    AddProfile(pan);
    AddProfile(NmProfile("Firma VPN", "vpn"));
    AddProfile(NmProfile("WireGuard", "wireguard"));
    TNmSettings hotspot = NmProfile("Hotspot", "802-11-wireless");
    // Metered 1 is the sole difference from "Heim-WLAN", which is not listed. "Kabel" below has
    // metered 2 and stays out, so the value counts and not the mere presence of the key.
    hotspot["connection"]["metered"] = 1;
    AddProfile(hotspot);
    TNmSettings cable = NmProfile("Kabel", "802-3-ethernet");
    cable["connection"]["metered"] = 2;
    AddProfile(cable);
    AddProfile(NmProfile("ADSL", "adsl"));

    const auto entries = dialUp_->Entries();
    // An empty optional means that NetworkManager could not be asked, which is not the same as an
    // empty list. It has to be ruled out before the dereference.
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, (std::vector<std::string>{"T-DSL", "Alt-DSL", "UMTS", "CDMA", "Handy DFÜ",
                                                  "Firma VPN", "WireGuard", "Hotspot", "ADSL"}));
}

// Follows one activation through its states. It stays listed under the same handle all the way,
// and only the activated state counts as connected.
TEST_F(NetworkManagerLine, AnActivationOfADialledProfileShowsByNameUntilItIsConnected) {
    const QString dsl = AddProfile(NmProfile("T-DSL", "pppoe"));
    const QString lan = AddProfile(NmProfile("LAN", "802-3-ethernet"));
    AddActive(lan, "lan0", nm::ActiveActivated);
    // "LAN" is active but is no entry, so the poll must not mention it.
    EXPECT_TRUE(Poll().empty());

    const QString active = AddActive(dsl, "dsl0", nm::ActiveActivating);
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, 0}}));
    const TConnectionHandle handle = HandleOf("T-DSL");
    EXPECT_NE(handle, 0u);

    // The state changes on the same activation object, so the handle has to stay the same: whoever
    // holds it from the dialling phase can still hang up with it.
    SetProperty(active, ActiveInterface, "State", QVariant::fromValue(nm::ActiveActivated));
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", true, 0}}));
    EXPECT_EQ(HandleOf("T-DSL"), handle);

    // On its way down the line is no longer connected, yet it is still listed and has no error
    // code so far.
    SetProperty(active, ActiveInterface, "State", QVariant::fromValue(nm::ActiveDeactivating));
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, 0}}));
}

// One way for a connection to end and the code the backend must make of it. The device's reason is
// optional because some ends are told by the activation alone.
struct TEndCase {
    const char* what;
    std::optional<uint> deviceReason; // given by the device's StateChanged on its way down
    uint activeReason;
    int code; // 0: the connection simply ends
};

// Makes gtest show the case's short name instead of the bytes of the struct.
void PrintTo(const TEndCase& c, std::ostream* out) {
    *out << c.what;
}

class NetworkManagerEnd : public NetworkManagerLine,
                          public ::testing::WithParamInterface<TEndCase> {};

// The handle is taken while the activation is still there and used after it has gone. A failure
// remains as an entry of the backend's own, which only HangUp takes away.
TEST_P(NetworkManagerEnd, AFailureStaysListedWithItsCodeUntilHungUp) {
    const QString dsl = AddProfile(NmProfile("T-DSL", "pppoe"));
    const QString active = AddActive(dsl, "dsl0", nm::ActiveActivating);
    ASSERT_EQ(Poll().size(), 1u);
    const TConnectionHandle handle = HandleOf("T-DSL");

    // NetworkManager's way down, told in full before the next poll.
    if (GetParam().deviceReason)
        EmitSignal(Device(), DeviceInterface, "uuu",
                   {nm::DeviceFailed, 50u, *GetParam().deviceReason});
    // The reason is sent before the activation is removed. By the next poll the object no longer
    // exists, so the backend must have kept the reason from the signals.
    EmitSignal(active, ActiveInterface, "uu", {nm::ActiveDeactivated, GetParam().activeReason});
    RemoveActive(active);

    // Code 0 covers ends the user wanted: nothing stays listed and there is nothing to hang up.
    if (GetParam().code == DialErrorNone) {
        EXPECT_TRUE(Poll().empty());
        return;
    }
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, GetParam().code}}));
    // Asked twice on purpose: reading a failure must not use it up.
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, GetParam().code}}));
    EXPECT_EQ(dialUp_->ErrorText(GetParam().code), DialErrorText(GetParam().code));

    // Hanging up a failed line just clears the entry. No DeactivateConnection may go out, because
    // the activation is already gone.
    dialUp_->HangUp(handle);
    EXPECT_TRUE(Poll().empty());
    EXPECT_EQ(dialUp_->Status(handle).errorCode, DialErrorNone);
    EXPECT_TRUE(Calls(NmPath, "DeactivateConnection").empty());
}

// Where the activation says only that its device was disconnected, the device's own reason
// decides: alone that end gives 628, after a busy modem 676. A user's request ends with 0
// whichever of the two tells it, and a failed dependency gives 629. The first member also names
// the test, so it must be unique and made of letters, digits and underscores.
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

// The box of a failure shows the line's text; a code the service does not know is named.
TEST_F(NetworkManagerLine, AnUnknownCodeIsToldByItsNumber) {
    EXPECT_EQ(dialUp_->ErrorText(12345), "Unbekannter Fehler (Code 12345)");
    EXPECT_EQ(dialUp_->ErrorText(678), "Die Gegenstelle antwortet nicht.");
}

// Covers an activation that disappears without a StateChanged from the test. The backend then has
// to read the reason from the device itself.
TEST_F(NetworkManagerLine, AFailedDeviceTellsItsReasonWhenNoSignalDid) {
    const QString dsl = AddProfile(NmProfile("T-DSL", "pppoe"));
    const QString active = AddActive(dsl, "dsl0", nm::ActiveActivating);
    ASSERT_EQ(Poll().size(), 1u);
    // The property holds a pair of state and reason. A failed device whose modem found no carrier
    // must come out as 678.
    SetProperty(
        Device(), DeviceInterface, "StateReason",
        QVariant::fromValue(TStateReason{nm::DeviceFailed, nm::DeviceReasonModemNoCarrier}));
    // Empties the list directly and emits no signal with a reason, which leaves the device's
    // property as the only source.
    SetProperty(NmPath, Nm, "ActiveConnections", QVariant::fromValue(QList<QDBusObjectPath>{}));
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, 678}}));
}

TEST_F(NetworkManagerLine, HangUpDeactivatesTheActivation) {
    const QString dsl = AddProfile(NmProfile("T-DSL", "pppoe"));
    const QString active = AddActive(dsl, "dsl0", nm::ActiveActivated);
    ASSERT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", true, 0}}));

    dialUp_->HangUp(HandleOf("T-DSL"));
    // The line is gone from the poll at once, before NetworkManager has confirmed anything. The
    // call itself goes out asynchronously and has to be waited for.
    EXPECT_TRUE(Poll().empty());
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "DeactivateConnection").empty(); }));
    const auto calls = Calls(NmPath, "DeactivateConnection");
    ASSERT_EQ(calls.size(), 1u);
    // What is deactivated is the activation's path, not the profile's.
    EXPECT_EQ(PathOf(calls[0].value(0)), active);
    EXPECT_TRUE(Poll().empty());

    dialUp_->HangUp(12345); // unknown: nothing happens
    // Gives a call sent by mistake the chance to go out before the calls are counted again.
    QCoreApplication::processEvents();
    EXPECT_EQ(Calls(NmPath, "DeactivateConnection").size(), 1u);
}

// The login given to Dial lives in the agent for that dial and is never written into a profile.
// The lower-case "t-dsl" also shows that the entry is found without regard to case.
TEST_F(NetworkManagerLine, DialActivatesTheProfileAndOurAgentGivesItsSecretsForThatDialOnly) {
    TNmSettings dslSettings = NmProfile("T-DSL", "pppoe");
    dslSettings["pppoe"] = {{"username", "gespeichert"}};
    const QString dsl = AddProfile(dslSettings);
    const QString umts = AddProfile(NmProfile("UMTS", "gsm"));
    ASSERT_TRUE(dialUp_->Entries().has_value());

    dialUp_->Dial("t-dsl", "kunde", "Sesam öffne dich");
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "ActivateConnection").empty(); }));
    // Register must already be recorded when ActivateConnection is seen, since NetworkManager may
    // ask for secrets as soon as it activates.
    const auto registrations = Calls(AgentManagerPath, "Register");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].value(0).toString(), TNetworkManagerDialUp::AgentIdentifier);
    const auto activations = Calls(NmPath, "ActivateConnection");
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(PathOf(activations[0].value(0)), dsl);
    // "/" for the device and for the specific object leaves the choice of both to NetworkManager.
    EXPECT_EQ(PathOf(activations[0].value(1)), "/");
    EXPECT_EQ(PathOf(activations[0].value(2)), "/");
    ASSERT_TRUE(WaitUntil([&] { return !Poll().empty(); }));
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", true, 0}}));

    const auto secrets = AskSecrets(dsl, "pppoe");
    ASSERT_TRUE(std::holds_alternative<TNmSettings>(secrets))
        << std::get<QString>(secrets).toStdString();
    const QVariantMap pppoe = std::get<TNmSettings>(secrets).value("pppoe");
    // The user name from the dial wins over the stored "gespeichert".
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
    // A third call would mean that the backend had saved a profile of its own.
    EXPECT_EQ(Calls(SettingsPath, "AddConnection").size(), 2u); // the test's own two
    EXPECT_TRUE(Calls(NmPath, "AddAndActivateConnection").empty());

    dialUp_->HangUp(HandleOf("T-DSL"));
    EXPECT_EQ(std::get<QString>(AskSecrets(dsl, "pppoe")),
              "org.freedesktop.NetworkManager.SecretAgent.NoSecrets");
}

// NetworkManager takes VPN secrets in a string map nested under "secrets", not as plain keys of
// the section as with pppoe.
TEST_F(NetworkManagerLine, AVpnGetsItsPasswordAmongTheVpnSecrets) {
    const QString vpn = AddProfile(NmProfile("Firma VPN", "vpn"));
    dialUp_->Dial("Firma VPN", "", "Tunnel");
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "ActivateConnection").empty(); }));

    const auto secrets = AskSecrets(vpn, "vpn");
    ASSERT_TRUE(std::holds_alternative<TNmSettings>(secrets));
    const QVariant value = std::get<TNmSettings>(secrets).value("vpn").value("secrets");
    // Qt leaves a nested map it was not told to convert as a raw QDBusArgument. Its signature is
    // checked before the cast, because a{sv} in place of a{ss} would be the wrong type on the bus.
    ASSERT_EQ(value.metaType(), QMetaType::fromType<QDBusArgument>());
    const auto argument = value.value<QDBusArgument>();
    EXPECT_EQ(argument.currentSignature(), "a{ss}");
    EXPECT_EQ(qdbus_cast<TNmStringMap>(argument).value("password"), "Tunnel");
}

// Metered 1 makes this Ethernet profile a dialled line, and its 802-1x section decides where the
// login goes: the user name travels as "identity", not "username".
TEST_F(NetworkManagerLine, AMeteredLineWith8021xGetsTheEntrysUserAndPasswordAsItsLogin) {
    TNmSettings settings = NmProfile("Glasfaser", "802-3-ethernet");
    settings["connection"]["metered"] = 1;
    settings["802-1x"] = {{"eap", QStringList{"peap"}}, {"password-flags", 2u}};
    const QString fibre = AddProfile(settings);
    dialUp_->Dial("Glasfaser", "kunde", "geheim");
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "ActivateConnection").empty(); }));
    const auto secrets = AskSecrets(fibre, "802-1x");
    ASSERT_TRUE(std::holds_alternative<TNmSettings>(secrets))
        << std::get<QString>(secrets).toStdString();
    const QVariantMap login = std::get<TNmSettings>(secrets).value("802-1x");
    EXPECT_EQ(login.value("identity").toString(), "kunde");
    EXPECT_EQ(login.value("password").toString(), "geheim");
}

// The first request gets the password. A second one with RequestNew says it was not accepted, and
// the agent then answers UserCanceled instead of offering the same password again.
TEST_F(NetworkManagerLine, SecretsRefusedOnceAreNotGivenAgainAndTheDialFailsWith691) {
    const QString dsl = AddProfile(NmProfile("T-DSL", "pppoe"));
    dialUp_->Dial("T-DSL", "kunde", "Tippfehler");
    ASSERT_TRUE(WaitUntil([&] { return !Poll().empty(); }));
    ASSERT_TRUE(std::holds_alternative<TNmSettings>(AskSecrets(dsl, "pppoe")));
    EXPECT_EQ(std::get<QString>(AskSecrets(dsl, "pppoe", RequestNew)),
              "org.freedesktop.NetworkManager.SecretAgent.UserCanceled");

    // The activation the mock made for the dial; its end says no more than a dropped device.
    const auto paths = ActiveConnectionPaths();
    ASSERT_EQ(paths.size(), 1);
    // In the table of ends this reason alone gives 628. Here the refused login outweighs it and
    // the code must be 691.
    EmitSignal(paths[0].path(), ActiveInterface, "uu",
               {nm::ActiveDeactivated, nm::ReasonDeviceDisconnected});
    RemoveActive(paths[0].path());
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, 691}}));
}

TEST_F(NetworkManagerLine, AVanishedNetworkManagerFailsEveryCallQuietly) {
    const QString dsl = AddProfile(NmProfile("T-DSL", "pppoe"));
    AddActive(dsl, "dsl0", nm::ActiveActivated);
    ASSERT_TRUE(dialUp_->Entries().has_value());
    ASSERT_EQ(Poll().size(), 1u);
    // Taken while the service still runs, so that the calls below are made with a handle that has
    // lost its object.
    const TConnectionHandle handle = HandleOf("T-DSL");

    ASSERT_TRUE(StopNetworkManager());
    EXPECT_FALSE(dialUp_->Entries().has_value());
    EXPECT_TRUE(Poll().empty());
    EXPECT_EQ(dialUp_->Status(handle).connected, false);
    dialUp_->Dial("T-DSL", "kunde", "Sesam");
    dialUp_->HangUp(handle);
    // The dial's answers (errors, from the bus) arrive and are taken without harm.
    ASSERT_TRUE(CatchUp(backendBus_, "org.freedesktop.DBus", "/org/freedesktop/DBus"));
    EXPECT_TRUE(Poll().empty());
}

TEST_F(NetworkManagerLine, OurOwnDialFailingAtOnceTellsTheReasonItsDeviceGave) {
    const QString dsl = AddProfile(NmProfile("T-DSL", "pppoe"));
    FailActivationsOf(dsl, nm::DeviceReasonPppFailed);
    dialUp_->Dial("T-DSL", "kunde", "geheim");
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "ActivateConnection").empty(); }));
    // The activation has come and gone before the next poll: only its signals tell why.
    ASSERT_TRUE(WaitUntil([&] { return ActiveConnectionPaths().isEmpty(); }));
    // The mock's empty list says nothing about what has reached the backend. Catching up on the
    // backend's own connection makes sure that the signals sent before have arrived there.
    ASSERT_TRUE(CatchUp(backendBus_));
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-DSL", false, 734}}));
    EXPECT_EQ(dialUp_->ErrorText(734), "Das PPP-Verbindungsprotokoll wurde beendet.");
}

TEST_F(NetworkManagerLine, TheAgentIsRegisteredOncePerNetworkManagerAndAgainWithANewOne) {
    const QString dsl = AddProfile(NmProfile("T-DSL", "pppoe"));
    for (std::size_t dial = 1; dial <= 2; ++dial) {
        dialUp_->Dial("T-DSL", "kunde", "geheim");
        ASSERT_TRUE(WaitUntil([&] { return Calls(NmPath, "ActivateConnection").size() == dial; }))
            << "dial " << dial;
        // HandleOf would give 0 before the activation is listed, and HangUp would then do nothing.
        ASSERT_TRUE(WaitUntil([&] { return !Poll().empty(); }));
        dialUp_->HangUp(HandleOf("T-DSL"));
        ASSERT_TRUE(WaitUntil([&] { return ActiveConnectionPaths().isEmpty(); }));
        EXPECT_TRUE(Poll().empty()); // the mock numbers its next activation like this one
    }
    EXPECT_EQ(Calls(AgentManagerPath, "Register").size(), 1u);
    // Our agent still answers for the second dial.
    dialUp_->Dial("T-DSL", "kunde", "zum dritten");
    // Counts on from the two dials of the loop: the mock's record is not cleared in between.
    ASSERT_TRUE(WaitUntil([&] { return Calls(NmPath, "ActivateConnection").size() == 3; }));
    const auto secrets = AskSecrets(dsl, "pppoe");
    ASSERT_TRUE(std::holds_alternative<TNmSettings>(secrets));
    EXPECT_EQ(std::get<TNmSettings>(secrets).value("pppoe").value("password"), "zum dritten");

    // A restarted NetworkManager knows no agent: it is registered with it once.
    ASSERT_TRUE(RestartNetworkManager()) << StartError();
    AddProfile(NmProfile("T-DSL", "pppoe"));
    EXPECT_TRUE(Poll().empty());
    // Counting starts again at 1 because the restarted mock has an empty record. For the same
    // reason the single Register below is a new one and not that from before the restart.
    for (std::size_t dial = 1; dial <= 2; ++dial) {
        dialUp_->Dial("T-DSL", "kunde", "geheim");
        ASSERT_TRUE(WaitUntil([&] { return Calls(NmPath, "ActivateConnection").size() == dial; }))
            << "dial " << dial << " after the restart";
    }
    EXPECT_EQ(Calls(AgentManagerPath, "Register").size(), 1u);
}

// If names were remembered by path across the restart, the active "LAN" would now pass for "T-DSL"
// and show up in the poll.
TEST_F(NetworkManagerLine, ARestartedNetworkManagersActivationsAreNamedByItsOwnProfiles) {
    AddProfile(NmProfile("T-DSL", "pppoe"));
    const QString lan = AddProfile(NmProfile("LAN", "802-3-ethernet"));
    AddActive(lan, "lan0", nm::ActiveActivated);
    EXPECT_TRUE(Poll().empty());

    // The new daemon gives the first of its own profiles the path the dial-up profile had.
    ASSERT_TRUE(RestartNetworkManager()) << StartError();
    const QString lanNow = AddProfile(NmProfile("LAN", "802-3-ethernet"));
    AddProfile(NmProfile("T-DSL", "pppoe"));
    AddActive(lanNow, "lan0", nm::ActiveActivated);
    EXPECT_TRUE(Poll().empty());
}

TEST_F(NetworkManagerLine, TellsWhetherNetworkManagerRuns) {
    EXPECT_TRUE(dialUp_->ServiceRunning());
    ASSERT_TRUE(StopNetworkManager());
    EXPECT_FALSE(dialUp_->ServiceRunning());
    ASSERT_TRUE(RestartNetworkManager()) << StartError();
    EXPECT_TRUE(dialUp_->ServiceRunning());
}

TEST_F(NetworkManagerLine, TheFactoryTakesNetworkManagerWhereItRunsAndNothingElsewhere) {
    AddProfile(NmProfile("T-DSL", "pppoe"));
    EXPECT_EQ(CreateDialUp({}, backendBus_)->Entries(), std::vector<std::string>{"T-DSL"});

    ASSERT_TRUE(StopNetworkManager());
    // Without the service the factory still returns an object to call. It answers with an empty
    // optional, and asking for "nm" by name changes nothing about that.
    EXPECT_FALSE(CreateDialUp({}, backendBus_)->Entries().has_value());
    EXPECT_FALSE(CreateDialUp(ParseDialUpChoice("nm"), backendBus_)->Entries().has_value());
}

} // namespace
} // namespace kostolux
