// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ConnectionMonitor.h"

#include "CounterFixture.h"
#include "FakeDialUp.h"

#include <gtest/gtest.h>
#include <ostream>

namespace kostolux::test {
namespace {

// The monitor polled by a real counter's tick, the dial-up control only recorded.
struct TMonitorRig {
    // The two sound files have different names on purpose: Played() can then tell the signal of
    // the login (entry 1) from the one of the hang-up (entry 4). Both are set before the first
    // tick, so every test starts with them.
    TMonitorRig()
        : clock(At(1999, 11, 15, 10, 0)),
          monitor(TMonitorPorts{dialUp, view, window, settings, sound, actions}, flags),
          counter(TCounterPorts{clock, settings, view, window, monitor, log, profiles, sound}) {
        settings.signalChoices[1] = {skSoundFile, "login.wav"};
        settings.signalChoices[4] = {skSoundFile, "ende.wav"};
    }
    // The clock moves before the counter ticks, so each tick sees a later time than the one
    // before. A step is 988 ms, slightly under a second: Tick(3) covers 2.964 s, and the number of
    // ticks must not be read as seconds.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.AdvanceMs(988);
            counter.Tick();
        }
    }
    // Asks before each tick, so a condition that already holds costs no time. The limit of 1000
    // ticks, 988 s on the manual clock, keeps a condition that never comes true from hanging the
    // run. The caller isn't told which of the two ended the loop.
    template <class TDone> void TickUntil(TDone done) {
        for (int i = 0; i < 1000 && !done(); ++i)
            Tick();
    }
    int Played(const std::string& file) const {
        return static_cast<int>(std::count(sound.played.begin(), sound.played.end(), file));
    }
    // Figures of an earlier count, so that a reset shows.
    void FillLabels() {
        // None of the four texts equals its reset value ("0,00", "0", "00:00:00", "0:00"). A label
        // still showing its text here has not been reset since, and one at its reset value has.
        view.SetLabel(TLabel::Betrag, "1,08");
        view.SetLabel(TLabel::Einheiten, "9");
        view.SetLabel(TLabel::Zeit, "00:12:00");
        view.SetLabel(TLabel::CountDown, "0:42");
    }

    // Members are built in the order declared here, whatever the initializer list says. The
    // monitor is given the fakes and the flags, and the counter is given the monitor, so these two
    // have to stay last and in this order.
    TManualClock clock;
    TCounterSettingsValues settings;
    TDisplayState view;
    TFakeWindow window;
    TRecordingLog log;
    TProfileTable profiles;
    TRecordingSound sound;
    TFakeDialUp dialUp;
    TRecordingDialUpActions actions;
    // Handed to the monitor and also open to the tests, which read the state from it and set parts
    // of it beforehand, such as redialling.
    TMonitorFlags flags;
    TConnectionMonitor monitor;
    TChargeCounter counter;
};

TEST(ConnectionMonitor, FirstSightShowsDiallingResetsFiguresAndStartsDiallingPrograms) {
    TMonitorRig rig;
    rig.FillLabels();
    rig.dialUp.Add("T-Online");
    // One tick is enough: the counter's tick polls the monitor, and the poll meets the new entry
    // for the first time.
    rig.Tick();

    EXPECT_EQ(rig.view.Label(TLabel::Product), "Verbinde...");
    EXPECT_EQ(rig.view.TrayTooltip(), "Verbinde...");
    EXPECT_EQ(rig.view.TrayIcon(), TTrayState::Red);
    EXPECT_TRUE(rig.view.ProductRed());
    EXPECT_EQ(rig.view.Label(TLabel::Betrag), "0,00");
    EXPECT_EQ(rig.view.Label(TLabel::Einheiten), "0");
    EXPECT_EQ(rig.view.Label(TLabel::Zeit), "00:00:00");
    EXPECT_EQ(rig.view.Label(TLabel::CountDown), "0:00");
    EXPECT_EQ(rig.counter.ConnectionName(), "T-Online");
    EXPECT_FALSE(rig.view.StartStopEnabled());
    EXPECT_FALSE(rig.view.ManualItemEnabled());
    EXPECT_EQ(rig.view.StartStopHint(), "");
    EXPECT_TRUE(rig.flags.dialling);
    EXPECT_FALSE(rig.flags.loggedIn);
    EXPECT_FALSE(rig.counter.Counting());
    // Comparing the whole list checks the order too, and that nothing else was called. The digit
    // at the end of StartPrograms is 0 for the moment of dialling and 1 for the login.
    EXPECT_EQ(rig.actions.calls,
              (std::vector<std::string>{"StartPrograms T-Online 0", "ShowHangUpMenu"}));

    // Still being established: no second first sight.
    rig.FillLabels();
    // The labels were filled again just before, so a second reset would turn "1,08" back into
    // "0,00".
    rig.Tick();
    EXPECT_EQ(rig.view.Label(TLabel::Betrag), "1,08");
    EXPECT_EQ(rig.actions.Count("StartPrograms T-Online 0"), 1);
    EXPECT_EQ(rig.actions.Count("ShowHangUpMenu"), 2); // asked at every poll, swaps once
}

