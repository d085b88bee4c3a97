// SPDX-License-Identifier: GPL-3.0-or-later
// The connection monitor driving the whole dial-up control from the counter's tick.
#include "CounterFixture.h"
#include "FakeDialUp.h"
#include "FakeDialUpControl.h"
#include "RecordingMessages.h"
#include "core/ConnectionMonitor.h"
#include "dialup/DialUpControl.h"

#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

// Program A starts at dialling and is closed at the end, B starts after the login and
// stays.
struct TFlowRig {
    // Members are initialised in declaration order, not in the order written here, so the fakes,
    // then flags, control, monitor and counter must stay declared in that sequence: the monitor is
    // handed the control, and the counter is handed the monitor. The control and the monitor get
    // the same flags object, through which the tests watch the state of a dial.
    TFlowRig()
        : clock(At(1999, 11, 15, 20, 0)),
          control(TDialUpPorts{dialUp, profiles, processes, password, menu, hangUpTimer, minutes,
                               redialSettings, redialPrompt, messages},
                  flags),
          monitor(TMonitorPorts{dialUp, view, window, settings, sound, control}, flags),
          counter(
              TCounterPorts{clock, settings, view, window, monitor, log, counterProfiles, sound}) {
        dialUp.entries = std::vector<std::string>{"Arcor", "T-Online"};
        // The two program rows differ in their first and third flags; together these make /opt/a
        // run from dialling until the end, and /opt/b start after the login and survive it.
        // T-Online has no programs.
        profiles.entries = {{"Arcor",
                             "arcor",
                             "geheim",
                             {{"/opt/a", "0", "0", "1", ""}, {"/opt/b", "1", "0", "0", ""}}},
                            {"T-Online", "t", "", {}}};
        // Runs after the entries and profiles are filled, so the menu is not built from empty
        // lists.
        control.Dialer().BuildConnectionMenu();
        // The service lists a dialled entry at once.
        dialUp.onDial = [this](const std::string& entry) { current = dialUp.Add(entry); };
    }
    // The clock moves before the counter ticks, so each tick sees 988 ms more than the last;
    // Tick(10) covers 9880 ms. Nothing else drives the monitor, so a changed line status has no
    // effect on it until the next call.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.AdvanceMs(988);
            counter.Tick();
        }
    }
    // Holds one element per start of the program, so the size shows whether it was started twice.
    // The states are shared pointers, but index 0 needs a start to have happened.
    std::vector<std::shared_ptr<TFakeProcessState>> A() const { return processes.Of("/opt/a"); }
    std::vector<std::shared_ptr<TFakeProcessState>> B() const { return processes.Of("/opt/b"); }

    TManualClock clock;
    TCounterSettingsValues settings;
    TDisplayState view;
    TFakeWindow window;
    TRecordingLog log;
    TProfileTable counterProfiles;
    TRecordingSound sound;
    TFakeDialUp dialUp;
    TProfileList profiles;
    TFakeProcessStarter processes;
    TScriptedPasswordPrompt password;
    TRecordingDialMenu menu;
    TManualHangUpTimer hangUpTimer;
    TScriptedMinutesInput minutes;
    TRedialSettingsValues redialSettings;
    TScriptedRedialPrompt redialPrompt;
    TRecordingMessages messages;
    TMonitorFlags flags;
    TDialUpControl control;
    TConnectionMonitor monitor;
    TChargeCounter counter;
    // Handle of the latest dial, overwritten by onDial on every dial, a redial included; 0 until
    // the first one.
    TConnectionHandle current = 0;
};

TEST(ConnectionFlow, ProgramsStartAtTheirMomentsAndOnlyTheMarkedOneEnds) {
    TFlowRig rig;
    rig.control.Dialer().DialConnection(std::string("Arcor"));
    rig.Tick();
    ASSERT_EQ(rig.A().size(), 1u);
    EXPECT_TRUE(rig.B().empty());
    EXPECT_TRUE(rig.menu.hangUpShown);
    EXPECT_TRUE(rig.menu.autoHangVisible);

    rig.dialUp.SetStatus(rig.current, true);
    rig.Tick();
    ASSERT_EQ(rig.B().size(), 1u);
    EXPECT_TRUE(rig.counter.Counting());

    // Ticks on an unchanged connection must not start A again, which the size check at the end of
    // the test confirms.
    rig.Tick(10);
    rig.dialUp.RemoveAll();
    rig.Tick();
    EXPECT_FALSE(rig.counter.Counting());
    EXPECT_TRUE(rig.A()[0]->terminated);
    EXPECT_FALSE(rig.B()[0]->terminated);
    EXPECT_FALSE(rig.menu.hangUpShown);
    EXPECT_FALSE(rig.menu.autoHangVisible);
    EXPECT_EQ(rig.A().size(), 1u);
}

