// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/Redial.h"

#include "FakeDialUp.h"
#include "FakeDialUpControl.h"
#include "RecordingMessages.h"

#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

// Covers redialling from the interval text through the countdown to the handling of a failed dial.
// HandleDialFailure hangs up and clears the dialling flag first, then either shows the error or
// asks the redial prompt. Consent dials again with the programs left running; a refusal, or a
// cancelled password, hangs up a second time, closes the marked programs and ends the series.
TEST(RedialSeconds, ZeroOrNoNumberWaitsOneSecond) {
    const std::pair<const char*, int> cases[] = {{"30", 30}, {"5", 5},  {"999", 999}, {"0", 1},
                                                 {"", 1},    {"00", 1}, {"x", 1}};
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(RedialSeconds(text), seconds) << text;
}

TEST(RedialCountdown, LabelIsEmptyFirstThenCountsDownToTheDial) {
    TRedialCountdown countdown(RedialSeconds("30"));
    EXPECT_EQ(countdown.InfoText(), "");
    EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(countdown.InfoText(), "Wahlwiederholung in 29 Sekunden.");
    // The first tick was made above. The loop counts the ticks that return false, which brings
    // ticks to 29; the tick that returns true ends the loop uncounted, hence the + 1.
    int ticks = 1;
    while (!countdown.Tick())
        ++ticks;
    EXPECT_EQ(ticks + 1, 30);
    EXPECT_EQ(countdown.InfoText(), "Wahlwiederholung in 0 Sekunden.");
    EXPECT_EQ(countdown.SecondsLeft(), 0);
}

TEST(RedialCountdown, IntervalZeroRedialsAfterOneSecond) {
    // "0" becomes one second, so the very first tick is due.
    TRedialCountdown countdown(RedialSeconds("0"));
    EXPECT_TRUE(countdown.Tick());
}

// The failure handling between a dialer and the recorded dialogs; A is started at dialling
// and marked for closing.
struct TRedialRig {
    TRedialRig() {
        // The entries have to be in place before the menu is built from them.
        dialUp.entries = std::vector<std::string>{"Arcor", "T-Online"};
        profiles.entries = {{"Arcor", "arcor", "geheim", {{"/opt/a", "0", "0", "1", ""}}},
                            {"T-Online", "t", "", {}}};
        dialer.BuildConnectionMenu();
        // A line that is not connected and carries error 691. Its handle is the one the hang-up
        // must receive.
        failed = dialUp.Add("Arcor", false, 691);
        // The failed attempt is set up by hand rather than dialled, so dialUp.dials later holds
        // nothing but the redials.
        launcher.StartPrograms("Arcor", StartAtDialling);
        flags.dialling = true;
    }
    bool AStillRunning() const { return !processes.Of("/opt/a").at(0)->terminated; }

    TFakeDialUp dialUp;
    TProfileList profiles;
    TScriptedPasswordPrompt password;
    TRecordingDialMenu menu;
    TFakeProcessStarter processes;
    TMonitorFlags flags;
    TProgramLauncher launcher{profiles, processes};
    TDialer dialer{dialUp, profiles, password, menu, launcher, flags, messages};
    TRedialSettingsValues settings;
    TScriptedRedialPrompt prompt;
    TRecordingMessages messages;
    TRedial redial{settings, dialer, flags, prompt, messages};
    TConnectionHandle failed = 0;
};

TEST(HandleDialFailure, WithoutRedialHangsUpClosesAndShowsTheErrorText) {
    TRedialRig rig;
    bool hungUpBeforeBox = false;
    bool diallingClearedBeforeBox = false;
    // Looks at the rig at the moment the error is shown. Checks after the call could not tell
    // whether the hang-up came before or after the box.
    struct TWatchingMessages final : IMessages {
        std::function<void()> onError;
        std::vector<std::string> errors;
        void Error(const std::string& text) override {
            onError();
            errors.push_back(text);
        }
        void Information(const std::string&) override {}
        bool Confirm(const std::string&) override { return false; }
    } messages;
    messages.onError = [&] {
        hungUpBeforeBox = rig.dialUp.hangUps.size() == 1;
        diallingClearedBeforeBox = !rig.flags.dialling;
    };
    // A second TRedial on the same rig, with the watching messages in place of the recording ones.
    TRedial redial{rig.settings, rig.dialer, rig.flags, rig.prompt, messages};
    redial.HandleDialFailure(691);

    EXPECT_EQ(rig.dialUp.hangUps, (std::vector<TConnectionHandle>{rig.failed}));
    EXPECT_FALSE(rig.AStillRunning());
    EXPECT_EQ(messages.errors, (std::vector<std::string>{"Zugriff verweigert."}));
    EXPECT_TRUE(hungUpBeforeBox);
    EXPECT_TRUE(diallingClearedBeforeBox);
    EXPECT_TRUE(rig.prompt.texts.empty());
    EXPECT_TRUE(rig.dialUp.dials.empty());
}

