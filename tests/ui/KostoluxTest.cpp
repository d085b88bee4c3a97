// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Kostolux.h"

#include "FakeDialogs.h"
#include "FakeSecretStore.h"
#include "NoWindowTitles.h"
#include "TempFolder.h"
#include "core/MemoryPorts.h"
#include "log/widgets/FrmStatistik.h"
#include "platform/DialUpFactory.h"
#include "platform/SimulatedDialUp.h"
#include "settings/CostLimitOptions.h"
#include "settings/IniFile.h"
#include "settings/widgets/FrmOptions.h"
#include "ui/FrmMain.h"
#include "ui/FrmTarif.h"
#include "ui/PopupMenu.h"
#include "ui/TariffChart.h"
#include "ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sstream>

namespace kostolux::test {
namespace {

// The whole program on the offscreen platform, with a clock the test moves.
class Program : public ::testing::Test {
protected:
    // realTime: the real boxes on the screen, and a clock that runs by itself for the real
    // tick timer.
    void Start(std::vector<std::string> args = {}, bool tray = true,
               std::unique_ptr<IDialUp> dialUp = CreateNoDialUp(), bool realTime = false) {
        // The fakes are handed over to the program, and the raw pointers kept beside them are how
        // the tests steer and question them. Those pointers are good only while program_ lives.
        // What a fake must know from the beginning, such as shellOpens_, is set before this call.
        TDesktopServices services;
        // A Monday at ten in the morning; the log lines and the saved CityPlus date expected below
        // derive from it.
        auto clock = std::make_unique<TManualClock>(
            EncodeDateTime(TDate{1999, 11, 15}, TTimeOfDay{10, 0, 0, 0}));
        clock_ = clock.get();
        services.clock = std::move(clock);
        auto sound = std::make_unique<TScriptedSound>();
        sound_ = sound.get();
        services.sound = std::move(sound);
        auto shell = std::make_unique<TFakeShell>();
        shell->result = shellOpens_;
        shell_ = shell.get();
        services.shell = std::move(shell);
        services.windowTitles = std::make_unique<TNoWindows>();
        // In real time no fake is installed, so messages_ is not set and must not be used;
        // TBoxWatch watches the real boxes instead.
        if (!realTime) {
            auto messages = std::make_unique<TFakeMessages>();
            messages_ = messages.get();
            services.messages = std::move(messages);
        } else {
            // Moves the manual clock on by the time that has really passed. restart() returns the
            // elapsed milliseconds and begins anew in one step, so a late timeout loses nothing.
            running_.setInterval(10);
            QObject::connect(&running_, &QTimer::timeout,
                             [this] { clock_->AdvanceMs(sinceLast_.restart()); });
            // Started before the timer, because the first timeout already asks how long it has
            // been running.
            sinceLast_.start();
            running_.start();
        }
        services.trayAvailable = [tray] { return tray; };
        services.dialUp = std::move(dialUp);
        // Keeps the passwords of a test in memory, away from the store of the user who runs it.
        services.secrets = std::make_unique<TMemorySecretStore>();
        program_ = std::make_unique<TKostolux>(ProgramPathsIn(folder_.Path()), std::move(args),
                                               std::move(services));
        // A failed ASSERT in here leaves Start() but not the test that called it.
        ASSERT_TRUE(program_->StartUp());
        // The one moment when the program's objects exist and nothing queued in the event loop has
        // run yet.
        if (afterStartUp_)
            afterStartUp_();
        // The rest of the start-up runs in the event loop, as it does before the user can act.
        ASSERT_TRUE(WaitFor(
            [this] { return program_->StartUpComplete() || program_->ShutDownDone(); }, 10000));
    }
    // Drives the counter without the event loop. The clock moves first, by the interval of the
    // program's own timer, so that the tick sees the new time. Three ticks are 2964 ms, which the
    // display and the log show as two seconds.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock_->AdvanceMs(988);
            program_->Counter().Tick();
        }
    }
    std::string Text(const char* label) const {
        return program_->FrmMain().Field(label)->text().toStdString();
    }
    // Read in binary mode so that the \r\n line ends can be compared. A missing file gives an
    // empty string.
    std::string ReadFile(const char* name) const {
        std::ifstream in(folder_.Path() / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    QAction* Minimieren() const { return program_->FrmMain().PopupMenu().MnuMinimieren(); }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        WriteBytes(folder_.Path() / name, bytes);
    }
    // The simulated line's files of another dialler, in the test's folder.
    std::filesystem::path Line() const { return folder_.Path() / "line"; }
    // Lays out the folder before the simulated line is created on it: one entry, "Demo", and the
    // given connections. An empty text means that nothing is connected.
    std::unique_ptr<IDialUp> LineWith(const std::string& connections) const {
        std::filesystem::create_directories(Line());
        WriteBytes(Line() / "entries", "Demo\n");
        SetConnections(connections);
        return std::make_unique<TSimulatedDialUp>(Line());
    }
    // Writes beside the file and then renames it over the old one. The program may poll at any
    // moment and must find either the old or the new state, not half a file.
    void SetConnections(const std::string& text) const {
        WriteBytes(Line() / "connections.new", text);
        std::filesystem::rename(Line() / "connections.new", Line() / "connections");
    }
    // Runs the event loop until the condition holds, for at most timeoutMs.
    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
        // The condition is tested before any event is handled, so one that already holds returns
        // at once. A modal box opened by a handled event runs its own loop in here, and the time
        // limit is looked at again only after it closes.
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (waited.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Keeps the loop from occupying a processor while nothing happens.
            QThread::msleep(5);
        }
        return true;
    }

    // Runs before the event loop does.
    std::function<void()> afterStartUp_;
    QTimer running_;
    QElapsedTimer sinceLast_;
    TTempFolder folder_;
    bool shellOpens_ = true;
    // This and the three pointers below do not own anything: the objects belong to the program.
    TFakeShell* shell_ = nullptr;
    TManualClock* clock_ = nullptr;
    TScriptedSound* sound_ = nullptr;
    TFakeMessages* messages_ = nullptr;
    // Last member, hence destroyed first, while the folder it writes to still exists.
    std::unique_ptr<TKostolux> program_;
};

TEST_F(Program, StartsWithTheDefaultsAndWritesThemAtTheEnd) {
    Start();
    EXPECT_TRUE(program_->FrmMain().isVisible());
    EXPECT_EQ(program_->FrmMain().pos(), QPoint(336, 338));
    EXPECT_TRUE(program_->FrmMain().StayOnTop());
    EXPECT_TRUE(program_->FrmMain().PopupMenu().Checked(TCtl::MnuCityZone));
    // Before the first count the icon shows the bare name; after a count it reads "Kostolux Pro".
    EXPECT_EQ(program_->TrayIcon().ToolTip(), "Kostolux");
    // The settings are written here, which is why the file is opened only afterwards.
    program_->Shutdown();
    const TIniFile ini(folder_.Path() / "kostolux.INI");
    EXPECT_EQ(ini.ReadString("Konfiguration", "Zone", ""), "City");
    EXPECT_EQ(ini.ReadInteger("Konfiguration", "Ver", 0), 752);
    EXPECT_EQ(ini.ReadString("CityPlus", "Datum", ""), "15.11.99");
    // The heading is in the log even though nothing was counted.
    EXPECT_EQ(ReadFile("kostolux.LOG").substr(0, 4), "WT: ");
}