TEST(ConnectionFlow, FailureBeforeTheLoginStartsNoLoginProgramAndClosesA) {
    TFlowRig rig;
    rig.control.Dialer().DialConnection(std::string("Arcor"));
    rig.Tick();
    // The status is set to not connected with error 691, which has to come out as the single
    // message "Zugriff verweigert." below.
    rig.dialUp.SetStatus(rig.current, false, 691);
    rig.Tick();
    EXPECT_TRUE(rig.A()[0]->terminated);
    EXPECT_TRUE(rig.B().empty());
    EXPECT_EQ(rig.messages.errors, (std::vector<std::string>{"Zugriff verweigert."}));
    EXPECT_FALSE(rig.flags.dialling);

    // The dead connection lingers: no second error box.
    rig.Tick(3);
    EXPECT_EQ(rig.messages.errors.size(), 1u);
    rig.dialUp.RemoveAll();
    rig.Tick();
    EXPECT_FALSE(rig.menu.hangUpShown);
    EXPECT_EQ(rig.view.Label(TLabel::Product), "Kostolux Pro");
}

TEST(ConnectionFlow, RedialKeepsAAndDoesNotStartItAgain) {
    TFlowRig rig;
    rig.redialSettings.redial = true;
    rig.control.Dialer().DialConnection(std::string("Arcor"));
    rig.Tick();
    // The check runs inside the tick, at the moment the question is asked, because A must still be
    // alive while the user decides.
    rig.redialPrompt.onAsk = [&] { EXPECT_FALSE(rig.A()[0]->terminated); };
    rig.redialPrompt.answers = {true};
    rig.dialUp.SetStatus(rig.current, false, 691);
    // Saved before the tick, since the accepted redial dials within it and onDial then replaces
    // current with the new handle.
    const TConnectionHandle first = rig.current;
    rig.Tick();
    // The system drops the failed attempt; the redial is listed as a new connection.
    rig.dialUp.Remove(first);
    ASSERT_EQ(rig.dialUp.dials.size(), 2u);
    rig.Tick();
    EXPECT_EQ(rig.A().size(), 1u);
    EXPECT_FALSE(rig.A()[0]->terminated);
    // The flag outlasts the dial itself and falls only once the new connection is logged in.
    EXPECT_TRUE(rig.flags.redialling);

    rig.dialUp.SetStatus(rig.current, true);
    rig.Tick();
    EXPECT_FALSE(rig.flags.redialling);
    EXPECT_TRUE(rig.counter.Counting());
    EXPECT_EQ(rig.B().size(), 1u);

    rig.dialUp.RemoveAll();
    rig.Tick();
    EXPECT_TRUE(rig.A()[0]->terminated);
    EXPECT_FALSE(rig.B()[0]->terminated);
}

TEST(ConnectionFlow, CancelledRedialHangsUpAgainAndClosesA) {
    TFlowRig rig;
    rig.redialSettings.redial = true;
    rig.control.Dialer().DialConnection(std::string("Arcor"));
    rig.Tick();
    rig.redialPrompt.answers = {false};
    rig.dialUp.SetStatus(rig.current, false, 691);
    rig.Tick();
    // The same handle is expected twice: no second dial took place, so current still names the
    // failed attempt.
    EXPECT_EQ(rig.dialUp.hangUps, (std::vector<TConnectionHandle>{rig.current, rig.current}));
    EXPECT_TRUE(rig.A()[0]->terminated);
    EXPECT_FALSE(rig.flags.redialling);
    EXPECT_EQ(rig.dialUp.dials.size(), 1u);
}

