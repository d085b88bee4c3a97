// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program watching NetworkManager: python3-dbusmock's template plays it on a
// private bus, and the test drives the activation's states through the mock.
#include "NetworkManagerMock.h"
#include "ProgramRig.h"
#include "dialup/widgets/FrmPsw.h"
#include "dialup/widgets/FrmRedial.h"
#include "platform/NetworkManagerDialUp.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kostolux::test {
namespace {

// Checks what a user sees of a dial-up line, in labels, tray icon, menu, log and boxes, while the
// activation behind it comes, fails or goes. The fixture starts the mock, adds the profiles and
// owns the rig; a test changes the mock's state, and a rig Tick lets the program notice and react.
// The rig's clock starts at 10:00:00 on 15.11.1999 and moves 988 ms a Tick, so log lines can be
// compared literally. Calls to the mock cross a process border, so tests wait for them with
// WaitUntil before reading its record.
constexpr const char* NoAnswerText = "Die Gegenstelle antwortet nicht.";
constexpr const char* PppEndedText = "Das PPP-Verbindungsprotokoll wurde beendet.";

class NetworkManagerProgram : public ::testing::Test, protected TNetworkManagerMock {
protected:
    void SetUp() override {
        ASSERT_TRUE(Start()) << StartError();
        // A named connection for the program alone, so that TearDown can close it by that name.
        programBus_ = QDBusConnection::connectToBus(Address(), QStringLiteral("kostolux-program"));
        ASSERT_TRUE(programBus_.isConnected());
        dsl_ = AddProfile(NmProfile("T-DSL", "pppoe"));
        AddProfile(NmProfile("LAN", "802-3-ethernet")); // not dialled: no entry
    }

    void TearDown() override {
        // The order matters: the program goes first because it uses the bus, then our own handle,
        // because Qt keeps a connection open while a QDBusConnection still refers to it. The bus
        // itself stops last.
        rig_.reset();
        programBus_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("kostolux-program"));
        Stop();
    }

    // The settings land inside [Konfiguration], so each must end in a line break, or the [T-DSL]
    // header would be glued to the last one. The stored password lets a dial go ahead without
    // asking for it.
    void StartProgram(const std::string& settings = "") {
        rig_->WriteIni("[Konfiguration]\nSignalAuflegen=1\n" + settings +
                       "[T-DSL]\n1=" + rig_->ProtectedPassword("geheim") + "\n");
        rig_->Start(std::make_unique<TNetworkManagerDialUp>(programBus_, 2000));
    }

    // The modem reports no carrier and NetworkManager drops the activation, without a
    // signal: the reason can only come from the device.
    void FailWithNoCarrier() {
        // The reason is set before the activation goes, so that it is already there when the
        // program notices the loss.
        SetProperty(
            Device(), DeviceInterface, "StateReason",
            QVariant::fromValue(TStateReason{nm::DeviceFailed, nm::DeviceReasonModemNoCarrier}));
        SetProperty(NmPath, Nm, "ActiveConnections", QVariant::fromValue(QList<QDBusObjectPath>{}));
    }

    // Dialling is not yet online: the menu already offers to hang up, but no count runs, so cost
    // and time stand at zero.
    void ExpectDialling() const {
        EXPECT_EQ(rig_->Label("LblProduct"), "Verbinde...");
        EXPECT_EQ(rig_->Program().TrayIcon().Icon(), TTrayState::Red);
        EXPECT_EQ(rig_->Label("LblBetrag"), "0,00");
        EXPECT_EQ(rig_->Label("LblZeit"), "00:00:00");
        EXPECT_NE(rig_->HangUpItem(), nullptr);
        EXPECT_FALSE(rig_->Program().Counter().Counting());
    }

    void ExpectIdle() const {
        EXPECT_EQ(rig_->Label("LblProduct"), "Kostolux Pro");
        EXPECT_FALSE(rig_->Main().ProductRed());
        EXPECT_EQ(rig_->Program().TrayIcon().Icon(), TTrayState::Black);
        EXPECT_NE(rig_->TopItem("Verbinden"), nullptr);
        EXPECT_EQ(rig_->HangUpItem(), nullptr);
    }