// Without a program for the document (no xdg-open, no handler) the user is told so.
TEST_F(Program, HelpThatNoProgramOpensIsReported) {
    shellOpens_ = false;
    Start();
    program_->FrmMain().PopupMenu().MnuAnleitung()->trigger();
    // Guards the access to the first element below.
    ASSERT_EQ(shell_->opened.size(), 1u);
    // Taken from what the program asked for, so the test does not depend on the name of the help
    // file.
    const std::string document = std::filesystem::path(shell_->opened[0]).filename().string();
    EXPECT_EQ(messages_->Texts(TFakeMessages::TKind::Error),
              (std::vector<std::string>{"Das Dokument \"" + document +
                                        "\" konnte nicht geöffnet werden.\rEs ist kein Programm "
                                        "zum Anzeigen eingerichtet (Debian-Paket xdg-utils)."}));
    shellOpens_ = true;
}

TEST_F(Program, AManualCountRunsInTheWindow) {
    Start();
    program_->FrmMain().BtnStartStop()->click();
    // The first unit is charged when the count starts, before any time has passed.
    EXPECT_EQ(Text("LblEinheiten"), "1");
    EXPECT_EQ(Text("LblBetrag"), "0,12");
    EXPECT_EQ(program_->TrayIcon().Icon(), TTrayState::Red);
    EXPECT_TRUE(program_->FrmMain().ProductRed());
    Tick();
    // After 988 ms no full second is over, so the 90 seconds of the unit still stand.
    EXPECT_EQ(Text("LblCountDown"), "1:30");
    // The countdown turns red with 15 seconds left. That takes 76 ticks: 76 * 988 = 75088 ms, or
    // 75 full seconds of 90.
    while (!program_->FrmMain().CountDownRed())
        Tick();
    EXPECT_EQ(Text("LblCountDown"), "0:15");
    // The signal sounds once on entering the last stretch.
    EXPECT_EQ(sound_->beeps, 1); // "Windows Standardsignal" by default
    EXPECT_EQ(program_->TrayIcon().ToolTip(), "0,12 DM / 00:01:15");
    // 96 ticks in total are 94848 ms, so 1:34 is shown. The second unit began at 90 seconds, and
    // its fresh countdown is no longer red.
    Tick(20);
    EXPECT_EQ(Text("LblEinheiten"), "2");
    EXPECT_EQ(Text("LblBetrag"), "0,24");
    EXPECT_EQ(Text("LblZeit"), "00:01:34");
    EXPECT_FALSE(program_->FrmMain().CountDownRed());

    program_->FrmMain().BtnStartStop()->click();
    EXPECT_FALSE(program_->Counter().Counting());
    EXPECT_EQ(program_->TrayIcon().ToolTip(), "Kostolux Pro");
    // The line is begun with date and start time and completed when the count stops; the duration
    // is the one the window showed.
    EXPECT_EQ(ReadFile("kostolux.LOG"),
              "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n"
              "Mo. 15.11.1999 10:00:00 10:01:34 00:01:34 C V   2   0,24\r\n");
}

TEST_F(Program, ClosingDuringACountAsksAndNoKeepsCounting) {
    Start();
    program_->FrmMain().BtnStartStop()->click();
    Tick(3);
    // The answer the fake gives to the next question: false stands for "No".
    messages_->answers = {false};
    // close() returns false when the window refuses the close event.
    EXPECT_FALSE(program_->FrmMain().close());
    EXPECT_EQ(
        messages_->Texts(TFakeMessages::TKind::Confirm),
        std::vector<std::string>{"Der Gebührenzähler läuft noch.\rProgramm wirklich beenden?"});
    EXPECT_TRUE(program_->Counter().Counting());
    messages_->answers = {true};
    EXPECT_TRUE(program_->FrmMain().close());
    // The exit completes the line of the count.
    EXPECT_NE(ReadFile("kostolux.LOG").find("10:00:00 10:00:02 00:00:02 C V   1   0,12\r\n"),
              std::string::npos);
}

TEST_F(Program, ClosingWhileIdleAsksNothing) {
    Start();
    EXPECT_TRUE(program_->FrmMain().close());
    // Covers messages of any kind, not just questions.
    EXPECT_TRUE(messages_->shown.empty());
}

TEST_F(Program, HideToTrayAndBackSwitchesCaptionAndDefaultItem) {
    Start();
    Minimieren()->trigger();
    EXPECT_FALSE(program_->FrmMain().isVisible());
    EXPECT_EQ(Minimieren()->text(), "&Wiederherstellen");
    // The default entry is the one a double-click on the tray icon stands for, so while the window
    // is hidden it is the one that restores it.
    EXPECT_EQ(program_->FrmMain().PopupMenu().Menu()->defaultAction(), Minimieren());
    program_->MnuMinimierenClick(); // the tray icon's double-click
    EXPECT_TRUE(program_->FrmMain().isVisible());
    EXPECT_EQ(Minimieren()->text(), "Mi&nimieren");
    EXPECT_EQ(program_->FrmMain().PopupMenu().Menu()->defaultAction(), nullptr);
}

TEST_F(Program, StartedMinimisedShowsOnlyTheTrayIcon) {
    {
        // The braces close the stream, so the text is on the disk before the program reads it.
        std::ofstream ini(folder_.Path() / "kostolux.INI");
        ini << "[Konfiguration]\r\nMinimiert=1\r\n";
    }
    Start();
    EXPECT_FALSE(program_->FrmMain().isVisible());
    EXPECT_EQ(Minimieren()->text(), "&Wiederherstellen");
    EXPECT_EQ(program_->FrmMain().PopupMenu().Menu()->defaultAction(), Minimieren());
}

TEST_F(Program, WithoutANotificationAreaHidingIsRefused) {
    // Without a notification area a hidden window could not be brought back, as no icon would be
    // there to click.
    Start({}, false);
    Minimieren()->trigger();
    EXPECT_TRUE(program_->FrmMain().isVisible());
    EXPECT_EQ(messages_->Texts(TFakeMessages::TKind::Error).size(), 1u);
    // A refused attempt must leave the menu as it was, or the next click would offer to restore a
    // visible window.
    EXPECT_EQ(Minimieren()->text(), "Mi&nimieren");
}

TEST_F(Program, ModalWindowsFromTheMenuDetachTheTrayMenuAndDropStayOnTop) {
    Start();
    // Both start with the value that fails the test, so a callback that never runs is noticed.
    bool attachedWhileOpen = true;
    bool onTopWhileOpen = true;
    // Queued before the dialog opens and run by the dialog's own event loop. It also has to close
    // the dialog, since the call below does not return before that.
    QTimer::singleShot(0, [&] {
        attachedWhileOpen = program_->TrayIcon().PopupMenuAttached();
        onTopWhileOpen = program_->FrmMain().StayOnTop();
        QApplication::activeModalWidget()->close();
    });
    program_->MnuTarifbersichtClick();
    EXPECT_FALSE(attachedWhileOpen);
    EXPECT_FALSE(onTopWhileOpen);
    // Both states are put back after the dialog, not just switched off for it.
    EXPECT_TRUE(program_->TrayIcon().PopupMenuAttached());
    EXPECT_TRUE(program_->FrmMain().StayOnTop());
}

