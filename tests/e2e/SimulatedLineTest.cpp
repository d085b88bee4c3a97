// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program against the simulated line: dialling from the popup menu, the count and
// its log line, failures with and without redial, automatic hang-up and the programs started
// with a connection. The line's clock is the program's clock, so every step is one tick.
#include "ProgramRig.h"
#include "dialup/widgets/FrmRedial.h"
#include "platform/SimulatedDialUp.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <regex>

namespace kostolux::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* NoAnswerText = "Die Gegenstelle antwortet nicht.";
// The count of the connection dialled at 10:00:00 and connected a second later, ended by the
// poll four ticks after the login.
constexpr const char* DemoLogLine =
    "Mo. 15.11.1999 10:00:01 10:00:04 00:00:03 C V   1   0,12 Demo\r\n";

// A program's five profile keys from the first key on.
std::string ProgramKeys(int first, const fs::path& file, const char* moment, const char* close,
                        const char* parameters) {
    const auto key = [first](int n) { return std::to_string(first + n) + "="; };
    return key(0) + file.string() + "\n" + key(1) + moment + "\n" + key(2) + "0\n" + key(3) +
           close + "\n" + key(4) + parameters + "\n";
}

class SimulatedLineProgram : public ::testing::Test {
protected:
    void TearDown() override {
        // Programs left running by the program, and those that outlive it by design.
        for (const char* file : {"A.pid", "B.pid"}) {
            for (const pid_t pid : ReadPids(rig_.File(file))) {
                if (ProcessAlive(pid) &&
                    ReadBytes("/proc/" + std::to_string(pid) + "/cmdline").starts_with("sleep"))
                    ::kill(pid, SIGKILL);
            }
        }
    }

    // Two entries of the line, both with a password that their profiles hold; settings are
    // lines of the section "Konfiguration", the programs lines of a profile's section.
    void Start(const std::string& settings = "", const std::string& demoPrograms = "",
               const std::string& besetztPrograms = "", int besetztFails = 678) {
        fs::create_directory(Line());
        WriteBytes(Line() / "entries", "Demo\tconnect=1\tpassword=geheim\n"
                                       "Besetzt\tconnect=2\tfail=" +
                                           std::to_string(besetztFails) + "\tpassword=geheim\n");
        const std::string password = rig_.ProtectedPassword("geheim");
        ASSERT_FALSE(password.empty());
        rig_.WriteIni(iniMark_ + "[Konfiguration]\nSignalAuflegen=1\n" + settings +
                      "[Demo]\n1=" + password + "\n" + demoPrograms + "[Besetzt]\n1=" + password +
                      "\n" + besetztPrograms);
        TProgramRig& rig = rig_;
        const fs::path line = Line();
        rig_.Start(std::make_unique<TSimulatedDialUp>(line, [&rig] { return rig.UnixSeconds(); }));
    }

    fs::path Line() const { return rig_.File("line"); }
    // The byte-order mark makes the INI file UTF-8, for names beyond Windows-1252.
    std::string iniMark_;
    std::string Connections() const { return ReadBytes(Line() / "connections"); }
    // As another dialler would: the whole file at once.
    void WriteConnections(const std::string& text) const {
        WriteBytes(Line() / "connections.new", text);
        fs::rename(Line() / "connections.new", Line() / "connections");
    }
    std::string LineOf(const char* entry, const char* state) const {
        return std::string(entry) + "\t" + state + "\t0\t" + std::to_string(rig_.UnixSeconds()) +
               "\n";
    }

    void Dial(const char* entry) {
        QAction* item = rig_.DialItem(QString::fromUtf8(entry));
        ASSERT_NE(item, nullptr) << entry << " is not in \"Verbinden\"";
        item->trigger();
    }

    void ExpectIdleMenu() const {
        EXPECT_NE(rig_.TopItem("Verbinden"), nullptr);
        EXPECT_EQ(rig_.HangUpItem(), nullptr);
        EXPECT_FALSE(rig_.Menu().MnuAutoHang()->isVisible());
    }