TEST(ConnectionMonitor, LoginActionsRunOnceAndTheCountStarts) {
    TMonitorRig rig;
    const auto handle = rig.dialUp.Add("Arcor");
    // This tick only takes in the connection as dialling. The login has to come at a later poll,
    // after the status has changed.
    rig.Tick();
    rig.dialUp.SetStatus(handle, true);
    rig.Tick();

    EXPECT_TRUE(rig.counter.Counting());
    EXPECT_FALSE(rig.counter.ManualCount());
    EXPECT_TRUE(rig.flags.loggedIn);
    // Set by the login and cleared at the end of the connection. A connection that ends without a
    // login plays no hang-up sound.
    EXPECT_TRUE(rig.flags.hangUpSignalPending);
    EXPECT_EQ(rig.view.Label(TLabel::Product), "Kostolux Pro");
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 1"), 1);
    EXPECT_EQ(rig.Played("login.wav"), 1);

    // The connection stays up for five more polls. The counts must stay at 1, since the login
    // actions belong to the change of state and not to the state itself.
    rig.Tick(5);
    EXPECT_TRUE(rig.counter.Counting());
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 1"), 1);
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 0"), 1);
    EXPECT_EQ(rig.Played("login.wav"), 1);
}

TEST(ConnectionMonitor, LoginClearsARedialUnderWay) {
    TMonitorRig rig;
    // Set before the first poll, so that the connection is first seen with a redial already under
    // way.
    rig.flags.redialling = true;
    const auto handle = rig.dialUp.Add("Arcor");
    rig.Tick();
    // A redial does not start the programs of the moment of dialling again.
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 0"), 0);
    EXPECT_EQ(rig.view.Label(TLabel::Product), "Verbinde...");
    rig.dialUp.SetStatus(handle, true);
    rig.Tick();
    EXPECT_FALSE(rig.flags.redialling);
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 1"), 1);
}

// A connection that is up when first seen still goes through both steps: the first poll does the
// actions of dialling, the second those of the login. The count therefore starts one tick late.
TEST(ConnectionMonitor, AlreadyConnectedAtStartIsDiallingForOneTickThenCounts) {
    TMonitorRig rig;
    rig.dialUp.Add("Arcor", true, DialErrorNone);
    rig.Tick();
    EXPECT_EQ(rig.view.Label(TLabel::Product), "Verbinde...");
    EXPECT_FALSE(rig.counter.Counting());
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 0"), 1);
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 1"), 0);

    rig.Tick();
    EXPECT_TRUE(rig.counter.Counting());
    EXPECT_EQ(rig.view.Label(TLabel::Product), "Kostolux Pro");
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 1"), 1);
}

TEST(ConnectionMonitor, LosingTheConnectedStateStopsTheCountWithoutFirstSightActions) {
    TMonitorRig rig;
    const auto handle = rig.dialUp.Add("Arcor", true, DialErrorNone);
    // The first tick is the first sight, the second the login that starts the count.
    rig.Tick(2);
    ASSERT_TRUE(rig.counter.Counting());
    rig.Tick(3);
    const std::string betrag = rig.view.Label(TLabel::Betrag);

    // The entry stays listed and only its status falls back. The count stops and dialling is set
    // again, but this is no first sight: the amount is kept, the caption does not return to
    // "Verbinde..." and the dialling programs do not start a second time.
    rig.dialUp.SetStatus(handle, false, DialErrorPending);
    rig.Tick();
    EXPECT_FALSE(rig.counter.Counting());
    EXPECT_FALSE(rig.flags.loggedIn);
    EXPECT_TRUE(rig.flags.dialling);
    EXPECT_EQ(rig.view.Label(TLabel::Product), "Kostolux Pro");
    EXPECT_EQ(rig.view.Label(TLabel::Betrag), betrag);
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 0"), 1);

    // Connected again: the login actions run again and a new count starts.
    rig.dialUp.SetStatus(handle, true);
    rig.Tick();
    EXPECT_TRUE(rig.counter.Counting());
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 1"), 2);
}