TEST_F(Program, CancelInTheOptionsBringsBackTheLayout) {
    Start();
    QTimer::singleShot(0, [&] {
        // The option acts on the window at once, while the dialog is still open: without the
        // button it is 171 wide instead of 200.
        program_->FrmOptions().SetChecked(TCtl::ChkAusblenden, true);
        EXPECT_EQ(program_->FrmMain().width(), 171);
        program_->FrmOptions().reject();
    });
    // Returns once the queued callback has rejected the dialog; the checks after it see the
    // restored state.
    program_->MnuKonfigurierenClick();
    EXPECT_EQ(program_->FrmMain().width(), 200);
    EXPECT_FALSE(program_->FrmOptions().Checked(TCtl::ChkAusblenden));
}

// An empty ini stands for the default, in which the window stays on top. The click always reverses
// the starting state: Return keeps the reversal, Escape undoes it.
struct TOnTopCase {
    const char* what;
    const char* ini;
    bool closeWithOk;
    bool onTopAfter;
};

class OptionsClosed : public Program, public ::testing::WithParamInterface<TOnTopCase> {};

// The user clicks "Immer im Vordergrund" and leaves the dialog with Esc or Return: the window's
// style then agrees with the setting the dialog leaves behind.
TEST_P(OptionsClosed, LeaveTheDisplaysStyleAsTheSettingReads) {
    WriteBytes(folder_.Path() / "kostolux.INI", GetParam().ini);
    Start();
    QTimer::singleShot(0, [&] {
        TFrmOptions& options = program_->FrmOptions();
        auto* tabs = options.findChild<QTabWidget*>();
        auto* box = options.findChild<QCheckBox*>("ChkImmerVorne");
        ASSERT_TRUE(tabs && box);
        // The box must be on the current page to be visible and take a click.
        tabs->setCurrentWidget(tabs->findChild<QWidget*>("TabCommon"));
        // Aims at the small square at the left. A check box reacts just to its square and text, so
        // the middle of a wide one may miss.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QTest::keyClick(&options, GetParam().closeWithOk ? Qt::Key_Return : Qt::Key_Escape);
    });
    program_->MnuKonfigurierenClick();
    EXPECT_FALSE(program_->FrmOptions().isVisible());
    EXPECT_EQ(program_->FrmOptions().Checked(TCtl::ChkImmerVorne), GetParam().onTopAfter);
    // Asks the real window flag and not the setting, since the two could drift apart.
    EXPECT_EQ(program_->FrmMain().windowFlags().testFlag(Qt::WindowStaysOnTopHint),
              GetParam().onTopAfter);
    // Qt hides a window when its flags are changed, so it has to be shown again afterwards.
    EXPECT_TRUE(program_->FrmMain().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    OnTop, OptionsClosed,
    ::testing::Values(
        TOnTopCase{"unchecked_then_cancelled", "", false, true},
        TOnTopCase{"unchecked_then_ok", "", true, false},
        TOnTopCase{"checked_then_cancelled", "[Konfiguration]\r\nImmerVorne=0\r\n", false, false},
        TOnTopCase{"checked_then_ok", "[Konfiguration]\r\nImmerVorne=0\r\n", true, true}),
    [](const auto& info) { return std::string(info.param.what); });

// The options dialog and the tariff overview are made when first needed, not at start-up; a
// run that never shows them reads and writes the settings, the cost limit and the display
// kind as one that does.
TEST_F(Program, DialogsAreMadeWhenFirstNeededAndTheSettingsAreTheSameWithout) {
    Start();
    // This call makes the dialog. The values below differ in kind on purpose: switches, lists,
    // numbers, text with a leading blank and paths in other scripts, so that a run that reshapes
    // any of them is found out.
    TFrmOptions& options = program_->FrmOptions();
    options.SetChecked(TCtl::ChkImmerVorne, false);
    options.SetChecked(TCtl::ChkJump, true);
    options.SetChecked(TCtl::ChkWindowDisplay, true);
    options.SetChecked(TCtl::RadTitleLong, true);
    options.SetChecked(TCtl::RadISDN, true);
    options.SetText(TCtl::EdtCPTag, "15");
    options.SetText(TCtl::EdtCPEinheiten, "400");
    options.SetText(TCtl::EdtBilanzo, "/opt/Λήψεις/bilanzo");
    options.SetText(TCtl::EdtGridHeight, "18");
    options.SetText(TCtl::EdtWarnZeit, "9");
    options.SetText(TCtl::EdtSoundDM, " 1:30:00");
    options.SetText(TCtl::EdtSoundTime, "12,50");
    options.SetItemIndex(TCtl::CbxSound1, 2);
    options.SetText(TCtl::EdtSound, "/home/ユーザー/Загрузки/ton.wav");
    options.SetItemIndex(TCtl::CbxSound4, 1);
    options.SetText(TCtl::EdtRedial, "45");
    program_->FrmTarif().SetItemIndex(static_cast<int>(TChartMode::DmPerHour));
    program_->Shutdown();
    // The first program is gone before the file is edited and before another one starts on the
    // same folder.
    program_.reset();
    {
        TIniFile ini(folder_.Path() / "kostolux.INI");
        // Added straight to the file, including an amount with blanks around it, so the comparison
        // also covers how a run without the dialog treats the cost limit.
        ASSERT_TRUE(ini.WriteBool(CostLimitSection, "Monat", true));
        ASSERT_TRUE(ini.WriteString(CostLimitSection, "MonatDM", " 50,00 "));
        ASSERT_TRUE(ini.WriteInteger(CostLimitSection, "Warnstufe", 70));
        ASSERT_TRUE(ini.WriteBool(CostLimitSection, "EinheitAusnutzen", true));
        ASSERT_TRUE(ini.WriteInteger(CostLimitSection, "Vorlauf", 12));
    }
    // The starting point of both runs that follow.
    const std::string written = ReadFile("kostolux.INI");

    // Searches among the window's children instead of calling program_->FrmOptions(), which would
    // make the dialog and so spoil the check.
    const auto madeDialog = [this](const char* name = "FrmOptions") {
        return program_->FrmMain().findChild<QDialog*>(name);
    };
    Start();
    EXPECT_EQ(madeDialog(), nullptr);
    EXPECT_EQ(madeDialog("FrmTarif"), nullptr);
    // The setting takes effect although the dialog that shows it does not exist.
    EXPECT_FALSE(program_->FrmMain().StayOnTop());
    program_->Shutdown();
    // Saving at the end must not make the dialogs either.
    EXPECT_EQ(madeDialog(), nullptr);
    EXPECT_EQ(madeDialog("FrmTarif"), nullptr);
    const std::string withoutTheDialog = ReadFile("kostolux.INI");
    program_.reset();

    // Puts back the same bytes, since the run before has written the file anew.
    WriteFile("kostolux.INI", written);
    Start();
    // The leading blank has survived saving and reading.
    EXPECT_EQ(program_->FrmOptions().Text(TCtl::EdtSoundDM), " 1:30:00");
    EXPECT_EQ(program_->FrmOptions().Text(TCtl::EdtSound), "/home/ユーザー/Загрузки/ton.wav");
    EXPECT_NE(madeDialog(), nullptr);
    EXPECT_EQ(program_->FrmTarif().ItemIndex(), static_cast<int>(TChartMode::DmPerHour));
    program_->Shutdown();
    // Compares the two results with each other, byte for byte. They need not equal the starting
    // text, as long as the dialog makes no difference.
    EXPECT_EQ(withoutTheDialog, ReadFile("kostolux.INI"));
}

TEST_F(Program, DoubleClickOnTheDisplayTogglesTheButtonAndIsSaved) {
    Start();
    program_->FrmMain().onDoubleClick();
    EXPECT_EQ(program_->FrmMain().width(), 171);
    // The double-click acts on the window, yet the option has to agree with it, as the option is
    // what is saved.
    EXPECT_TRUE(program_->FrmOptions().Checked(TCtl::ChkAusblenden));
    program_->Shutdown();
    EXPECT_TRUE(
        TIniFile(folder_.Path() / "kostolux.INI").ReadBool("Konfiguration", "Ausblenden", false));
}

TEST_F(Program, TheLogViewerOpensFromTheMenuOnTheLogInEffect) {
    Start();
    program_->FrmMain().BtnStartStop()->click();
    // Gives the log a finished line before the viewer opens.
    Tick(2);
    program_->FrmMain().BtnStartStop()->click();
    QString caption;
    bool trayMenuWhileOpen = true;
    // Runs inside the viewer's event loop and closes it; the trigger() below waits for that.
    QTimer::singleShot(0, [&] {
        QWidget* viewer = QApplication::activeModalWidget();
        ASSERT_NE(viewer, nullptr);
        caption = viewer->windowTitle();
        trayMenuWhileOpen = program_->TrayIcon().PopupMenuAttached();
        viewer->close();
    });
    program_->FrmMain().PopupMenu().MnuLogDatei()->trigger();
    EXPECT_EQ(caption, "Logdatei anzeigen / kostolux.LOG");
    EXPECT_FALSE(trayMenuWhileOpen);
}

TEST_F(Program, TheStatisticsOpenFromTheMenuOnTheLogInEffect) {
    Start();
    program_->FrmMain().BtnStartStop()->click();
    Tick(2);
    program_->FrmMain().BtnStartStop()->click();
    QString caption;
    QString total;
    bool trayMenuWhileOpen = true;
    QTimer::singleShot(0, [&] {
        // The cast gives null if some other window is in front, which the next line reports.
        auto* window = qobject_cast<TFrmStatistik*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        caption = window->windowTitle();
        const QTableWidget* grid = window->GridStatistik();
        // The last row holds the totals.
        total = grid->item(grid->rowCount() - 1, 1)->text();
        trayMenuWhileOpen = program_->TrayIcon().PopupMenuAttached();
        window->close();
    });
    program_->FrmMain().PopupMenu().MnuStatistik()->trigger();
    EXPECT_EQ(caption, "Statistik / kostolux.LOG");
    EXPECT_EQ(total, "1") << "the one count just made";
    EXPECT_FALSE(trayMenuWhileOpen);
}

TEST_F(Program, DialUpEntriesFillTheConnectionsPageAndTheDialMenu) {
    const auto line = folder_.Path() / "line";
    std::filesystem::create_directories(line);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // line reads it. What follows the tab belongs to the entry's settings, not to its name.
    std::ofstream(line / "entries") << "Demo\tconnect=2\nBüro\n";
    Start({}, true, std::make_unique<TSimulatedDialUp>(line));
    auto* entries = program_->FrmOptions().findChild<QComboBox*>("CbxConnections");
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->count(), 2);
    EXPECT_EQ(entries->itemText(1), QString::fromUtf8("Büro"));
    auto* pages = program_->FrmOptions().findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    // Page 3 holds the connections and is enabled because entries were found.
    EXPECT_TRUE(pages->isTabEnabled(3));
    pages->setCurrentIndex(3);
    // The dialog itself was never shown, so isVisible() would be false here. isVisibleTo() asks
    // whether the box would appear if the dialog did.
    EXPECT_TRUE(entries->isVisibleTo(&program_->FrmOptions()));
    EXPECT_TRUE(program_->FrmOptions().Enabled(TCtl::ChkAutomatik));
    // value(0) gives null for an empty menu, where operator[] would read past the end.
    QAction* first = program_->FrmMain().PopupMenu().Menu()->actions().value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "Verbinden");
    ASSERT_NE(first->menu(), nullptr);
    EXPECT_EQ(first->menu()->actions().size(), 2);
}