    void ExpectConnectedMenu() const {
        EXPECT_EQ(rig_.TopItem("Verbinden"), nullptr);
        EXPECT_NE(rig_.HangUpItem(), nullptr);
        EXPECT_TRUE(rig_.Menu().MnuAutoHang()->isVisible());
    }

    void ExpectNoConnectionShown() const {
        EXPECT_EQ(rig_.Label("LblProduct"), "Kostolux Pro");
        EXPECT_FALSE(rig_.Main().ProductRed());
        EXPECT_EQ(rig_.Program().TrayIcon().Icon(), TTrayState::Black);
        EXPECT_EQ(rig_.Program().TrayIcon().ToolTip(), "Kostolux Pro");
        EXPECT_TRUE(rig_.Main().BtnStartStop()->isEnabled());
        ExpectIdleMenu();
    }

    // The process number of the only start of a program that writes it to file.
    pid_t OnlyStart(const char* file) const {
        EXPECT_TRUE(WaitFor([&] { return !ReadPids(rig_.File(file)).empty(); }))
            << file << " was never written: the program did not start";
        const auto pids = ReadPids(rig_.File(file));
        EXPECT_EQ(pids.size(), 1u) << "started more than once";
        return pids.empty() ? 0 : pids.front();
    }

    TProgramRig rig_;
};

TEST_F(SimulatedLineProgram, ADialFromTheMenuIsShownCountedAndLoggedOnceTheLineIsGone) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Figures of an earlier count, which the first sight of the connection resets.
    rig_.Main().SetLabel(TLabel::Betrag, "3,48");
    rig_.Main().SetLabel(TLabel::Einheiten, "29");
    rig_.Main().SetLabel(TLabel::Zeit, "00:43:30");
    rig_.Main().SetLabel(TLabel::CountDown, "1:12");
    ExpectIdleMenu();

    Dial("Demo");
    EXPECT_EQ(Connections(), LineOf("Demo", "connecting"));
    EXPECT_TRUE(rig_.Modals().Seen().empty()); // the stored password asks nothing
    const std::string connectingLine = Connections();

    rig_.Tick();
    EXPECT_EQ(Connections(), connectingLine);
    EXPECT_EQ(rig_.Label("LblProduct"), "Verbinde...");
    EXPECT_TRUE(rig_.Main().ProductRed());
    EXPECT_EQ(rig_.Program().TrayIcon().Icon(), TTrayState::Red);
    EXPECT_EQ(rig_.Program().TrayIcon().ToolTip(), "Verbinde...");
    EXPECT_EQ(rig_.Label("LblBetrag"), "0,00");
    EXPECT_EQ(rig_.Label("LblEinheiten"), "0");
    EXPECT_EQ(rig_.Label("LblZeit"), "00:00:00");
    EXPECT_EQ(rig_.Label("LblCountDown"), "0:00");
    EXPECT_FALSE(rig_.Main().BtnStartStop()->isEnabled());
    ExpectConnectedMenu();
    EXPECT_FALSE(rig_.Program().Counter().Counting());
    EXPECT_EQ(rig_.Sound().beeps, 0);

    rig_.Tick(); // the line's second has passed: connected
    EXPECT_NE(Connections().find("Demo\tconnected\t0\t"), std::string::npos) << Connections();
    EXPECT_EQ(rig_.Sound().beeps, 1); // "Nach erfolgreicher Netzwerkanmeldung"
    ASSERT_TRUE(rig_.Program().Counter().Counting());
    EXPECT_FALSE(rig_.Program().Counter().ManualCount());
    EXPECT_EQ(rig_.Label("LblProduct"), "Kostolux Pro");
    EXPECT_TRUE(rig_.Main().ProductRed());
    EXPECT_EQ(rig_.Label("LblEinheiten"), "1");
    EXPECT_EQ(rig_.Label("LblBetrag"), "0,12");
    EXPECT_EQ(rig_.Log(), std::string(LogHeaderLine) + "Mo. 15.11.1999 10:00:01 ");
    EXPECT_TRUE(fs::exists(rig_.File("kostolux.ERR")));

    rig_.Tick(3);
    EXPECT_TRUE(rig_.Program().Counter().Counting());
    WriteConnections("");
    rig_.Tick();
    EXPECT_FALSE(rig_.Program().Counter().Counting());
    EXPECT_EQ(rig_.Log(), std::string(LogHeaderLine) + DemoLogLine);
    EXPECT_FALSE(fs::exists(rig_.File("kostolux.ERR")));
    ExpectNoConnectionShown();
    EXPECT_EQ(rig_.Label("LblEinheiten"), "1"); // the figures stay
    EXPECT_EQ(rig_.Sound().beeps, 2);           // "Nach Verbindungsende", once

    rig_.Tick(2);
    EXPECT_EQ(rig_.Sound().beeps, 2);
    EXPECT_EQ(rig_.Log(), std::string(LogHeaderLine) + DemoLogLine);
    EXPECT_TRUE(rig_.Messages().shown.empty());
    EXPECT_TRUE(rig_.Modals().Unexpected().empty());
}