TEST(ConnectionMonitor, FailureIsHandedOnAndEndsThePollAtOnce) {
    TMonitorRig rig;
    const auto failed = rig.dialUp.Add("Arcor", false, 691);
    const auto other = rig.dialUp.Add("Freenet");
    // Polls the monitor directly instead of through a tick, so that the returned state can be
    // checked as well.
    EXPECT_FALSE(rig.monitor.PollConnections(rig.counter.CountState()).connected);

    EXPECT_EQ(rig.actions.calls, (std::vector<std::string>{"HandleDialFailure 691"}));
    // Only the first handle was asked for its status: the poll ended at the failure and never got
    // to the second entry.
    EXPECT_EQ(rig.dialUp.statusQueries, (std::vector<TConnectionHandle>{failed}));
    EXPECT_NE(failed, other);
    // Neither the menu swap nor the listed-connection state of the display.
    EXPECT_TRUE(rig.view.StartStopEnabled());
    EXPECT_FALSE(rig.view.ProductRed());
}

TEST(ConnectionMonitor, FailureStillListedAfterItsHangUpIsHandledOnce) {
    TMonitorRig rig;
    const auto failed = rig.dialUp.Add("Arcor");
    rig.Tick();
    rig.dialUp.SetStatus(failed, false, 691);
    // Clears only the flag and leaves the entry listed, as when a connection outlives its hang-up
    // for some polls. The entry then meets the monitor with the same handle and error 691 again.
    rig.actions.onFailure = [&](int) { rig.flags.dialling = false; };
    rig.Tick();
    ASSERT_EQ(rig.actions.Count("HandleDialFailure 691"), 1);

    rig.Tick(3);
    EXPECT_EQ(rig.actions.Count("HandleDialFailure 691"), 1);
    // Still listed: the display stays in the connection state, nothing else is followed.
    EXPECT_TRUE(rig.view.ProductRed());
    EXPECT_FALSE(rig.flags.dialling);

    // A new attempt listed after the dead one is followed.
    const auto next = rig.dialUp.Add("Arcor");
    rig.Tick();
    EXPECT_TRUE(rig.flags.dialling);
    // One start for each attempt. Both entries are named "Arcor", so it is the handle and not the
    // name that makes the second one new.
    EXPECT_EQ(rig.actions.Count("StartPrograms Arcor 0"), 2);

    // Its own failure is a new one.
    rig.dialUp.SetStatus(next, false, 678);
    rig.Tick();
    EXPECT_EQ(rig.actions.Count("HandleDialFailure 678"), 1);
    EXPECT_EQ(rig.actions.Count("HandleDialFailure 691"), 1);
}

TEST(ConnectionMonitor, FailureOfAHandleThatWasGoneIsHandledAgain) {
    TMonitorRig rig;
    const auto handle = rig.dialUp.Add("Arcor", false, 691);
    rig.Tick();
    rig.dialUp.RemoveAll();
    // The poll of the empty list in between is what counts here: it lets the monitor forget the
    // handled failure. Without it the same handle with the same error would pass for the dead
    // entry still listed.
    rig.Tick();
    // The service hands out the same handle to a later attempt that fails too.
    rig.dialUp.connections.push_back({handle, "Arcor"});
    rig.Tick();
    EXPECT_EQ(rig.actions.Count("HandleDialFailure 691"), 2);
}