// The simulated line, and a look at the program whenever it asks the line for anything.
class TWatchedLine final : public IDialUp {
public:
    TWatchedLine(std::unique_ptr<IDialUp> line, std::function<void(bool poll)> look)
        : line_(std::move(line)), look_(std::move(look)) {}
    std::optional<std::vector<std::string>> Entries() override {
        look_(false);
        return line_->Entries();
    }
    std::vector<TActiveConnection> ActiveConnections() override {
        look_(true);
        return line_->ActiveConnections();
    }
    TConnectionStatus Status(TConnectionHandle handle) override {
        look_(false);
        return line_->Status(handle);
    }
    void Dial(const std::string& entry, const std::string& user,
              const std::string& password) override {
        look_(false);
        line_->Dial(entry, user, password);
    }
    THangUpResult HangUp(TConnectionHandle handle) override {
        look_(false);
        return line_->HangUp(handle);
    }
    bool ServiceRunning() override {
        look_(false);
        return line_->ServiceRunning();
    }

private:
    std::unique_ptr<IDialUp> line_;
    std::function<void(bool)> look_;
};

// An empty ini starts the program with its window shown; the other case starts it hidden in the
// tray.
struct TFirstAskCase {
    const char* what;
    const char* ini;
    bool onScreenWhenAsked;
};

class DialUpAtTheStart : public Program, public ::testing::WithParamInterface<TFirstAskCase> {};

// The dial-up service may be slow to answer: it is asked only once the display is on the
// screen. Hidden in the tray, the display is not waited for; either way the entries come.
TEST_P(DialUpAtTheStart, IsAskedOnceTheDisplayIsOnTheScreen) {
    WriteFile("kostolux.INI", GetParam().ini);
    // Stays empty until the first request, so "never asked" can be told from "asked too early".
    std::optional<bool> onScreen;
    Start({}, true, std::make_unique<TWatchedLine>(LineWith(""), [this, &onScreen](bool) {
              if (onScreen)
                  return;
              // Reached through program_, which is assigned only after the constructor has
              // returned: the line must not be asked while the program is being constructed.
              const QWidget& display = program_->FrmMain();
              // isVisible() is already true right after show(). Only an exposed window is really
              // on the screen, and before the native window exists windowHandle() is null.
              onScreen = display.isVisible() && display.windowHandle() &&
                         display.windowHandle()->isExposed();
          }));
    ASSERT_TRUE(onScreen.has_value()) << "the line was never asked";
    EXPECT_EQ(*onScreen, GetParam().onScreenWhenAsked);
    auto* entries = program_->FrmOptions().findChild<QComboBox*>("CbxConnections");
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->count(), 1);
    QAction* first = program_->FrmMain().PopupMenu().Menu()->actions().value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "Verbinden");
}