TEST_F(SimulatedLineProgram,
       AFailureWithRedialDialsAgainAndKeepsTheProgramsUntilTheRedialIsCancelled) {
    const fs::path a = WritePidScript(rig_.File("a.sh"));
    ASSERT_NO_FATAL_FAILURE(
        Start("WahlWdh=1\nWahlWdhInt=30\n", "", ProgramKeys(5, a, "0", "1", "A.pid")));

    Dial("Besetzt");
    rig_.Tick(); // dialling seen: A starts
    const pid_t programA = OnlyStart("A.pid");
    EXPECT_TRUE(ProcessAlive(programA));
    EXPECT_EQ(rig_.Label("LblProduct"), "Verbinde...");
    rig_.Tick();

    std::string errorText;
    std::string lineDuringDialog = "not asked";
    bool aliveDuringDialog = false;
    rig_.Modals().Expect("FrmRedial", [&](QDialog& dialog) {
        auto& redial = static_cast<TFrmRedial&>(dialog);
        errorText = redial.Memo1()->toPlainText().toStdString();
        lineDuringDialog = Connections();
        aliveDuringDialog = ProcessAlive(programA);
        redial.BtnRedial()->click();
    });
    rig_.Tick(); // the dial fails: redial dialog, "&Sofort wählen"
    EXPECT_EQ(rig_.Modals().Seen(), std::vector<std::string>{"FrmRedial"});
    EXPECT_EQ(errorText, NoAnswerText);
    EXPECT_EQ(lineDuringDialog, ""); // hung up before the dialog
    EXPECT_TRUE(aliveDuringDialog);
    EXPECT_EQ(Connections(), LineOf("Besetzt", "connecting")); // dialled again
    EXPECT_FALSE(rig_.Program().Counter().Counting());

    rig_.Tick(); // the new dial seen: A is not started a second time
    EXPECT_EQ(rig_.Label("LblProduct"), "Verbinde...");
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadPids(rig_.File("A.pid")).size(), 1u);
    EXPECT_TRUE(ProcessAlive(programA));

    rig_.Modals().Expect("FrmRedial", [](QDialog& dialog) {
        static_cast<TFrmRedial&>(dialog).BtnCancel()->click();
    });
    rig_.Tick(); // fails again: "&Abbrechen"
    EXPECT_EQ(rig_.Modals().Seen().size(), 2u);
    EXPECT_TRUE(rig_.Modals().AllAnswered());
    EXPECT_EQ(Connections(), "");
    EXPECT_TRUE(WaitFor([&] { return !ProcessAlive(programA); })) << "A was not ended";

    rig_.Tick();
    ExpectNoConnectionShown();
    EXPECT_EQ(ReadPids(rig_.File("A.pid")).size(), 1u);
    EXPECT_EQ(rig_.Log(), LogHeaderLine); // nothing was counted
    EXPECT_TRUE(rig_.Messages().shown.empty());
    EXPECT_TRUE(rig_.Modals().Unexpected().empty());
}