TEST(ConnectionMonitor, EndOfConnectionResetsOnceAndKeepsTheFigures) {
    TMonitorRig rig;
    rig.dialUp.Add("Arcor", true, DialErrorNone);
    rig.Tick(2);
    // Runs on until two units are paid, so that the figures kept at the end can be told from those
    // of a fresh count.
    rig.TickUntil([&] { return rig.counter.PaidUnits() >= 2; });
    const std::string betrag = rig.view.Label(TLabel::Betrag);
    const std::string einheiten = rig.view.Label(TLabel::Einheiten);
    // Drops the calls of dialling and login, so that the comparison below holds only those of the
    // end.
    rig.actions.calls.clear();

    rig.dialUp.RemoveAll();
    rig.Tick();
    EXPECT_FALSE(rig.counter.Counting());
    EXPECT_EQ(rig.view.Label(TLabel::Betrag), betrag);
    EXPECT_EQ(rig.view.Label(TLabel::Einheiten), einheiten);
    EXPECT_EQ(rig.view.TrayIcon(), TTrayState::Black);
    EXPECT_EQ(rig.view.TrayTooltip(), "Kostolux Pro");
    EXPECT_EQ(rig.view.Label(TLabel::Product), "Kostolux Pro");
    EXPECT_FALSE(rig.view.ProductRed());
    EXPECT_TRUE(rig.view.StartStopEnabled());
    EXPECT_EQ(rig.view.StartStopHint(), "manuell Starten");
    EXPECT_TRUE(rig.view.ManualItemEnabled());
    EXPECT_EQ(rig.view.ManualItemCaption(), "Manuell &Starten");
    EXPECT_EQ(rig.actions.calls, (std::vector<std::string>{"ShowDialMenu", "HangUp"}));
    EXPECT_EQ(rig.Played("ende.wav"), 1);
    EXPECT_FALSE(rig.flags.dialling);
    EXPECT_FALSE(rig.flags.hangUpSignalPending);
    // The count's line is complete.
    EXPECT_NE(rig.log.text[rig.log.fileName].find("Arcor"), std::string::npos);

    // The list stays empty for three more polls. The end is acted on when the connection
    // disappears, not at each poll that finds none.
    rig.Tick(3);
    EXPECT_EQ(rig.actions.calls.size(), 2u);
    EXPECT_EQ(rig.Played("ende.wav"), 1);
}

TEST(ConnectionMonitor, TheTooltipTellsOnceWhenTheServiceStopsAndWhenItIsBack) {
    TMonitorRig rig;
    rig.Tick();
    EXPECT_EQ(rig.view.TrayTooltip(), "Kostolux");
    rig.dialUp.serviceRunning = false;
    rig.Tick();
    EXPECT_EQ(rig.view.TrayTooltip(), DialServiceGoneTooltip);
    // A text the monitor does not set itself: if it wrote the tooltip again at each poll, this one
    // would be gone after the next tick.
    rig.view.SetTrayTooltip("anders");
    rig.Tick(3);
    EXPECT_EQ(rig.view.TrayTooltip(), "anders");
    rig.dialUp.serviceRunning = true;
    rig.Tick();
    EXPECT_EQ(rig.view.TrayTooltip(), DialServiceBackTooltip);
    EXPECT_TRUE(rig.actions.calls.empty());
}

TEST(ConnectionMonitor, AServiceStoppingDuringACountIsToldOnceTheCountHasEnded) {
    TMonitorRig rig;
    const TConnectionHandle handle = rig.dialUp.Add("T-Online");
    rig.Tick();
    rig.dialUp.SetStatus(handle, true);
    rig.Tick(3);
    ASSERT_TRUE(rig.counter.Counting());
    // The service takes its connections with it.
    rig.dialUp.serviceRunning = false;
    rig.dialUp.RemoveAll();
    // The end of the count takes this tick and sets its own tooltip. The message about the service
    // follows at the next one, so it is not overwritten by the end.
    rig.Tick();
    EXPECT_FALSE(rig.counter.Counting());
    EXPECT_EQ(rig.view.TrayTooltip(), "Kostolux Pro");
    rig.Tick();
    EXPECT_EQ(rig.view.TrayTooltip(), DialServiceGoneTooltip);
    EXPECT_NE(rig.log.text[rig.log.fileName].find("T-Online\r\n"), std::string::npos);
}

// HangUp is called at the end of every listed connection seen here, but the sound needs a login
// before it.
TEST(ConnectionMonitor, EndWithoutLoginGivesNoHangUpSignal) {
    TMonitorRig rig;
    rig.dialUp.Add("Arcor");
    rig.Tick();
    rig.dialUp.RemoveAll();
    rig.Tick();
    EXPECT_EQ(rig.actions.Count("HangUp"), 1);
    EXPECT_EQ(rig.Played("ende.wav"), 0);
}