INSTANTIATE_TEST_SUITE_P(Display, DialUpAtTheStart,
                         ::testing::Values(TFirstAskCase{"shown", "", true},
                                           TFirstAskCase{"hiddenInTheTray",
                                                         "[Konfiguration]\r\nMinimiert=1\r\n",
                                                         false}),
                         [](const auto& info) { return std::string(info.param.what); });

// A connection that is up when the program starts: the first tick of the real timer sees it,
// the second starts its count, by the profile read from the settings (its own log file).
TEST_F(Program, AConnectionUpAtTheStartIsSeenByTheFirstTickAndCountedByItsProfile) {
    // Key 4 names the profile's own log, so the count is expected in Demo.LOG and not in
    // kostolux.LOG.
    WriteFile("kostolux.INI", "[Demo]\r\n4=Demo\r\n");
    int ticks = 0;
    afterStartUp_ = [this, &ticks] {
        // Connected before the event loop runs, so no timeout goes uncounted.
        QObject::connect(program_->findChild<QTimer*>("Timer1"), &QTimer::timeout,
                         [&ticks] { ++ticks; });
    };
    // At each poll: the tick it belongs to, and whether a count ran.
    using TPoll = std::pair<int, bool>;
    std::vector<TPoll> polls;
    Start({}, true,
          std::make_unique<TWatchedLine>(
              LineWith("Demo\tconnected\t0\n"), [this, &ticks, &polls](bool poll) {
                  // Other requests to the line are left out; they would blur the sequence of
                  // polls.
                  if (poll)
                      polls.emplace_back(ticks, program_->Counter().Counting());
              }));
    // The timer is the real one here, but the manual clock stands still, hence the start time of
    // exactly 10:00:00 below.
    ASSERT_TRUE(WaitFor([&] { return polls.size() >= 3; }, 10000));
    // The second poll still sees no count, because the count begins in that tick after the line
    // has answered. More than three polls may have come in by now, so the rest is cut off.
    EXPECT_EQ(std::vector<TPoll>(polls.begin(), polls.begin() + 3),
              (std::vector<TPoll>{{1, false}, {2, false}, {3, true}}));
    // Only the start is logged so far; the rest of the line is added when the count ends.
    EXPECT_EQ(ReadFile("Demo.LOG"),
              "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n"
              "Mo. 15.11.1999 10:00:00 ");
}

// The saved value and the service are the input, the state of the monitoring box the result. With
// "1" and no service the box is off and disabled.
struct TMonitoringCase {
    const char* what;
    const char* saved; // "Automatik"
    bool line;         // a dial-up service with an entry
    bool checked;
    bool enabled;
};

class MonitoringAtTheStart : public Program,
                             public ::testing::WithParamInterface<TMonitoringCase> {};