// The failed entry's name was taken when its dial was first seen; the manual count after the
// given-up redial is nobody's connection, in its crash marker as in its line.
TEST_F(SimulatedLineProgram, AManualCountAfterAGivenUpRedialBearsNoEntrysName) {
    ASSERT_NO_FATAL_FAILURE(Start("WahlWdh=1\nWahlWdhInt=30\n"));
    Dial("Besetzt");
    rig_.Tick(2);
    rig_.Modals().Expect("FrmRedial", [](QDialog& dialog) {
        static_cast<TFrmRedial&>(dialog).BtnCancel()->click();
    });
    rig_.Tick(); // fails: "&Abbrechen"
    ASSERT_TRUE(rig_.Modals().AllAnswered());
    rig_.Tick();
    ExpectNoConnectionShown();

    rig_.Main().BtnStartStop()->click();
    rig_.Tick(2);
    const std::string marker = ReadBytes(rig_.File("kostolux.ERR"));
    EXPECT_TRUE(std::regex_match(marker, std::regex(R"(10:00:0\d 00:00:0\d C V   1   0,12\r\n)")))
        << marker;
    rig_.Main().BtnStartStop()->click();
    const std::string log = rig_.Log();
    EXPECT_TRUE(std::regex_match(
        log, std::regex(std::string(LogHeaderLine) +
                        R"(Mo\. 15\.11\.1999 10:00:0\d 10:00:0\d 00:00:0\d C V   1   0,12\r\n)")))
        << log;
    EXPECT_TRUE(rig_.Modals().Unexpected().empty());
}

// The name of a manual count is asked while another dialler's connection comes up: the two
// counts stay two lines, the second begun once the first is complete.
TEST_F(SimulatedLineProgram, AConnectionThatComesUpWhileTheNameIsAskedIsCountedOnALineOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(Start("NameManuell=1\n"));
    rig_.Main().BtnStartStop()->click();
    rig_.Tick(3);

    bool markerDuringPrompt = true;
    rig_.Modals().Expect("FrmQryName", [&](QDialog& dialog) {
        WriteConnections(LineOf("Demo", "connected"));
        rig_.Tick(3); // the ticks of the real timer while the question is open
        markerDuringPrompt =
            fs::exists(rig_.File("kostolux.ERR")) && rig_.Program().Counter().Counting();
        QLineEdit* field = dialog.findChild<QComboBox*>("CbxName")->lineEdit();
        QTest::keyClicks(field, "Manual1");
        QTest::keyClick(field, Qt::Key_Return);
    });
    rig_.Main().BtnStartStop()->click();
    ASSERT_TRUE(rig_.Modals().AllAnswered());
    EXPECT_FALSE(markerDuringPrompt) << "a count began inside the stop";
    const std::string manualLine =
        "Mo. 15.11.1999 10:00:00 10:00:02 00:00:02 C V   1   0,12 Manual1\r\n";
    EXPECT_EQ(rig_.Log(), LogHeaderLine + manualLine);

    rig_.Tick(2); // seen, then logged in: the count of Demo begins
    ASSERT_TRUE(rig_.Program().Counter().Counting());
    EXPECT_TRUE(fs::exists(rig_.File("kostolux.ERR")));
    rig_.Tick(3);
    WriteConnections("");
    rig_.Tick();
    EXPECT_FALSE(rig_.Program().Counter().Counting());
    const std::string log = rig_.Log();
    ASSERT_TRUE(log.starts_with(LogHeaderLine + manualLine)) << log;
    const std::string second = log.substr(std::string(LogHeaderLine).size() + manualLine.size());
    EXPECT_TRUE(std::regex_match(
        second,
        std::regex(
            R"(Mo\. 15\.11\.1999 10:00:\d\d 10:00:\d\d 00:00:0[2-4] C V   1   0,12 Demo\r\n)")))
        << second;
    EXPECT_FALSE(fs::exists(rig_.File("kostolux.ERR")));
    EXPECT_TRUE(rig_.Modals().Unexpected().empty());
}