TEST(ConnectionMonitor, ManualCountIsNeverPolledAndKeepsItsState) {
    TMonitorRig rig;
    rig.view.SetStartStopDown(true);
    rig.counter.BtnStartStopClick(false);
    rig.Tick(3);
    // While a manual count runs, the counter's ticks do not even list the connections.
    EXPECT_EQ(rig.dialUp.enumerations, 0);

    // Even a poll that sees nothing does not end what is not a connection.
    EXPECT_FALSE(rig.monitor.PollConnections(rig.counter.CountState()).connected);
    EXPECT_TRUE(rig.view.ProductRed());
    EXPECT_TRUE(rig.actions.calls.empty());
    EXPECT_EQ(rig.view.ManualItemCaption(), "Manuell &Stoppen");
}

// One row of the table: the setting and the window's state before dialling, then the states
// expected while the connection is listed and after it has gone.
struct TMaxMinCase {
    bool autoMaxMin;
    bool hiddenBefore;
    bool hiddenWhileListed;
    bool hiddenAfterEnd;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TMaxMinCase& c) {
    // The flags print as 0 or 1 without gaps: {true, true, false, true} gives "autoMaxMin 1 hidden
    // 101".
    return out << "autoMaxMin " << c.autoMaxMin << " hidden " << c.hiddenBefore
               << c.hiddenWhileListed << c.hiddenAfterEnd;
}

class ConnectionMonitorMaxMin : public ::testing::TestWithParam<TMaxMinCase> {};

TEST_P(ConnectionMonitorMaxMin, WindowComesBackWithTheConnectionAndGoesWithIt) {
    const TMaxMinCase& c = GetParam();
    TMonitorRig rig;
    rig.settings.autoMaxMin = c.autoMaxMin;
    rig.window.hidden = c.hiddenBefore;
    rig.dialUp.Add("Arcor");
    rig.Tick();
    EXPECT_EQ(rig.window.hidden, c.hiddenWhileListed);
    // Hidden again by the user while connected: not restored at the next poll.
    rig.window.hidden = true;
    rig.Tick();
    EXPECT_TRUE(rig.window.hidden);
    // Undoes the hiding by hand, so that the last check shows what the end of the connection does
    // to the window.
    rig.window.hidden = c.hiddenWhileListed;
    rig.dialUp.RemoveAll();
    rig.Tick();
    EXPECT_EQ(rig.window.hidden, c.hiddenAfterEnd);
}

// With the setting on, the window ends up hidden even if it was on screen before (second row).
// With it off, both states pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionMonitorMaxMin,
                         ::testing::Values(TMaxMinCase{true, true, false, true},
                                           TMaxMinCase{true, false, false, true},
                                           TMaxMinCase{false, true, true, true},
                                           TMaxMinCase{false, false, false, false}),
                         [](const ::testing::TestParamInfo<TMaxMinCase>& info) {
                             // Test names must be unique and made of letters, digits or
                             // underscores. The two inputs give four names, from "AutoFromTray" to
                             // "ManualFromScreen"; a further row with the same inputs would clash.
                             return std::string(info.param.autoMaxMin ? "Auto" : "Manual") +
                                    (info.param.hiddenBefore ? "FromTray" : "FromScreen");
                         });

TEST(ConnectionMonitor, OnlyTheFirstListedConnectionDrivesTheFlags) {
    TMonitorRig rig;
    rig.dialUp.Add("Arcor");                        // being established
    rig.dialUp.Add("Freenet", true, DialErrorNone); // another one, up
    rig.Tick(3);
    // "Freenet" is up during all three ticks, yet no count starts, because the entry listed before
    // it is still being established.
    EXPECT_FALSE(rig.counter.Counting());
    EXPECT_EQ(rig.counter.ConnectionName(), "Arcor");
    EXPECT_EQ(rig.actions.Count("StartPrograms Freenet 0"), 0);

    // The second one's failure is not ours to hang up while the first one is followed.
    rig.dialUp.SetStatus(rig.dialUp.connections[1].handle, false, 691);
    rig.Tick();
    EXPECT_EQ(rig.actions.Count("HandleDialFailure 691"), 0);
}

} // namespace
} // namespace kostolux::test