// The settings are read before the dial-up service is reached. Without one, monitoring is off
// and disabled for this run only: the saved choice stays for a run that has the service. With
// one, "Verbinden" is usable exactly when monitoring is on.
TEST_P(MonitoringAtTheStart, FollowsTheSavedChoiceAndTheService) {
    const TMonitoringCase& c = GetParam();
    WriteFile("kostolux.INI", std::string("[Konfiguration]\r\nAutomatik=") + c.saved + "\r\n");
    Start({}, true, c.line ? LineWith("") : CreateNoDialUp());
    EXPECT_EQ(program_->FrmOptions().Checked(TCtl::ChkAutomatik), c.checked);
    EXPECT_EQ(program_->FrmOptions().Enabled(TCtl::ChkAutomatik), c.enabled);
    QAction* first = program_->FrmMain().PopupMenu().Menu()->actions().value(0);
    ASSERT_NE(first, nullptr);
    // Without a service the menu has no such entry at the top.
    EXPECT_EQ(first->text() == "Verbinden", c.line);
    if (c.line) {
        EXPECT_EQ(first->isEnabled(), c.checked);
    }
    program_->Shutdown();
    // The saved value comes back unchanged, even where the box showed something else: "1" without
    // a service shows an unticked box and is still "1" in the file.
    EXPECT_EQ(
        TIniFile(folder_.Path() / "kostolux.INI").ReadString("Konfiguration", "Automatik", ""),
        c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Saved, MonitoringAtTheStart,
    ::testing::Values(TMonitoringCase{"onWithoutService", "1", false, false, false},
                      TMonitoringCase{"offWithoutService", "0", false, false, false},
                      TMonitoringCase{"onWithService", "1", true, true, true},
                      TMonitoringCase{"offWithService", "0", true, false, true}),
    [](const auto& info) { return std::string(info.param.what); });

// Ended before the first pass of the event loop: the service is not reached any more, and the
// profiles it would have listed stay in the settings as they were.
TEST_F(Program, EndedBeforeTheDialUpServiceIsReachedKeepsTheProfiles) {
    const std::string profile = "[Demo]\r\n0=anna\r\n4=Demo\r\n";
    WriteFile("kostolux.INI", profile);
    int asked = 0;
    // Ends the program right after StartUp(), before the queued part of the start-up has a turn.
    // Start() accepts this, as its wait also ends when the shutdown is done.
    afterStartUp_ = [this] { program_->EndOnSignal(); };
    Start({}, true, std::make_unique<TWatchedLine>(LineWith(""), [&asked](bool) { ++asked; }));
    EXPECT_TRUE(program_->ShutDownDone());
    // One more pass, in which a start-up step still queued would run and ask the line.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(program_->StartUpComplete());
    const TIniFile ini(folder_.Path() / "kostolux.INI");
    // The file had no such section before, so finding the zone proves that the settings were saved
    // at the end.
    EXPECT_EQ(ini.ReadString("Konfiguration", "Zone", ""), "City") << "not saved at the end";
    // The profile must survive that saving even though its entry was never listed in this run.
    EXPECT_EQ(ini.ReadString("Demo", "0", ""), "anna");
    EXPECT_EQ(ini.ReadString("Demo", "4", ""), "Demo");
}

// Not the coarse default, which Qt rounds to whole seconds: the display would skip and
// stall seconds, and the online-time signal would be missed.
TEST_F(Program, TheTickIsAPreciseTimerOf988Milliseconds) {
    Start();
    auto* timer = program_->findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // The same step by which Tick() moves the clock in the other tests.
    EXPECT_EQ(timer->interval(), 988);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
}

// The first modal window the program opens, seen from inside its own event loop: what it
// said, and what the display showed when it opened and after holdMs, when it is answered.
class TBoxWatch final {
public:
    // Has to exist before the box opens. Its timer fires inside the box's own event loop, so it
    // can look and answer while the test is stuck in the call that opened the box. display is read
    // at both moments; atOpen runs after the first reading, beforeAnswer just before the second.
    TBoxWatch(int holdMs, std::function<std::string()> display,
              std::function<void()> beforeAnswer = {}, std::function<void()> atOpen = {})
        : holdMs_(holdMs), display_(std::move(display)), beforeAnswer_(std::move(beforeAnswer)),
          onOpen_(std::move(atOpen)) {
        look_.setInterval(20);
        QObject::connect(&look_, &QTimer::timeout, [this] { Look(); });
        look_.start();
    }
    bool Answered() const { return answered_; }
    const std::string& Name() const { return name_; }
    const std::string& Text() const { return text_; }
    const std::string& AtOpen() const { return atOpen_; }
    const std::string& AtAnswer() const { return atAnswer_; }

private:
    // Three stages, told apart by open_ and answered_: the first sight of a box is recorded, then
    // nothing happens until holdMs is over, then it is answered.
    void Look() {
        QWidget* box = QApplication::activeModalWidget();
        // No box yet: the timer simply tries again 20 ms later.
        if (!box || !box->isVisible())
            return;
        // Any further window is closed at once, so that no test waits on it.
        if (answered_) {
            box->close();
            return;
        }
        // An unstarted QElapsedTimer is not valid, which marks the first sight.
        if (!open_.isValid()) {
            open_.start();
            name_ = box->objectName().toStdString();
            // Other dialogs, such as the one for redialling, leave the text empty and are told by
            // their name.
            if (auto* message = qobject_cast<QMessageBox*>(box))
                text_ = message->text().toStdString();
            // Read before onOpen_, which may change the line and with it the display.
            atOpen_ = display_();
            if (onOpen_)
                onOpen_();
            return;
        }
        if (open_.elapsed() < holdMs_)
            return;
        if (beforeAnswer_)
            beforeAnswer_();
        atAnswer_ = display_();
        // Set before the box is closed, so that a box opening right after it already counts as a
        // further one.
        answered_ = true;
        // reject() gives a dialog the answer that Escape would; for any other window closing is
        // all there is.
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->reject();
        else
            box->close();
    }

    int holdMs_;
    std::function<std::string()> display_;
    std::function<void()> beforeAnswer_;
    std::function<void()> onOpen_;
    QTimer look_;
    QElapsedTimer open_;
    bool answered_ = false;
    std::string name_, text_, atOpen_, atAnswer_;
};

// The crash notice of a profile's own log file opens at the count's start, from inside the
// tick: the count goes on under it with the real timer.
TEST_F(Program, TheCountRunsOnUnderTheCrashNoticeAtItsStart) {
    WriteFile("kostolux.INI", "[Demo]\r\n4=Demo\r\n");
    // A log line that has its start but no end, as an interrupted run leaves it. The marker file
    // below holds the missing end.
    WriteFile("Demo.LOG", "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    "
                          "Verbindung:\r\nMo. 15.11.1999 09:00:00 ");
    WriteFile("Demo.ERR", "09:00:30 00:00:30 C V   1   0,12 Demo\r\n");
    Start({}, true, LineWith("Demo\tconnected\t0\n"), true);
    // Holds the box for 3.5 seconds, so that two full seconds are surely reached even if ticks
    // come late.
    TBoxWatch box(3500, [this] { return Text("LblZeit"); });
    ASSERT_TRUE(WaitFor([&] { return box.Answered(); }, 20000)) << "no box opened";
    EXPECT_NE(box.Text().find("Systemabsturz"), std::string::npos) << box.Text();
    // Times of the form hh:mm:ss have a fixed width, so comparing them as text orders them
    // correctly.
    EXPECT_GE(box.AtAnswer(), "00:00:02") << "the display stood still under the box";
    EXPECT_TRUE(program_->Counter().Counting());
    // The end kept in the marker has been joined to the open line, before the new count's own
    // line.
    EXPECT_NE(ReadFile("Demo.LOG").find("09:00:00 09:00:30 00:00:30 C V   1   0,12 Demo\r\n"),
              std::string::npos);
}

// An error box opened by a unit's tick (the crash marker cannot be written): the line that
// drops while it is open ends the count at once, not when the box is answered.
TEST_F(Program, ALineThatDropsUnderAnErrorBoxOfTheTickEndsTheCountAtOnce) {
    // Both start opposite to what is expected, so the test fails if the callbacks are not called.
    bool countingAtOpen = false;
    bool countingAtAnswer = true;
    // The marker's first write fails at the count's start: the line drops as the box opens.
    TBoxWatch box(
        3000, [this] { return Text("LblZeit"); },
        [&] { countingAtAnswer = program_->Counter().Counting(); },
        [&] {
            // Noted before the line is dropped, to show that a count was really running when the
            // box opened.
            countingAtOpen = program_->Counter().Counting();
            SetConnections("");
        });
    Start({}, true, LineWith("Demo\tconnected\t0\n"), true);
    // After the start-up, which would take a folder there for a crash's marker; the count
    // begins at the second tick.
    std::filesystem::create_directory(folder_.Path() / "kostolux.ERR");
    ASSERT_TRUE(WaitFor([&] { return box.Answered(); }, 20000));
    EXPECT_TRUE(countingAtOpen);
    // The folder named kostolux.ERR is in the way of the marker file, so writing it fails.
    EXPECT_EQ(box.Text(), "Fehler beim Schreiben der Logdatei!");
    EXPECT_FALSE(countingAtAnswer) << "the drop was not seen while the box was open";
}

// The redial dialog of a line that failed during its count: the count's line is complete
// before the dialog is answered.
TEST_F(Program, ALineThatFailsDuringItsCountIsLoggedBeforeTheRedialDialogIsAnswered) {
    // Turns on redialling with an interval of 30, without which no dialog would follow the
    // failure.
    WriteFile("kostolux.INI", "[Konfiguration]\r\nWahlWdh=1\r\nWahlWdhInt=30\r\n");
    Start({}, true, LineWith("Demo\tconnected\t0\n"), true);
    ASSERT_TRUE(WaitFor([&] { return program_->Counter().Counting(); }, 10000));
    // Lets the count run for two seconds first, so that the line fails during it and not at its
    // start.
    ASSERT_TRUE(WaitFor([&] { return Text("LblZeit") >= "00:00:02"; }, 10000));
    std::string logWhileOpen;
    TBoxWatch box(
        2500, [this] { return Text("LblZeit"); }, [&] { logWhileOpen = ReadFile("kostolux.LOG"); });
    // The connection stays in the list, but its last field is no longer 0: the line has failed
    // rather than vanished.
    SetConnections("Demo\tconnected\t629\n");
    ASSERT_TRUE(WaitFor([&] { return box.Answered(); }, 20000)) << "no redial dialog";
    EXPECT_EQ(box.Name(), "FrmRedial");
    // An open line ends after its start time. One that ends with the connection's name is
    // complete, and the log was read while the dialog was still unanswered.
    EXPECT_TRUE(logWhileOpen.ends_with(" Demo\r\n")) << logWhileOpen;
    EXPECT_FALSE(program_->Counter().Counting());
}

// Cancel reads the settings back; a value that has turned unreadable meanwhile ends the
// program, and the running count's line is completed before.
TEST_F(Program, CancelWithSettingsTurnedUnreadableEndsTheProgramWithTheLineComplete) {
    Start();
    program_->FrmMain().BtnStartStop()->click();
    Tick(3);
    // Replaces the file behind the running program's back. The value is not a number, so reading
    // the settings again must fail.
    WriteFile("kostolux.INI", "[CityPlus]\r\nEinheiten=abc\r\n");
    // Queued before the dialog opens; rejecting it is what makes the program read the settings
    // back.
    QTimer::singleShot(0, [&] { program_->FrmOptions().reject(); });
    program_->MnuKonfigurierenClick();
    // The program has already ended by the time the menu call returns.
    EXPECT_TRUE(program_->ShutDownDone());
    EXPECT_EQ(messages_->Texts(TFakeMessages::TKind::Error),
              std::vector<std::string>{"Fehler beim Lesen der Inidatei!"});
    // Three ticks are 2964 ms, logged as two seconds. The line was completed although the settings
    // could not be read.
    EXPECT_EQ(ReadFile("kostolux.LOG"),
              "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n"
              "Mo. 15.11.1999 10:00:00 10:00:02 00:00:02 C V   1   0,12\r\n");
    // The marker of a running count is gone, so the next start finds no sign of a crash.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "kostolux.ERR"));
    // The file that could not be read is not written back.
    EXPECT_EQ(ReadFile("kostolux.INI"), "[CityPlus]\r\nEinheiten=abc\r\n");
}

// Every message box the program opens, in turn, seen from inside its event loop: its text,
// and whether the count ran when it opened. Each is answered holdMs after it opened. While a
// box is open the test's own waiting stands still: what it must see then, it sees here.
class TBoxLog final {
public:
    using TAt = std::function<void(std::size_t index)>;
    TBoxLog(std::function<int(std::size_t index)> holdMs, std::function<bool()> counting,
            TAt atOpen = {}, TAt beforeAnswer = {})
        : holdMs_(std::move(holdMs)), counting_(std::move(counting)), atOpen_(std::move(atOpen)),
          beforeAnswer_(std::move(beforeAnswer)) {
        look_.setInterval(20);
        QObject::connect(&look_, &QTimer::timeout, [this] { Look(); });
        look_.start();
    }
    struct TSeen {
        std::string text;
        bool countingAtOpen = false;
        bool answered = false;
    };
    const std::vector<TSeen>& Seen() const { return seen_; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const TSeen& s : seen_)
            texts.push_back(s.text);
        return texts;
    }

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!box->property("seenByTest").isValid()) {
            box->setProperty("seenByTest", static_cast<int>(seen_.size()));
            seen_.push_back({box->text().toStdString(), counting_(), false});
            opened_.emplace_back();
            opened_.back().start();
            if (atOpen_)
                atOpen_(seen_.size() - 1);
            return;
        }
        const auto index = static_cast<std::size_t>(box->property("seenByTest").toInt());
        if (opened_[index].elapsed() < holdMs_(index))
            return;
        if (beforeAnswer_)
            beforeAnswer_(index);
        seen_[index].answered = true;
        box->accept();
    }

    std::function<int(std::size_t)> holdMs_;
    std::function<bool()> counting_;
    TAt atOpen_;
    TAt beforeAnswer_;
    QTimer look_;
    std::vector<TSeen> seen_;
    std::vector<QElapsedTimer> opened_;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct TBrokenRuleSetCase {
    const char* what;
    const char* file;
    const char* content; // null: no such file
};