struct TFailureCase {
    const char* what;
    bool showErrors;
    std::vector<std::string> errorBoxes;
    int code = 678;
};

void PrintTo(const TFailureCase& c, std::ostream* out) {
    *out << c.what;
}

class SimulatedLineProgramFailure : public SimulatedLineProgram,
                                    public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(SimulatedLineProgramFailure, WithoutRedialHangsUpEndsProgramAAndReportsAsSet) {
    const fs::path a = WritePidScript(rig_.File("a.sh"));
    ASSERT_NO_FATAL_FAILURE(
        Start(std::string("WahlWdh=0\nFehlerZeigen=") + (GetParam().showErrors ? "1" : "0") + "\n",
              "", ProgramKeys(5, a, "0", "1", "A.pid"), GetParam().code));

    Dial("Besetzt");
    rig_.Tick();
    const pid_t programA = OnlyStart("A.pid");
    rig_.Tick(2); // fails on the second of these
    EXPECT_EQ(rig_.Messages().Texts(TFakeMessages::TKind::Error), GetParam().errorBoxes);
    EXPECT_EQ(Connections(), "");
    EXPECT_TRUE(WaitFor([&] { return !ProcessAlive(programA); })) << "A was not ended";
    EXPECT_TRUE(rig_.Modals().Seen().empty());

    rig_.Tick();
    ExpectNoConnectionShown();
    EXPECT_EQ(Connections(), ""); // not dialled again
    EXPECT_EQ(rig_.Log(), LogHeaderLine);
}

INSTANTIATE_TEST_SUITE_P(Settings, SimulatedLineProgramFailure,
                         ::testing::Values(TFailureCase{"error_box", true, {NoAnswerText}},
                                           TFailureCase{"silent", false, {}},
                                           // The line's own text, not an empty box.
                                           TFailureCase{"unknown_code",
                                                        true,
                                                        {"Unbekannter Fehler (Code 12345)"},
                                                        12345}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SimulatedLineProgram, AutomaticHangUpAfterOneMinuteEndsTheConnectionAndItsCount) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Dial("Demo");
    rig_.Tick(2);
    ASSERT_TRUE(rig_.Program().Counter().Counting());

    std::string secondPreset;
    rig_.Modals().Expect("InputBox", [](QDialog& box) {
        auto& input = static_cast<QInputDialog&>(box);
        input.setTextValue("eine");
        input.accept();
    });
    rig_.Modals().Expect("InputBox", [&](QDialog& box) {
        auto& input = static_cast<QInputDialog&>(box);
        secondPreset = input.textValue().toStdString();
        input.setTextValue("1");
        input.accept();
    });
    QAction* autoHang = rig_.Menu().MnuAutoHang();
    autoHang->trigger();
    EXPECT_EQ(rig_.Modals().Seen(), (std::vector<std::string>{"InputBox", "InputBox"}));
    EXPECT_EQ(secondPreset, "eine"); // the wrong input is offered again
    EXPECT_EQ(autoHang->text(), "&Automatisch Auflegen (1)");
    EXPECT_TRUE(autoHang->isChecked());
    QTimer* timer = rig_.TmrHangUp();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 60000);

    rig_.Tick(3);
    EXPECT_NE(Connections(), "");
    // The minute is up.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_EQ(Connections(), ""); // hung up at once
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(autoHang->isChecked());
    EXPECT_EQ(autoHang->text(), "&Automatisch Auflegen");
    EXPECT_TRUE(rig_.Program().Counter().Counting()); // until the next poll sees the end

    rig_.Tick();
    EXPECT_FALSE(rig_.Program().Counter().Counting());
    EXPECT_EQ(rig_.Log(), std::string(LogHeaderLine) + DemoLogLine);
    ExpectNoConnectionShown();
    EXPECT_TRUE(rig_.Modals().Unexpected().empty());
}