    std::unique_ptr<TProgramRig> rig_ = std::make_unique<TProgramRig>();
    // QDBusConnection has no default constructor; this one stays unconnected until SetUp.
    QDBusConnection programBus_{QString()};
    QString dsl_;
};

TEST_F(NetworkManagerProgram, AnotherDiallersActivationIsShownCountedAndLoggedWhenItEnds) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_NE(rig_->DialItem("T-DSL"), nullptr);
    EXPECT_EQ(rig_->DialItem("LAN"), nullptr);

    // The program did not ask for this activation, so all it shows from here on comes from
    // watching the bus.
    const QString active = AddActive(dsl_, "dsl0", nm::ActiveActivating);
    rig_->Tick();
    ExpectDialling();
    EXPECT_EQ(rig_->Sound().beeps, 0);

    SetProperty(active, ActiveInterface, "State", QVariant::fromValue(nm::ActiveActivated));
    rig_->Tick();
    ASSERT_TRUE(rig_->Program().Counter().Counting());
    EXPECT_EQ(rig_->Sound().beeps, 1); // the login signal
    EXPECT_EQ(rig_->Label("LblProduct"), "Kostolux Pro");
    // The entry is begun at the login and completed at the end, so for now it stops after the
    // login time, without a line break.
    EXPECT_EQ(rig_->Log(), std::string(LogHeaderLine) + "Mo. 15.11.1999 10:00:01 ");

    rig_->Tick(2);
    // The reason, a disconnect by the user, goes out before the activation is removed; this end is
    // no failure and must bring up no box.
    EmitSignal(active, ActiveInterface, "uu", {nm::ActiveDeactivated, nm::ReasonUserDisconnected});
    RemoveActive(active);
    rig_->Tick();
    EXPECT_FALSE(rig_->Program().Counter().Counting());
    // The second tick, at 10:00:01.976, logs in. The fourth, at 10:00:03.952, is the last with the
    // line up, and the fifth, at 10:00:04.940, finds it gone. The logout is therefore 10:00:03,
    // the time of the fourth tick, not of the one that noticed the end.
    EXPECT_EQ(rig_->Log(),
              std::string(LogHeaderLine) +
                  "Mo. 15.11.1999 10:00:01 10:00:03 00:00:02 C V   1   0,12 T-DSL\r\n");
    ExpectIdle();
    EXPECT_EQ(rig_->Sound().beeps, 2); // "Nach Verbindungsende"
    EXPECT_TRUE(rig_->Messages().shown.empty());
}

TEST_F(NetworkManagerProgram, DialledAndHungUpFromTheMenu) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    QAction* item = rig_->DialItem("T-DSL");
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "ActivateConnection").empty(); }));
    EXPECT_EQ(PathOf(Calls(NmPath, "ActivateConnection")[0].value(0)), dsl_);

    // The mock's activation is up at once: first seen connected, logged in a tick later.
    rig_->Tick();
    ExpectDialling();
    rig_->Tick();
    ASSERT_TRUE(rig_->Program().Counter().Counting());

    QAction* hangUp = rig_->HangUpItem();
    ASSERT_NE(hangUp, nullptr);
    hangUp->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "DeactivateConnection").empty(); }));
    rig_->Tick();
    EXPECT_FALSE(rig_->Program().Counter().Counting());
    // Only the tail is compared; the line break in it shows that the entry was completed.
    EXPECT_NE(rig_->Log().find("0,12 T-DSL\r\n"), std::string::npos) << rig_->Log();
    ExpectIdle();
    // The tick that saw the line end must not hang up a second time.
    EXPECT_EQ(Calls(NmPath, "DeactivateConnection").size(), 1u);
}

