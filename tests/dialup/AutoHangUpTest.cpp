// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/AutoHangUp.h"

#include "FakeDialUp.h"
#include "FakeDialUpControl.h"
#include "RecordingMessages.h"

#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

// Checks the automatic hang-up, which counts minutes down in a menu caption and then ends the
// connection. TAutoHangUp and TDialer run against fakes for the service, menu, timer, input and
// processes, so no real time passes. The rig starts with one listed connection and one running
// program. A test scripts the answers to the minutes question, clicks the item, calls the timer
// handler by hand and reads the results from the fakes.
struct TAutoHangRig {
    TAutoHangRig() {
        dialUp.entries = std::vector<std::string>{"Arcor"};
        // The "0" after the path makes the program start at dialling, and the "1" closes it at the
        // end. The hang-up test relies on both when it expects the process to be terminated.
        profiles.entries = {{"Arcor", "a", "pw", {{"/opt/a", "0", "0", "1", ""}}}};
        dialer.BuildConnectionMenu();
        connection = dialUp.Add("Arcor", true, DialErrorNone);
        launcher.StartPrograms("Arcor", StartAtDialling);
        dialer.ShowHangUpMenu();
    }
    TFakeDialUp dialUp;
    TProfileList profiles;
    TScriptedPasswordPrompt password;
    TRecordingDialMenu menu;
    TFakeProcessStarter processes;
    TMonitorFlags flags;
    // Members are initialised in the order they are declared, so launcher, dialer and autoHang
    // must stay below the objects they are given.
    TProgramLauncher launcher{profiles, processes};
    TRecordingMessages messages;
    TDialer dialer{dialUp, profiles, password, menu, launcher, flags, messages};
    TManualHangUpTimer timer;
    TScriptedMinutesInput input;
    TAutoHangUp autoHang{menu, timer, input, dialer};
    TConnectionHandle connection = 0;
};

TEST(AutoHangUp, CountsTheMinutesDownInTheCaptionAndHangsUp) {
    TAutoHangRig rig;
    rig.input.answers = {std::string("2")};
    rig.autoHang.MnuAutoHangClick();
    EXPECT_EQ(rig.input.presets, (std::vector<std::string>{""}));
    EXPECT_TRUE(rig.menu.autoHangChecked);
    EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen (2)");
    EXPECT_TRUE(rig.timer.running);

    // One timer call takes one minute off: 2 becomes 1 and the line stays up. The second call
    // reaches zero and hangs up.
    rig.autoHang.TmrHangUpTimer();
    EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen (1)");
    EXPECT_TRUE(rig.dialUp.hangUps.empty());

    rig.autoHang.TmrHangUpTimer();
    EXPECT_EQ(rig.dialUp.hangUps, (std::vector<TConnectionHandle>{rig.connection}));
    EXPECT_TRUE(rig.processes.Of("/opt/a").at(0)->terminated);
    EXPECT_FALSE(rig.timer.running);
    EXPECT_FALSE(rig.menu.autoHangChecked);
    EXPECT_FALSE(rig.autoHang.Checked());
    EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen");
    // The item stays until the monitor sees the end.
    EXPECT_TRUE(rig.menu.autoHangVisible);
}

TEST(AutoHangUp, ClickOnTheCheckedItemSwitchesOffAtOnce) {
    TAutoHangRig rig;
    rig.input.answers = {std::string("10")};
    rig.autoHang.MnuAutoHangClick();
    rig.autoHang.MnuAutoHangClick();
    // Only the first click asked for minutes; the second switched off without a question.
    EXPECT_EQ(rig.input.presets.size(), 1u);
    EXPECT_FALSE(rig.menu.autoHangChecked);
    EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen");
    EXPECT_FALSE(rig.timer.running);
    // A timer call that arrives after switching off must not hang up.
    rig.autoHang.TmrHangUpTimer();
    EXPECT_TRUE(rig.dialUp.hangUps.empty());
}

TEST(AutoHangUp, CancelLeavesItOff) {
    TAutoHangRig rig;
    // The item is already checked while the question is open, so cancelling has to take the check
    // mark back.
    rig.input.onAsk = [&] { EXPECT_TRUE(rig.menu.autoHangChecked); };
    rig.input.answers = {std::nullopt};
    rig.autoHang.MnuAutoHangClick();
    EXPECT_FALSE(rig.menu.autoHangChecked);
    EXPECT_FALSE(rig.autoHang.Checked());
    EXPECT_EQ(rig.timer.starts, 0);
    EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen");
}

TEST(AutoHangUp, WrongInputIsAskedForAgainWithTheWrongInputShown) {
    TAutoHangRig rig;
    rig.input.answers = {std::string("zehn"), std::string("-1"), std::string("0"),
                         std::string("3")};
    rig.autoHang.MnuAutoHangClick();
    // Each rejected answer becomes the preset of the next question, so the presets run one behind
    // the answers, and the accepted "3" is not among them.
    EXPECT_EQ(rig.input.presets, (std::vector<std::string>{"", "zehn", "-1", "0"}));
    EXPECT_EQ(rig.autoHang.AutoHangMinutes(), 3);
    EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen (3)");
    EXPECT_EQ(rig.timer.starts, 1);
}

TEST(AutoHangUp, NextQuestionOffersThePreviousInput) {
    TAutoHangRig rig;
    rig.input.answers = {std::string("7")};
    rig.autoHang.MnuAutoHangClick();
    // This click only switches off. The third click is the one that asks again, with "7" as its
    // preset.
    rig.autoHang.MnuAutoHangClick();
    rig.input.answers = {std::nullopt};
    rig.autoHang.MnuAutoHangClick();
    EXPECT_EQ(rig.input.presets, (std::vector<std::string>{"", "7"}));
}

TEST(AutoHangUp, ConnectionEndBeforeTheMinutesRunOutLeavesItOffForTheNext) {
    TAutoHangRig rig;
    rig.input.answers = {std::string("5")};
    rig.autoHang.MnuAutoHangClick();
    rig.autoHang.TmrHangUpTimer();
    // Stands in for the monitor reporting the end. Unlike a countdown that runs out, this also
    // hides the item.
    rig.autoHang.StopAutoHangUp();
    EXPECT_FALSE(rig.menu.autoHangVisible);
    EXPECT_FALSE(rig.menu.autoHangChecked);
    EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen");
    EXPECT_FALSE(rig.timer.running);

    rig.input.answers = {std::string("2")};
    rig.autoHang.MnuAutoHangClick();
    // The new countdown starts from the new answer, not from the 4 minutes left of the first.
    EXPECT_EQ(rig.autoHang.AutoHangMinutes(), 2);
}

} // namespace
} // namespace kostolux::test