TEST_F(SimulatedLineProgram, ALineThatDropsFirstLeavesAutomaticHangUpOffForTheNextConnection) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Dial("Demo");
    rig_.Tick(2);
    rig_.Modals().Expect("InputBox", [](QDialog& box) {
        static_cast<QInputDialog&>(box).setTextValue("5");
        box.accept();
    });
    QAction* autoHang = rig_.Menu().MnuAutoHang();
    autoHang->trigger();
    ASSERT_EQ(autoHang->text(), "&Automatisch Auflegen (5)");

    WriteConnections("");
    rig_.Tick();
    EXPECT_FALSE(rig_.Program().Counter().Counting());
    EXPECT_FALSE(autoHang->isVisible());
    EXPECT_FALSE(autoHang->isChecked());
    EXPECT_EQ(autoHang->text(), "&Automatisch Auflegen");
    EXPECT_FALSE(rig_.TmrHangUp()->isActive());

    Dial("Demo");
    rig_.Tick();
    EXPECT_TRUE(autoHang->isVisible());
    EXPECT_FALSE(autoHang->isChecked());
    EXPECT_EQ(autoHang->text(), "&Automatisch Auflegen");
    EXPECT_TRUE(rig_.Modals().Unexpected().empty());
}

TEST_F(SimulatedLineProgram,
       ProgramAStartsAtDiallingAndEndsWithTheLineProgramBStartsAtLoginAndStays) {
    const fs::path a = WritePidScript(rig_.File("a.sh"));
    const fs::path b = WritePidScript(rig_.File("b.sh"));
    ASSERT_NO_FATAL_FAILURE(
        Start("", ProgramKeys(5, a, "0", "1", "A.pid") + ProgramKeys(10, b, "1", "0", "B.pid")));

    Dial("Demo");
    rig_.Tick(); // dialling seen
    const pid_t programA = OnlyStart("A.pid");
    EXPECT_TRUE(ProcessAlive(programA));
    EXPECT_FALSE(fs::exists(rig_.File("B.pid")));

    rig_.Tick(); // logged in
    ASSERT_TRUE(rig_.Program().Counter().Counting());
    const pid_t programB = OnlyStart("B.pid");
    EXPECT_TRUE(ProcessAlive(programA));
    EXPECT_TRUE(ProcessAlive(programB));

    rig_.Tick();
    WriteConnections("");
    rig_.Tick(); // the connection has ended
    EXPECT_FALSE(rig_.Program().Counter().Counting());
    EXPECT_TRUE(WaitFor([&] { return !ProcessAlive(programA); })) << "A was not ended";
    QCoreApplication::processEvents();
    EXPECT_TRUE(ProcessAlive(programB));
    EXPECT_EQ(ReadPids(rig_.File("A.pid")).size(), 1u);
    EXPECT_EQ(ReadPids(rig_.File("B.pid")).size(), 1u);
    EXPECT_NE(rig_.Log().find(" Demo\r\n"), std::string::npos);
}

