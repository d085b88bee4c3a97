// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program in this process against the real NetworkManager on a bus of the test's
// own: a metered veth profile that really connects, a PPPoE profile that fails at once for
// want of the kernel's PPP, and the daemon stopped and started again. The machine's network
// is the same afterwards.
#include "RealNetworkManager.h"

#include "ProgramRig.h"
#include "dialup/widgets/FrmPsw.h"
#include "platform/NetworkManagerDialUp.h"

#include <QDBusConnection>
#include <QLineEdit>
#include <regex>

namespace kostolux::test {
namespace {

constexpr const char* Testnetz = "Testnetz";
constexpr const char* ProgramBus = "kostolux-program-real-nm";

class RealNetworkManager : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = TRealNetworkManager::Unavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        networkBefore_ = MachineNetwork();
        const std::string problem = nm_.Start();
        ASSERT_EQ(problem, "");
        // The metered line that connects, and the DSL line that cannot.
        ASSERT_TRUE(nm_.AddMeteredVeth(Testnetz));
        ASSERT_TRUE(nm_.Nmcli(Words("connection add type pppoe con-name T-DSL ifname kxppp0"
                                    " pppoe.parent kxdsl0 pppoe.username kunde"
                                    " pppoe.password-flags 2 connection.autoconnect no")));
        bus_ = QDBusConnection::connectToBus(nm_.Address(), ProgramBus);
        ASSERT_TRUE(bus_.isConnected());
    }

    void TearDown() override {
        rig_.reset();
        bus_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(ProgramBus);
        nm_.Stop();
        if (!networkBefore_.empty()) {
            EXPECT_EQ(MachineNetwork(), networkBefore_);
        }
    }

    // The entries' sections; more of them (with their passwords) in entries.
    void StartProgram(const std::string& entries = "") {
        rig_->WriteIni(
            "[Konfiguration]\n[T-DSL]\nUserId=kunde\n1=" + rig_->ProtectedPassword("geheim") +
            "\n[Testnetz]\n1=" + rig_->ProtectedPassword("geheim") + "\n" + entries);
        rig_->Start(std::make_unique<TNetworkManagerDialUp>(bus_, 5000));
    }

    // Ticks, with the event loop between them, until the condition holds: as long as the
    // daemon takes on this machine (30 s at most), not a number of ticks that a loaded
    // machine runs through before the daemon has done its part.
    bool TickUntil(const std::function<bool()>& condition) {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > 30000)
                return false;
            Pump(150);
            rig_->Tick();
        }
        return true;
    }

    bool Counting() const { return rig_->Program().Counter().Counting(); }
    int LoggedLines() const {
        const std::string log = rig_->Log();
        return static_cast<int>(std::count(log.begin(), log.end(), '\n')) - 1;
    }
    void ExpectIdleMenu() const {
        EXPECT_NE(rig_->TopItem("Verbinden"), nullptr);
        EXPECT_EQ(rig_->HangUpItem(), nullptr);
    }

    TRealNetworkManager nm_;
    std::string networkBefore_;
    QDBusConnection bus_{QString()};
    std::unique_ptr<TProgramRig> rig_ = std::make_unique<TProgramRig>();
};

TEST_F(RealNetworkManager, AConnectionOfNmcliAndOneDialledFromTheMenuAreCountedAndLogged) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_NE(rig_->DialItem(Testnetz), nullptr);
    EXPECT_NE(rig_->DialItem("T-DSL"), nullptr);

    ASSERT_TRUE(nm_.Nmcli({"connection", "up", Testnetz})) << nm_.Log();
    ASSERT_TRUE(TickUntil([&] { return Counting(); }));
    rig_->Tick(3);
    ASSERT_TRUE(nm_.Nmcli({"connection", "down", Testnetz}));
    ASSERT_TRUE(TickUntil([&] { return !Counting(); }));
    ASSERT_TRUE(nm_.WatchAgentManager());
    const std::regex line(R"(Mo\. 15\.11\.1999 10:00:\d\d 10:00:\d\d 00:00:0[3-6] C V   1   0,12 )"
                          R"(Testnetz\r\n$)");
    EXPECT_TRUE(std::regex_search(rig_->Log(), line)) << rig_->Log();
    EXPECT_EQ(LoggedLines(), 1);
    ExpectIdleMenu();

    // Dialled by the program: NetworkManager brings it up, and "Verbindung beenden" takes it
    // down again.
    rig_->DialItem(Testnetz)->trigger();
    ASSERT_TRUE(TickUntil([&] { return Counting(); })) << nm_.Log();
    EXPECT_TRUE(nm_.Active(Testnetz));
    QAction* hangUp = rig_->HangUpItem();
    ASSERT_NE(hangUp, nullptr);
    rig_->Tick(2);
    hangUp->trigger();
    ASSERT_TRUE(TickUntil([&] { return !Counting() && !nm_.Active(Testnetz); }));
    EXPECT_EQ(LoggedLines(), 2);
    ExpectIdleMenu();
    EXPECT_TRUE(rig_->Messages().shown.empty());
    EXPECT_NE(nm_.Log().find("user-requested"), std::string::npos);

    // Dialled again: the daemon has our agent and would refuse it a second time.
    rig_->DialItem(Testnetz)->trigger();
    ASSERT_TRUE(TickUntil([&] { return Counting(); })) << nm_.Log();
    rig_->HangUpItem()->trigger();
    ASSERT_TRUE(TickUntil([&] { return !Counting() && !nm_.Active(Testnetz); }));
    EXPECT_EQ(LoggedLines(), 3);
    EXPECT_EQ(nm_.Watched("member=Register"), 1);
    EXPECT_EQ(nm_.Watched("AgentManager.PermissionDenied"), 0);
}