TEST(HandleDialFailure, WithoutRedialAndWithoutErrorMessagesOnlyHangsUp) {
    TRedialRig rig;
    // Errors are shown by default, which the test above relies on, so this has to be switched off.
    rig.settings.showErrors = false;
    rig.redial.HandleDialFailure(691);
    EXPECT_EQ(rig.dialUp.hangUps.size(), 1u);
    EXPECT_FALSE(rig.flags.dialling);
    EXPECT_TRUE(rig.messages.errors.empty());
    EXPECT_TRUE(rig.prompt.texts.empty());
}

TEST(HandleDialFailure, RedialDialogOpensAfterTheHangUpWithTheProgramsKept) {
    TRedialRig rig;
    rig.settings.redial = true;
    rig.settings.interval = "0";
    rig.settings.showErrors = true; // not used with redial
    // Runs while the prompt is open, so it sees the state between the hang-up and the answer.
    rig.prompt.onAsk = [&] {
        EXPECT_TRUE(rig.flags.redialling);
        EXPECT_FALSE(rig.flags.dialling);
        EXPECT_EQ(rig.dialUp.hangUps.size(), 1u);
        EXPECT_TRUE(rig.AStillRunning());
    };
    rig.prompt.answers = {true};
    rig.redial.HandleDialFailure(691);

    EXPECT_EQ(rig.prompt.texts, (std::vector<std::string>{"Zugriff verweigert."}));
    // The interval "0" reaches the prompt as one second.
    EXPECT_EQ(rig.prompt.secondsShown, (std::vector<int>{1}));
    EXPECT_TRUE(rig.messages.errors.empty());
    // Dialled again; the started program lives on into the next attempt.
    ASSERT_EQ(rig.dialUp.dials.size(), 1u);
    EXPECT_EQ(rig.dialUp.dials[0].entry, "Arcor");
    // The flag stays set after dialling, because the series goes on until an attempt succeeds or
    // someone cancels.
    EXPECT_TRUE(rig.flags.redialling);
    EXPECT_TRUE(rig.AStillRunning());
    EXPECT_EQ(rig.dialUp.hangUps.size(), 1u);
}

TEST(HandleDialFailure, CancelledRedialHangsUpAgainAndClosesThePrograms) {
    TRedialRig rig;
    rig.settings.redial = true;
    rig.prompt.answers = {false};
    rig.redial.HandleDialFailure(691);
    // The default interval.
    EXPECT_EQ(rig.prompt.secondsShown, (std::vector<int>{30}));
    EXPECT_FALSE(rig.flags.redialling);
    // One hang-up for the failure and one for the cancelled prompt.
    EXPECT_EQ(rig.dialUp.hangUps.size(), 2u);
    EXPECT_FALSE(rig.AStillRunning());
    EXPECT_TRUE(rig.dialUp.dials.empty());
}

TEST(HandleDialFailure, RedialOfAnEntryWithoutPasswordAsksForItEachTime) {
    TRedialRig rig;
    rig.settings.redial = true;
    // No answer is scripted, so the password prompt counts as cancelled and nothing is dialled.
    // The call still makes T-Online the entry that the redials use.
    rig.dialer.DialConnection(std::string("T-Online")); // asked: cancelled
    rig.password.answers = {std::string("erst"), std::string("dann")};
    rig.prompt.answers = {true, true};
    rig.redial.HandleDialFailure(691);
    rig.redial.HandleDialFailure(691);
    // One ask from the cancelled dial above and one for each of the two redials.
    EXPECT_EQ(rig.password.asks, 3);
    ASSERT_EQ(rig.dialUp.dials.size(), 2u);
    EXPECT_EQ(rig.dialUp.dials[0].entry, "T-Online");
    // The second answer is used, so the password typed for the first redial is not kept for the
    // next.
    EXPECT_EQ(rig.dialUp.dials[1].password, "dann");
}

TEST(HandleDialFailure, RedialWhosePasswordIsCancelledEndsTheSeries) {
    TRedialRig rig;
    rig.settings.redial = true;
    rig.dialer.DialConnection(std::string("T-Online"));
    rig.prompt.answers = {true};
    // The redial itself is accepted; it is the password prompt behind it that is cancelled, and
    // this must clean up like a refused redial.
    rig.password.answers = {std::nullopt};
    rig.redial.HandleDialFailure(691);
    EXPECT_TRUE(rig.dialUp.dials.empty());
    EXPECT_FALSE(rig.flags.redialling);
    EXPECT_EQ(rig.dialUp.hangUps.size(), 2u);
    EXPECT_FALSE(rig.AStillRunning());
}

} // namespace
} // namespace kostolux::test