// An entry priced by its own rule set, under a Cyrillic name in the program's rule-set folder:
// the display, the tooltip and the log line follow the file; a broken file is reported and the
// built-in tariff counts.
TEST_F(SimulatedLineProgram, AnEntrysRuleSetPricesItsCountLiveAndInTheLog) {
    fs::create_directories(rig_.File("Regelsätze"));
    WriteBytes(rig_.File("Regelsätze") / "тариф.rst",
               "name=Testnetz\ncurrency_symbol=\"EUR\"\ncurrency_digits=3\n"
               "per_connection=0.0125\nflat_init_costs=(0.1,2)\ndefault=(0.0390,3)\n");
    iniMark_ = "\xEF\xBB\xBF";
    ASSERT_NO_FATAL_FAILURE(Start("WarnZeit=0\n", "Regelsatz=тариф.rst\n"));

    Dial("Demo");
    rig_.Tick(2); // connected: the first unit, the flat initial cost
    ASSERT_TRUE(rig_.Program().Counter().Counting());
    EXPECT_EQ(rig_.Label("LblZone"), "R");
    EXPECT_EQ(rig_.Label("LblTarif"), "A");
    EXPECT_EQ(rig_.Label("Label1"), "EUR");
    EXPECT_EQ(rig_.Label("LblBetrag"), "0,113");
    EXPECT_EQ(rig_.Label("LblEinheiten"), "1");

    rig_.Tick();
    EXPECT_EQ(rig_.Label("LblCountDown"), "0:02");
    rig_.Tick(2); // 2.964 s: the default unit of 3 s has begun
    EXPECT_EQ(rig_.Label("LblTarif"), "G");
    EXPECT_EQ(rig_.Label("LblEinheiten"), "2");
    EXPECT_EQ(rig_.Label("LblBetrag"), "0,152");
    EXPECT_EQ(rig_.Label("LblCountDown"), "0:03");
    EXPECT_EQ(rig_.Program().TrayIcon().ToolTip(), "0,152 EUR / 00:00:02");

    WriteConnections("");
    rig_.Tick();
    EXPECT_FALSE(rig_.Program().Counter().Counting());
    EXPECT_EQ(rig_.Log(), std::string(LogHeaderLine) +
                              "Mo. 15.11.1999 10:00:01 10:00:04 00:00:03 R G   2   0,15 Demo\r\n");
    ASSERT_TRUE(rig_.Messages().shown.empty()) << rig_.Messages().shown[0].text;

    // The file broken between two counts: the next count says so and goes by the zone.
    WriteBytes(rig_.File("Regelsätze") / "тариф.rst", "name=Testnetz\ndefault=(0.1,60)\n"
                                                      "on (mondai) between () use (1,1)\n");
    rig_.Tick();
    Dial("Demo");
    rig_.Tick(2);
    ASSERT_TRUE(rig_.Program().Counter().Counting());
    ASSERT_EQ(rig_.Messages().shown.size(), 1u);
    EXPECT_NE(
        rig_.Messages().shown[0].text.find("тариф.rst\", Zeile 3: Unbekannter Tag \"mondai\""),
        std::string::npos)
        << rig_.Messages().shown[0].text;
    EXPECT_EQ(rig_.Label("LblZone"), "C");
    EXPECT_EQ(rig_.Label("Label1"), "DM");
    EXPECT_EQ(rig_.Label("LblBetrag"), "0,12");
}

// The program held up for six seconds (stopped, a busy system) while the line dropped: the
// units due meanwhile are in its log line, as `kostolux-rechner kosten` gives them for its
// duration (11 units for 00:00:10).
TEST_F(SimulatedLineProgram, UnitsDueWhileTheProgramWasHeldUpAreLogged) {
    fs::create_directories(rig_.File("Regelsätze"));
    WriteBytes(rig_.File("Regelsätze") / "sekunde.rst", "name=Sekunde\ndefault=(0.01,1)\n");
    ASSERT_NO_FATAL_FAILURE(Start("WarnZeit=0\n", "Regelsatz=sekunde.rst\n"));
    Dial("Demo");
    rig_.Tick(2);
    ASSERT_TRUE(rig_.Program().Counter().Counting());
    rig_.Tick(4);
    EXPECT_EQ(rig_.Label("LblEinheiten"), "4");
    rig_.Clock().AdvanceMs(6000);
    WriteConnections("");
    rig_.Tick();
    EXPECT_FALSE(rig_.Program().Counter().Counting());
    EXPECT_EQ(rig_.Log(), std::string(LogHeaderLine) +
                              "Mo. 15.11.1999 10:00:01 10:00:11 00:00:10 R G  11   0,11 Demo\r\n");
}