TEST_F(RealNetworkManager, APppoeDialFailingAtOnceShowsThePppReasonInTheBox) {
    if (!Installed("pppd"))
        GTEST_SKIP() << "pppd is not installed (Debian package ppp): NetworkManager fails "
                        "the dial before PPP";
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    rig_->DialItem("T-DSL")->trigger();
    ASSERT_TRUE(TickUntil([&] { return !rig_->Messages().shown.empty(); })) << nm_.Log();
    EXPECT_EQ(rig_->Messages().Texts(TFakeMessages::TKind::Error),
              std::vector<std::string>{"Das PPP-Verbindungsprotokoll wurde beendet."})
        << nm_.Log();
    rig_->Tick(2);
    ExpectIdleMenu();
    EXPECT_FALSE(Counting());
    EXPECT_EQ(LoggedLines(), 0);
}

TEST_F(RealNetworkManager, NetworkManagerStoppedDuringACountEndsItIsToldAndDialsAgainOnceBack) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(nm_.Nmcli({"connection", "up", Testnetz}));
    ASSERT_TRUE(TickUntil([&] { return Counting(); }));
    rig_->Tick(2);

    ASSERT_TRUE(nm_.StopDaemon());
    ASSERT_TRUE(TickUntil([&] { return !Counting(); }));
    EXPECT_EQ(LoggedLines(), 1) << rig_->Log();
    ASSERT_TRUE(
        TickUntil([&] { return rig_->Program().TrayIcon().ToolTip() == DialServiceGoneTooltip; }));
    ExpectIdleMenu();
    // A dial is refused with a box, before the password would be asked.
    rig_->DialItem(Testnetz)->trigger();
    EXPECT_EQ(rig_->Messages().Texts(TFakeMessages::TKind::Error),
              std::vector<std::string>{DialServiceGoneText});
    EXPECT_TRUE(rig_->Modals().Seen().empty());

    ASSERT_TRUE(nm_.StartDaemon()) << nm_.Log();
    ASSERT_TRUE(TickUntil([&] {
        return rig_->Program().TrayIcon().ToolTip() == DialServiceBackTooltip;
    })) << rig_->Program().TrayIcon().ToolTip();
    // The new daemon takes our agent and the dial.
    ASSERT_TRUE(nm_.WatchAgentManager());
    rig_->DialItem(Testnetz)->trigger();
    ASSERT_TRUE(TickUntil([&] { return Counting(); })) << nm_.Log();
    EXPECT_EQ(nm_.Watched("member=Register"), 1);
    EXPECT_EQ(nm_.Watched("AgentManager.PermissionDenied"), 0);
    rig_->HangUpItem()->trigger();
    ASSERT_TRUE(TickUntil([&] { return !Counting(); }));
    EXPECT_EQ(LoggedLines(), 2);
    EXPECT_EQ(rig_->Messages().shown.size(), 1u);
}

TEST_F(RealNetworkManager, TheDaemonTakesAnEntrysLoginFromOurAgentAndKeepsNothingOfIt) {
    // A metered wired line with an 802.1X login whose password only an agent gives: the
    // daemon asks for it before it needs anything this machine lacks (the supplicant).
    ASSERT_TRUE(nm_.Nmcli(Words("connection add type ethernet con-name Glasfaser ifname kxdsl1"
                                " connection.metered yes connection.autoconnect no"
                                " 802-1x.eap peap 802-1x.phase2-auth mschapv2"
                                " 802-1x.identity kunde 802-1x.password-flags 2"
                                " ipv4.method manual ipv4.addresses 10.97.0.1/24"
                                " ipv6.method disabled")));
    ASSERT_NO_FATAL_FAILURE(StartProgram(
        "[Glasfaser]\nUserId=kunde\n1=" + rig_->ProtectedPassword("Sesam öffne dich") + "\n"));
    rig_->DialItem("Glasfaser")->trigger();
    ASSERT_TRUE(TickUntil([&] { return !rig_->Messages().shown.empty(); })) << nm_.Log();
    const std::string log = nm_.Log();
    EXPECT_NE(log.find("(kxdsl1): Activation: (ethernet) asking for new secrets"),
              std::string::npos)
        << log;
    // Given them, it went on to the supplicant; refused, it would have failed for want of them.
    EXPECT_NE(log.find("(kxdsl1): Activation: (ethernet) connection 'Glasfaser' requires no "
                       "security. No secrets needed."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("reason 'no-secrets'"), std::string::npos) << log;
    EXPECT_NE(rig_->Messages().Texts(TFakeMessages::TKind::Error),
              std::vector<std::string>{DialErrorText(691)});
    // Nothing of the password stays with the profile.
    const std::string stored = nm_.Keyfile("Glasfaser");
    EXPECT_NE(stored.find("[802-1x]"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("Sesam"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("password="), std::string::npos) << stored;
}

} // namespace
} // namespace kostolux::test