TEST_F(NetworkManagerProgram, AFailureWithRedialShowsTheReasonAndDialsTheEntryAgain) {
    // Without these two settings the same failure ends in an error box, as the next test shows.
    ASSERT_NO_FATAL_FAILURE(StartProgram("WahlWdh=1\nWahlWdhInt=30\n"));
    AddActive(dsl_, "dsl0", nm::ActiveActivating);
    rig_->Tick();
    ExpectDialling();

    std::string errorText;
    // Registered before the failure, because the dialog opens inside the Tick and holds it until
    // it is answered. A dialog nobody expects is rejected by the rig. The text is copied out here,
    // while the dialog certainly exists.
    rig_->Modals().Expect("FrmRedial", [&](QDialog& dialog) {
        auto& redial = static_cast<TFrmRedial&>(dialog);
        errorText = redial.Memo1()->toPlainText().toStdString();
        redial.BtnRedial()->click();
    });
    FailWithNoCarrier();
    rig_->Tick();
    EXPECT_EQ(rig_->Modals().Seen(), std::vector<std::string>{"FrmRedial"});
    EXPECT_EQ(errorText, NoAnswerText);
    // Dialled by another program, redialled as the first entry.
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "ActivateConnection").empty(); }));
    EXPECT_EQ(PathOf(Calls(NmPath, "ActivateConnection")[0].value(0)), dsl_);

    // As after a dial from the menu, one tick sees the new activation and the next one starts the
    // count.
    rig_->Tick(2);
    EXPECT_TRUE(rig_->Program().Counter().Counting());
    EXPECT_TRUE(rig_->Messages().shown.empty());
    EXPECT_TRUE(rig_->Modals().Unexpected().empty());
}

TEST_F(NetworkManagerProgram, AFailureWithoutRedialShowsTheErrorBoxAndDialsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    AddActive(dsl_, "dsl0", nm::ActiveActivating);
    rig_->Tick();
    ExpectDialling();

    FailWithNoCarrier();
    rig_->Tick();
    // The fake message box only records its text, so unlike the redial dialog it needs no answer
    // prepared.
    EXPECT_EQ(rig_->Messages().Texts(TFakeMessages::TKind::Error),
              std::vector<std::string>{NoAnswerText});
    EXPECT_TRUE(rig_->Modals().Seen().empty());
    rig_->Tick();
    ExpectIdle();
    EXPECT_FALSE(rig_->Program().Counter().Counting());
    EXPECT_TRUE(Calls(NmPath, "ActivateConnection").empty());
    // An entry is begun at the login, so a dial that never got that far leaves just the header.
    EXPECT_EQ(rig_->Log(), LogHeaderLine);
}

// NetworkManager's PPPoE without the kernel's PPP: the activation our dial started fails a few
// milliseconds after it was answered and is gone before the next tick, whose program has
// the answer and the signals by then.
void DialAndFailAtOnce(TNetworkManagerMock& mock, TProgramRig& rig, const QString& profile,
                       const QDBusConnection& programBus) {
    // Set before the dial, since the activation fails as soon as it is made.
    mock.FailActivationsOf(profile, nm::DeviceReasonPppFailed);
    QAction* item = rig.DialItem("T-DSL");
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !mock.Calls(NmPath, "ActivateConnection").empty(); }));
    // The list is empty before the dial as well, so this wait means something only after the one
    // for the call.
    ASSERT_TRUE(WaitUntil([&] { return mock.ActiveConnectionPaths().isEmpty(); }));
    // An empty list in the mock does not tell what the program's own connection has received, so
    // that one has to catch up too.
    ASSERT_TRUE(CatchUp(programBus));
}

TEST_F(NetworkManagerProgram, OurDialFailingAtOnceShowsItsDevicesReasonInTheBox) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // A failed ASSERT leaves only the helper it stands in; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(DialAndFailAtOnce(*this, *rig_, dsl_, programBus_));
    rig_->Tick();
    EXPECT_EQ(rig_->Messages().Texts(TFakeMessages::TKind::Error),
              std::vector<std::string>{PppEndedText});
    rig_->Tick();
    ExpectIdle();
    EXPECT_EQ(Calls(NmPath, "ActivateConnection").size(), 1u);
}