void PrintTo(const TBrokenRuleSetCase& c, std::ostream* out) {
    *out << c.what;
}

class BrokenRuleSet : public Program, public ::testing::WithParamInterface<TBrokenRuleSetCase> {
protected:
    void PutRuleSet() const {
        if (!GetParam().content)
            return;
        std::filesystem::create_directories(folder_.Path() / "Regelsätze");
        WriteBytes(folder_.Path() / "Regelsätze" / GetParam().file, GetParam().content);
    }
};

// The entry's rule set cannot be read when its count starts: the count starts by the built-in
// tariff at once, its head written, and only then the box says so. The line dropped while the
// box is open ends the count at the next tick, not when the box is answered.
TEST_P(BrokenRuleSet, OfAnEntryIsToldOnceItsCountRunsAndTheCountEndsUnderTheBox) {
    PutRuleSet();
    WriteFile("kostolux.INI", std::string("[Demo]\r\nRegelsatz=") + GetParam().file + "\r\n");
    std::string logAtOpen, logAtAnswer;
    TBoxLog boxes([](std::size_t) { return 4000; },
                  [this] { return program_ && program_->Counter().Counting(); },
                  [&](std::size_t index) {
                      if (index != 0)
                          return;
                      logAtOpen = ReadFile("kostolux.LOG");
                      SetConnections("");
                  },
                  [&](std::size_t index) {
                      if (index == 0)
                          logAtAnswer = ReadFile("kostolux.LOG");
                  });
    Start({}, true, LineWith("Demo\tconnected\t0\n"), true);
    ASSERT_TRUE(WaitFor([&] { return !boxes.Seen().empty() && boxes.Seen()[0].answered; }, 20000))
        << "no box opened";
    EXPECT_TRUE(logAtAnswer.ends_with(" Demo\r\n"))
        << "the count did not end while the box was open: " << logAtAnswer;
    EXPECT_TRUE(Contains(boxes.Seen()[0].text, "Gezählt wird nach dem eingebauten Tarif."))
        << boxes.Seen()[0].text;
    EXPECT_TRUE(boxes.Seen()[0].countingAtOpen);
    EXPECT_TRUE(Contains(logAtOpen, "Mo. 15.11.1999 10:00:0") && !logAtOpen.ends_with("\n"))
        << "no head when the box opened: " << logAtOpen;
    // Logged with the built-in tariff, ended by the drop a few seconds in.
    const std::regex line(".*\r\nMo\\. 15\\.11\\.1999 10:00:0\\d 10:00:0\\d 00:00:0[0-4] "
                          "C V   1   0,12 Demo\r\n");
    EXPECT_TRUE(std::regex_match(ReadFile("kostolux.LOG"), line)) << ReadFile("kostolux.LOG");
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenRuleSet,
                         ::testing::Values(TBrokenRuleSetCase{"missing", "gibtsnicht.rst", nullptr},
                                           TBrokenRuleSetCase{"withAnError", "kaputt.rst",
                                                              "name=Kaputt\ndefault=(\n"}),
                         [](const auto& info) { return std::string(info.param.what); });

// The zone menu's rule set, unreadable at a manual count's start: the click starts the count
// and returns; the box follows.
TEST_F(Program, AnUnreadableMenuRuleSetIsToldAfterTheManualStart) {
    WriteFile("kostolux.INI", "\xEF\xBB\xBF[Regelsätze]\r\nKontextmenü=gibtsnicht.rst\r\n");
    Start();
    program_->FrmMain().BtnStartStop()->click();
    EXPECT_TRUE(messages_->shown.empty()) << "a box inside the count's start";
    EXPECT_TRUE(program_->Counter().Counting());
    ASSERT_TRUE(WaitFor([this] { return !messages_->shown.empty(); }, 5000));
    EXPECT_TRUE(Contains(messages_->shown[0].text, "Gezählt wird nach dem eingebauten Tarif."))
        << messages_->shown[0].text;
    EXPECT_EQ(Text("LblEinheiten"), "1");
}