TEST(ConnectionFlow, HangUpFromTheMenuClosesAtOnceAndTheMenuReturnsAfterTheEnd) {
    TFlowRig rig;
    rig.control.Dialer().DialConnection(std::string("Arcor"));
    // Connected before the first tick, so the monitor never sees this line in its dialling state;
    // A must be started all the same.
    rig.dialUp.SetStatus(rig.current, true);
    rig.Tick(2);
    ASSERT_TRUE(rig.counter.Counting());
    rig.control.HangUp();
    // Checked without a tick in between, so the hang-up and the closing of A must come from HangUp
    // itself and not from the monitor.
    EXPECT_EQ(rig.dialUp.hangUps, (std::vector<TConnectionHandle>{rig.current}));
    EXPECT_TRUE(rig.A()[0]->terminated);
    // The line is still listed until the system has dropped it.
    rig.Tick();
    EXPECT_TRUE(rig.menu.hangUpShown);
    rig.dialUp.RemoveAll();
    rig.Tick();
    EXPECT_FALSE(rig.menu.hangUpShown);
    EXPECT_FALSE(rig.counter.Counting());
}

TEST(ConnectionFlow, AutomaticHangUpIsOffAgainForTheNextConnection) {
    TFlowRig rig;
    rig.control.Dialer().DialConnection(std::string("Arcor"));
    rig.dialUp.SetStatus(rig.current, true);
    rig.Tick(2);
    // The answer has to be queued before the click, which asks for the minutes at once.
    rig.minutes.answers = {std::string("30")};
    rig.control.AutoHangUp().MnuAutoHangClick();
    ASSERT_TRUE(rig.hangUpTimer.running);
    rig.dialUp.RemoveAll();
    rig.Tick();
    // The end of the line must undo everything the click set up: the timer, the check mark, the
    // visibility and the caption.
    EXPECT_FALSE(rig.hangUpTimer.running);
    EXPECT_FALSE(rig.menu.autoHangChecked);
    EXPECT_FALSE(rig.menu.autoHangVisible);
    EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen");
}

struct TGivenUpCase {
    // Also becomes the suffix of the test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* what;
    bool redial; // the redial dialog's "Abbrechen", else the error box
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TGivenUpCase.
void PrintTo(const TGivenUpCase& c, std::ostream* out) {
    *out << c.what;
}

class ConnectionFlowGivenUp : public ::testing::TestWithParam<TGivenUpCase> {};

// The entry's name is taken when its dial is first seen; a dial that ends without a
// connection must not hand it to the manual count that follows, nor to its crash marker.
TEST_P(ConnectionFlowGivenUp, LeavesNoNameForTheNextManualCount) {
    TFlowRig rig;
    rig.redialSettings.redial = GetParam().redial;
    // Queued for both cases, though only the one with redial switched on asks for it.
    rig.redialPrompt.answers = {false};
    rig.control.Dialer().DialConnection(std::string("Arcor"));
    rig.Tick();
    rig.dialUp.SetStatus(rig.current, false, 678);
    rig.Tick();
    rig.dialUp.RemoveAll();
    rig.Tick();
    ASSERT_FALSE(rig.view.ProductRed());

    // The button state is set before its handler is called: down to begin the count, up to end it.
    rig.view.SetStartStopDown(true);
    rig.counter.BtnStartStopClick(false);
    rig.Tick(2);
    // The marker is read while the count is still running, the log line only after the stop.
    EXPECT_EQ(rig.log.marker.find("Arcor"), std::string::npos) << rig.log.marker;
    rig.view.SetStartStopDown(false);
    rig.counter.BtnStartStopClick(false);
    const std::string line = rig.log.text[rig.log.fileName];
    // The line break directly after 0,12 proves that no name was appended; a named count ends in
    // "0,12 Arcor" instead.
    EXPECT_TRUE(line.ends_with("   1   0,12\r\n")) << line;
}

INSTANTIATE_TEST_SUITE_P(Failure, ConnectionFlowGivenUp,
                         ::testing::Values(TGivenUpCase{"error_box", false},
                                           TGivenUpCase{"redial_cancelled", true}),
                         [](const auto& info) { return std::string(info.param.what); });

// A count of the connection keeps its name to the end of its line.
TEST(ConnectionFlow, ALineThatGoesKeepsItsNameOnTheCountsLine) {
    TFlowRig rig;
    rig.control.Dialer().DialConnection(std::string("Arcor"));
    rig.dialUp.SetStatus(rig.current, true);
    rig.Tick(3);
    ASSERT_TRUE(rig.counter.Counting());
    rig.dialUp.RemoveAll();
    // This tick both notices the lost line and ends the count, so the name must still be known
    // when the log line is written.
    rig.Tick();
    ASSERT_FALSE(rig.counter.Counting());
    const std::string line = rig.log.text[rig.log.fileName];
    EXPECT_TRUE(line.ends_with(" 0,12 Arcor\r\n")) << line;
}

} // namespace
} // namespace kostolux::test