TEST_F(NetworkManagerProgram, OurDialFailingAtOnceShowsItsDevicesReasonInTheRedialDialog) {
    ASSERT_NO_FATAL_FAILURE(StartProgram("WahlWdh=1\nWahlWdhInt=30\n"));
    std::string errorText;
    rig_->Modals().Expect("FrmRedial", [&](QDialog& dialog) {
        auto& redial = static_cast<TFrmRedial&>(dialog);
        errorText = redial.Memo1()->toPlainText().toStdString();
        // Cancelling ends the matter here, so no second dial follows.
        redial.BtnCancel()->click();
    });
    ASSERT_NO_FATAL_FAILURE(DialAndFailAtOnce(*this, *rig_, dsl_, programBus_));
    rig_->Tick();
    EXPECT_EQ(rig_->Modals().Seen(), std::vector<std::string>{"FrmRedial"});
    EXPECT_EQ(errorText, PppEndedText);
    EXPECT_TRUE(rig_->Messages().shown.empty());
}

TEST_F(NetworkManagerProgram, ADialThePolicyRefusesIsToldInTheBox) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    RefuseActivationsOf(dsl_);
    rig_->DialItem("T-DSL")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "ActivateConnection").empty(); }));
    ASSERT_TRUE(CatchUp(programBus_));
    rig_->Tick();
    EXPECT_EQ(
        rig_->Messages().Texts(TFakeMessages::TKind::Error),
        std::vector<std::string>{"Zugriff verweigert: Sie dürfen diese Verbindung nicht wählen."});
    rig_->Tick(2);
    ExpectIdle();
    // Two more ticks have not repeated the box: the refusal is told once.
    EXPECT_EQ(rig_->Messages().shown.size(), 1u);
    EXPECT_TRUE(ActiveConnectionPaths().isEmpty());
}

TEST_F(NetworkManagerProgram,
       AStoppedNetworkManagerIsToldOnceAndADialSaysSoWithoutAskingThePassword) {
    // No stored password: a dial would ask for it.
    rig_->WriteIni("[Konfiguration]\n[T-DSL]\n");
    rig_->Start(std::make_unique<TNetworkManagerDialUp>(programBus_, 2000));
    rig_->Tick();
    // Kept to show below that the tooltip after the return is a message of its own and not the
    // usual idle text.
    const std::string idleTip = rig_->Program().TrayIcon().ToolTip();

    ASSERT_TRUE(StopNetworkManager());
    rig_->Tick();
    EXPECT_EQ(rig_->Program().TrayIcon().ToolTip(), DialServiceGoneTooltip);
    rig_->Tick(2);
    QAction* item = rig_->DialItem("T-DSL");
    ASSERT_NE(item, nullptr);
    // The entry stays enabled while the service is gone, so that choosing it can explain why
    // nothing is dialled.
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    // Exactly one box, from the dial: the loss itself was told in the tooltip alone, even over
    // several ticks.
    EXPECT_EQ(rig_->Messages().Texts(TFakeMessages::TKind::Error),
              std::vector<std::string>{DialServiceGoneText});
    EXPECT_TRUE(rig_->Modals().Seen().empty());
    EXPECT_EQ(rig_->HangUpItem(), nullptr);

    // Back, and the entry dials again on the new NetworkManager, with our agent.
    ASSERT_TRUE(RestartNetworkManager()) << StartError();
    // The restarted mock needs the profile again before the menu can dial it.
    AddProfile(NmProfile("T-DSL", "pppoe"));
    rig_->Tick();
    EXPECT_EQ(rig_->Program().TrayIcon().ToolTip(), DialServiceBackTooltip);
    EXPECT_NE(idleTip, DialServiceBackTooltip);
    rig_->Modals().Expect("FrmPsw", [](QDialog& dialog) {
        static_cast<TFrmPsw&>(dialog).EdtPsw()->setText("geheim");
        dialog.accept();
    });
    rig_->DialItem("T-DSL")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !Calls(NmPath, "ActivateConnection").empty(); }));
    // An agent is known only to the NetworkManager it registered with, so the program has to
    // register anew after a restart.
    EXPECT_EQ(Calls(AgentManagerPath, "Register").size(), 1u);
    // Still the one box from the dial during the outage; the second dial added none.
    EXPECT_EQ(rig_->Messages().Texts(TFakeMessages::TKind::Error).size(), 1u);
    EXPECT_TRUE(rig_->Modals().Unexpected().empty());
}

} // namespace
} // namespace kostolux::test