// The simulated line refuses the program's hang-up. The cost limit's box says so as it stands,
// the hang-up is tried again, the user is told that the line could not be ended, and once the
// line takes a hang-up again the program ends it by itself.
TEST_F(Program, AHangUpTheLineRefusesIsRetriedToldAndDoneOnceTheLineTakesIt) {
    WriteFile("kostolux.INI", "[Kostenlimit]\r\nTag=1\r\nTagDM=0,12\r\nAuflegen=1\r\n");
    std::string lineAtFailure;
    TBoxLog boxes([](std::size_t) { return 1500; },
                  [this] { return program_ && program_->Counter().Counting(); },
                  [&](std::size_t index) {
                      if (index != 1)
                          return;
                      lineAtFailure = ReadFile("line/connections");
                      // The line takes hang-ups again.
                      WriteBytes(Line() / "entries", "Demo\n");
                  });
    auto line = LineWith("Demo\tconnected\t0\n");
    WriteBytes(Line() / "entries", "Demo\trefusehangup=1000\n");
    Start({}, true, std::move(line), true);
    ASSERT_TRUE(
        WaitFor([&] { return boxes.Seen().size() >= 2 && boxes.Seen()[1].answered; }, 30000))
        << ::testing::PrintToString(boxes.Texts());
    EXPECT_TRUE(Contains(boxes.Seen()[0].text, "Das Kostenlimit für den Tag ist erreicht"))
        << boxes.Seen()[0].text;
    EXPECT_TRUE(Contains(boxes.Seen()[0].text, "Die Verbindung wird beendet."))
        << boxes.Seen()[0].text;
    EXPECT_EQ(boxes.Seen()[1].text, "Die Verbindung konnte nicht beendet werden: Simulierte "
                                    "Leitung: Demo lässt sich nicht auflegen.");
    EXPECT_TRUE(boxes.Seen()[1].countingAtOpen);
    EXPECT_EQ(lineAtFailure, "Demo\tconnected\t0\n");
    // The next try, a few seconds on, ends it without a word more.
    ASSERT_TRUE(WaitFor([this] { return ReadFile("line/connections").empty(); }, 20000))
        << "not tried again";
    ASSERT_TRUE(WaitFor([this] { return !program_->Counter().Counting(); }, 5000));
    EXPECT_TRUE(ReadFile("kostolux.LOG").ends_with(" Demo\r\n"));
    EXPECT_EQ(boxes.Seen().size(), 2u) << ::testing::PrintToString(boxes.Texts());
}

// The 50 % warning is left unanswered; the 100 % message of the same limit takes its place at
// once, and says what has happened by the time it is read.
TEST_F(Program, TheReachedLimitReplacesTheUnansweredWarningAndSaysTheLineWasEnded) {
    WriteFile("kostolux.INI",
              "[Kostenlimit]\r\nTag=1\r\nTagDM=0,24\r\nWarnstufe=50\r\nAuflegen=1\r\n");
    // The warning would be answered only after ten seconds; the limit is reached one second
    // after it opened.
    std::string lineAtSecond;
    bool firstAnsweredAtSecond = true;
    TBoxLog boxes([](std::size_t index) { return index == 0 ? 10000 : 500; },
                  [this] { return program_ && program_->Counter().Counting(); },
                  [&](std::size_t index) {
                      if (index == 0) {
                          QTimer::singleShot(1000, [this] { clock_->AdvanceMs(90000); });
                          return;
                      }
                      if (index == 1) {
                          lineAtSecond = ReadFile("line/connections");
                          firstAnsweredAtSecond = boxes.Seen()[0].answered;
                      }
                  });
    Start({}, true, LineWith("Demo\tconnected\t0\n"), true);
    ASSERT_TRUE(
        WaitFor([&] { return boxes.Seen().size() >= 2 && boxes.Seen()[1].answered; }, 30000));
    EXPECT_TRUE(Contains(boxes.Seen()[0].text, "zu 50 % erreicht")) << boxes.Seen()[0].text;
    EXPECT_FALSE(firstAnsweredAtSecond) << "the second message waited behind the first";
    EXPECT_FALSE(boxes.Seen()[0].answered);
    EXPECT_TRUE(Contains(boxes.Seen()[1].text, "ist erreicht")) << boxes.Seen()[1].text;
    EXPECT_TRUE(Contains(boxes.Seen()[1].text, "Die Verbindung wurde beendet."))
        << boxes.Seen()[1].text;
    EXPECT_EQ(lineAtSecond, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Seen().size(), 2u) << "the warning came back";
}

struct TUnreadableLimitCase {
    const char* what;
    const char* value;
};

void PrintTo(const TUnreadableLimitCase& c, std::ostream* out) {
    *out << c.value;
}

class UnreadableLimit : public Program,
                        public ::testing::WithParamInterface<TUnreadableLimitCase> {};

// A limit value the program cannot read: the limit does not hold, the user is told once (also
// when the settings are read back), and the page marks the field.
TEST_P(UnreadableLimit, IsToldOnceAndMarkedOnThePage) {
    WriteFile("kostolux.INI",
              std::string("[Kostenlimit]\r\nTag=1\r\nTagDM=") + GetParam().value + "\r\n");
    Start();
    ASSERT_EQ(messages_->Texts(TFakeMessages::TKind::Error).size(), 1u)
        << ::testing::PrintToString(messages_->Texts());
    EXPECT_TRUE(Contains(messages_->Texts()[0], std::string("TagDM=") + GetParam().value))
        << messages_->Texts()[0];
    auto* field = program_->FrmOptions().findChild<QLineEdit*>("EdtLimitTagDM");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->property("unlesbar").toBool());
    QTimer::singleShot(0, [&] { program_->FrmOptions().reject(); });
    program_->MnuKonfigurierenClick();
    EXPECT_EQ(messages_->Texts(TFakeMessages::TKind::Error).size(), 1u);
    field->setText("0,50");
    EXPECT_FALSE(field->property("unlesbar").toBool());
}

INSTANTIATE_TEST_SUITE_P(Values, UnreadableLimit,
                         ::testing::Values(TUnreadableLimitCase{"withCurrency", "0,05 DM"},
                                           TUnreadableLimitCase{"letters", "abc"},
                                           TUnreadableLimitCase{"negative", "-5"},
                                           TUnreadableLimitCase{"exponent", "1e308"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(TrayToolTip, IsCutToSixtyTwoCharacters) {
    const std::string seventy(70, 'x');
    EXPECT_EQ(CutToolTip(seventy), std::string(62, 'x'));
    // 61 letters and three umlauts, each two bytes long in UTF-8. The limit counts characters: the
    // result has 62 of them in 63 bytes, and a cut after 62 bytes would split the "ä".
    const std::string umlauts = std::string(61, 'a') + "äöü";
    EXPECT_EQ(CutToolTip(umlauts), std::string(61, 'a') + "ä");
    EXPECT_EQ(CutToolTip("kurz"), "kurz");
}

} // namespace
} // namespace kostolux::test