// The zone menu offers the rule sets of the folder, looked for again each time it opens; the
// choice prices counts that go by the menu and is kept in the INI file at once.
TEST_F(SimulatedLineProgram, TheZoneMenuOffersTheRuleSetsOfTheFolder) {
    ASSERT_NO_FATAL_FAILURE(Start());
    QMenu* sets = rig_.Menu().MnuRegelsaetze();
    EXPECT_FALSE(sets->menuAction()->isVisible()); // no folder yet

    fs::create_directories(rig_.File("Regelsätze"));
    WriteBytes(rig_.File("Regelsätze") / "Nacht & Tag.rst", "name=N\ndefault=(0.05,10)\n");
    WriteBytes(rig_.File("Regelsätze") / "Abend.RST", "name=A\ndefault=(0.07,20)\n");
    WriteBytes(rig_.File("Regelsätze") / "liesmich.txt", "kein Regelsatz\n");
    rig_.Menu().onRuleSetsShown();
    ASSERT_TRUE(sets->menuAction()->isVisible());
    QStringList captions;
    for (QAction* a : sets->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8("&Eingebauter Tarif (Zone)"),
                                     QStringLiteral("Abend"), QStringLiteral("Nacht && Tag")}));
    EXPECT_TRUE(sets->actions()[0]->isChecked());

    sets->actions()[3]->trigger(); // "Nacht & Tag"
    EXPECT_TRUE(sets->actions()[3]->isChecked());
    EXPECT_FALSE(sets->actions()[0]->isChecked());
    EXPECT_NE(ReadBytes(rig_.File("kostolux.INI")).find("Kontextmen\xFC=Nacht & Tag.rst"),
              std::string::npos)
        << ReadBytes(rig_.File("kostolux.INI"));

    rig_.Menu().MnuManuellStarten()->trigger();
    ASSERT_TRUE(rig_.Program().Counter().Counting());
    EXPECT_EQ(rig_.Label("LblZone"), "R");
    EXPECT_EQ(rig_.Label("LblBetrag"), "0,05");
    EXPECT_EQ(rig_.Label("LblCountDown"), "0:00");
    EXPECT_FALSE(sets->menuAction()->isEnabled()); // as the zones, during a count
    rig_.Tick(11);
    EXPECT_EQ(rig_.Label("LblEinheiten"), "2");
    rig_.Menu().MnuManuellStarten()->trigger();
    EXPECT_TRUE(sets->menuAction()->isEnabled());

    EXPECT_TRUE(rig_.Messages().shown.empty());

    // The chosen file removed: its item stays checked, and the next count says so.
    fs::remove(rig_.File("Regelsätze") / "Nacht & Tag.rst");
    rig_.Menu().onRuleSetsShown();
    ASSERT_EQ(sets->actions().size(), 4);
    EXPECT_EQ(sets->actions()[3]->text(), QStringLiteral("Nacht && Tag"));
    EXPECT_TRUE(sets->actions()[3]->isChecked());
    rig_.Menu().MnuManuellStarten()->trigger();
    EXPECT_EQ(rig_.Label("LblZone"), "C");
    // Told once the start is through, not from inside it.
    EXPECT_TRUE(rig_.Messages().shown.empty());
    ASSERT_TRUE(WaitFor([this] { return !rig_.Messages().shown.empty(); }));
    ASSERT_EQ(rig_.Messages().shown.size(), 1u);
    EXPECT_NE(rig_.Messages().shown[0].text.find("Die Datei gibt es nicht."), std::string::npos);
    rig_.Menu().MnuManuellStarten()->trigger();

    sets->actions()[0]->trigger(); // back to the built-in tariff
    rig_.Menu().MnuManuellStarten()->trigger();
    EXPECT_EQ(rig_.Label("LblZone"), "C");
    rig_.Menu().MnuManuellStarten()->trigger();
    EXPECT_EQ(rig_.Messages().shown.size(), 1u);
}

} // namespace
} // namespace kostolux::test
