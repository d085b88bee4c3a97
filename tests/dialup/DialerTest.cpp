// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/Dialer.h"

#include "FakeDialUp.h"
#include "FakeDialUpControl.h"
#include "RecordingMessages.h"

#include <gtest/gtest.h>
#include <ostream>

namespace kostolux::test {
namespace {

// Runs a dialer against recording fakes of the dial-up service, menu, password prompt, processes
// and message boxes, and checks what reaches them when it lists entries, dials, hangs up, retries
// a hang-up and swaps the menu. The rig's constructor fills the entries and profiles before it
// builds the menu. A test then changes the fakes in place, calls the dialer and reads the records
// back. Watched hang-ups move on only with the ticks a test gives them, so time is counted in
// calls and not in seconds.
struct TDialerRig {
    TDialerRig() {
        dialUp.entries = std::vector<std::string>{"Arcor", "T-Online"};
        // Entry 0 has a stored password and dials without a prompt; entry 1 has an empty one, so a
        // test that dials it has to script an answer. The tests check LastDialIndex against these
        // positions.
        profiles.entries = {{"Arcor", "arcor", "geheim", {}}, {"T-Online", "0815#0001", "", {}}};
        dialer.BuildConnectionMenu();
    }
    TFakeDialUp dialUp;
    TProfileList profiles;
    TScriptedPasswordPrompt password;
    TRecordingDialMenu menu;
    TFakeProcessStarter processes;
    TMonitorFlags flags;
    TProgramLauncher launcher{profiles, processes};
    TRecordingMessages messages;
    // Stays below the members it is built from, since members are constructed in the order of
    // their declaration. The launcher uses the same profile list, so programs a test adds to a
    // profile later are found by StartPrograms.
    TDialer dialer{dialUp, profiles, password, menu, launcher, flags, messages};
};

TEST(BuildConnectionMenu, ListsTheEntriesOrReportsThatTheServiceCannot) {
    TDialerRig rig;
    rig.dialUp.entries = std::vector<std::string>{"Arcor", "T-Online", "Freenet"};
    const TConnectionMenu menu = rig.dialer.BuildConnectionMenu();
    EXPECT_TRUE(menu.listed);
    EXPECT_EQ(menu.entries, (std::vector<std::string>{"Arcor", "T-Online", "Freenet"}));
    EXPECT_TRUE(rig.dialer.HasDialMenu());

    // No list at all differs from an empty list: listed turns false here, and the menu built
    // before no longer counts.
    rig.dialUp.entries = std::nullopt;
    EXPECT_FALSE(rig.dialer.BuildConnectionMenu().listed);
    EXPECT_FALSE(rig.dialer.HasDialMenu());
}

TEST(BuildConnectionMenu, AllEntriesTakePartEvenBeyondTheOldLimit) {
    TDialerRig rig;
    std::vector<std::string> many;
    for (int i = 0; i < 256; ++i)
        many.push_back("Eintrag " + std::to_string(i));
    rig.dialUp.entries = many;
    EXPECT_EQ(rig.dialer.BuildConnectionMenu().entries.size(), 256u);
}

TEST(BuildConnectionMenu, WithoutEntriesTheMenuIsNeverSwapped) {
    TDialerRig rig;
    rig.dialUp.entries = std::vector<std::string>{};
    const TConnectionMenu menu = rig.dialer.BuildConnectionMenu();
    // An empty list still counts as listed; only nullopt means that the service could not give
    // one.
    EXPECT_TRUE(menu.listed);
    EXPECT_TRUE(menu.entries.empty());
    rig.dialer.ShowHangUpMenu();
    rig.dialer.ShowDialMenu();
    rig.dialer.UpdateDialSubmenuEnabled(true, false);
    EXPECT_EQ(rig.menu.swaps, 0);
    EXPECT_FALSE(rig.menu.autoHangVisible);
    // The optional is still unset, so the menu was not even told "enabled", though monitoring
    // without a manual count would enable the submenu if there were entries.
    EXPECT_FALSE(rig.menu.dialEnabled.has_value());
}

TEST(DialConnection, StoredPasswordDialsWithoutAsking) {
    TDialerRig rig;
    // Given in lower case on purpose: the recorded dial must carry the entry's own spelling,
    // "Arcor".
    EXPECT_TRUE(rig.dialer.DialConnection(std::string("arcor")));
    ASSERT_EQ(rig.dialUp.dials.size(), 1u);
    EXPECT_EQ(rig.dialUp.dials[0].entry, "Arcor");
    EXPECT_EQ(rig.dialUp.dials[0].user, "arcor");
    EXPECT_EQ(rig.dialUp.dials[0].password, "geheim");
    EXPECT_EQ(rig.password.asks, 0);
    EXPECT_EQ(rig.dialer.LastDialIndex(), 0);
}

TEST(DialConnection, EmptyPasswordIsAskedAtEveryDialAndNeverKept) {
    TDialerRig rig;
    // One answer is used up per dial. The last is an empty string, which is an OK without text; a
    // cancel would be nullopt.
    rig.password.answers = {std::string("eins"), std::string("zwei"), std::string()};
    rig.dialer.DialConnection(std::string("T-Online"));
    rig.dialer.DialConnection(std::nullopt); // the entry dialled last
    rig.dialer.DialConnection(std::nullopt);
    EXPECT_EQ(rig.password.asks, 3);
    ASSERT_EQ(rig.dialUp.dials.size(), 3u);
    EXPECT_EQ(rig.dialUp.dials[0].password, "eins");
    EXPECT_EQ(rig.dialUp.dials[1].password, "zwei");
    EXPECT_EQ(rig.dialUp.dials[2].password, ""); // OK on an empty field dials with none
    EXPECT_EQ(rig.dialUp.dials[1].entry, "T-Online");
    // Index 1 is T-Online: neither "eins" nor "zwei" was written back to the profile.
    EXPECT_EQ(rig.profiles.RevealPassword(1), "");
}

TEST(DialConnection, CancelledPasswordDialsNothingButRemembersTheEntry) {
    TDialerRig rig;
    rig.password.answers = {std::nullopt};
    EXPECT_FALSE(rig.dialer.DialConnection(std::string("T-Online")));
    EXPECT_TRUE(rig.dialUp.dials.empty());
    EXPECT_EQ(rig.menu.swaps, 0);
    // The entry is remembered although no dial went out, so a later dial without an item means
    // T-Online and not the first entry.
    EXPECT_EQ(rig.dialer.LastDialIndex(), 1);
}

TEST(DialConnection, AStoppedServiceIsReportedBeforeThePasswordIsAsked) {
    TDialerRig rig;
    rig.dialUp.serviceRunning = false;
    // Two answers are queued though only one is needed: a prompt shown too early would use up
    // "eins", and the password of the dial at the end would then differ.
    rig.password.answers = {std::string("eins"), std::string("zwei")};
    EXPECT_FALSE(rig.dialer.DialConnection(std::string("T-Online")));
    EXPECT_EQ(rig.messages.errors, std::vector<std::string>{DialServiceGoneText});
    // A redial is no dial the user asked for: it ends without a box.
    EXPECT_FALSE(rig.dialer.DialConnection(std::nullopt, /*askedByUser=*/false));
    EXPECT_EQ(rig.messages.errors.size(), 1u);
    EXPECT_EQ(rig.password.asks, 0);
    EXPECT_TRUE(rig.dialUp.dials.empty());
    // The failed dial was remembered too, which is why the dial without an item below goes to
    // T-Online.
    EXPECT_EQ(rig.dialer.LastDialIndex(), 1);

    rig.dialUp.serviceRunning = true;
    EXPECT_TRUE(rig.dialer.DialConnection(std::nullopt));
    ASSERT_EQ(rig.dialUp.dials.size(), 1u);
    EXPECT_EQ(rig.dialUp.dials[0].password, "eins");
    EXPECT_EQ(rig.messages.errors.size(), 1u);
}

TEST(DialConnection, WithoutItemDialsTheFirstEntryWhenNoneWasDialled) {
    TDialerRig rig;
    // Nothing was dialled in this rig yet, so the choice falls back to entry 0.
    rig.dialer.DialConnection(std::nullopt);
    ASSERT_EQ(rig.dialUp.dials.size(), 1u);
    EXPECT_EQ(rig.dialUp.dials[0].entry, "Arcor");
}

TEST(StartUpDial, DialsTheNamedEntryWhateverItsCase) {
    TDialerRig rig;
    // T-Online has no stored password, so the dial at start-up asks for one like any other.
    rig.password.answers = {std::string("pw")};
    rig.dialer.StartUpDial("t-ONLINE");
    ASSERT_EQ(rig.dialUp.dials.size(), 1u);
    EXPECT_EQ(rig.dialUp.dials[0].entry, "T-Online");
    EXPECT_EQ(rig.dialer.LastDialIndex(), 1);
}

TEST(StartUpDial, UnknownOrMissingNameDialsNothingAndKeepsTheFallback) {
    for (const char* name : {"Compuserve", ""}) {
        TDialerRig rig;
        rig.dialer.StartUpDial(name);
        EXPECT_TRUE(rig.dialUp.dials.empty()) << name;
        // A later redial of a connection dialled elsewhere still finds the first entry.
        rig.dialer.DialConnection(std::nullopt);
        ASSERT_EQ(rig.dialUp.dials.size(), 1u) << name;
        EXPECT_EQ(rig.dialUp.dials[0].entry, "Arcor") << name;
    }
}

TEST(HangUp, EndsTheFirstListedConnectionAndClosesMarkedPrograms) {
    TDialerRig rig;
    rig.profiles.entries[0].programs = {{"/opt/a", "0", "0", "1", ""}};
    // Started before the hang-up, so that the launcher has a running process on its list to end.
    rig.launcher.StartPrograms("Arcor", StartAtDialling);
    const auto first = rig.dialUp.Add("Arcor");
    // A second connection, to show that one call ends one line: hangUps must hold the first handle
    // alone.
    rig.dialUp.Add("Freenet");
    rig.dialer.HangUp();
    EXPECT_EQ(rig.dialUp.hangUps, (std::vector<TConnectionHandle>{first}));
    EXPECT_TRUE(rig.processes.Of("/opt/a").at(0)->terminated);
    EXPECT_TRUE(rig.launcher.StartedPrograms().empty());
}

TEST(HangUp, WithNothingListedStillClosesThePrograms) {
    TDialerRig rig;
    rig.profiles.entries[0].programs = {{"/opt/a", "0", "0", "1", ""}};
    rig.launcher.StartPrograms("Arcor", StartAtDialling);
    // No connection was added, so no hang-up reaches the service, yet closing the programs must
    // not depend on that.
    rig.dialer.HangUp();
    EXPECT_TRUE(rig.dialUp.hangUps.empty());
    EXPECT_TRUE(rig.processes.Of("/opt/a").at(0)->terminated);
}

TEST(HangUp, KeepsTheProgramsWhileRedialling) {
    TDialerRig rig;
    rig.profiles.entries[0].programs = {{"/opt/a", "0", "0", "1", ""}};
    rig.launcher.StartPrograms("Arcor", StartAtDialling);
    rig.dialUp.Add("Arcor");
    // Set after the program was started and before the hang-up. The line is still ended, but the
    // process keeps running and stays on the launcher's list.
    rig.flags.redialling = true;
    rig.dialer.HangUp();
    EXPECT_EQ(rig.dialUp.hangUps.size(), 1u);
    EXPECT_FALSE(rig.processes.Of("/opt/a").at(0)->terminated);
    EXPECT_EQ(rig.launcher.StartedPrograms().size(), 1u);
}

// A hang-up the program decides on: tried until the line has gone, the user told once after
// the last quick try, and tried now and then after that.
TEST(HangUpAndWatch, TriesAgainTellsOnceAndEndsWhenTheLineHasGone) {
    struct TCase {
        const char* what;
        int refused; // hang-ups the service refuses
        bool drops;  // a taken hang-up ends the line
        int ticks;   // ticks watched
        std::size_t tries;
        std::vector<std::string> told;
        bool stillWatched;
    };
    // Both messages begin alike and differ in the cause: here the service refuses, while in the
    // last case it takes the hang-up and the connection remains.
    const std::string refusedText =
        "Die Verbindung konnte nicht beendet werden: Der Dienst lehnt ab.";
    // With two refusals the third try is taken, so there are 3 tries and no message. With 1000
    // refusals no try succeeds: 3 ticks give 3 tries and one message, and HangUpRetryLaterTicks
    // more ticks add a single try, making 4, but no second message. Where the line stays up, a new
    // try comes only after the settle time, so 3 * HangUpSettleTicks ticks also give 3.
    const TCase cases[] = {
        {"taken", 0, true, 5, 1, {}, false},
        {"refusedTwice", 2, true, 5, 3, {}, false},
        {"refusedAlways", 1000, true, 3, 3, {refusedText}, true},
        {"refusedAlwaysThenLater", 1000, true, 3 + HangUpRetryLaterTicks, 4, {refusedText}, true},
        {"takenButTheLineStays",
         0,
         false,
         3 * HangUpSettleTicks,
         3,
         {"Die Verbindung konnte nicht beendet werden: Die Leitung besteht weiter."},
         true},
    };
    for (const TCase& c : cases) {
        TDialerRig rig;
        rig.dialUp.Add("Arcor", true, DialErrorNone);
        rig.dialUp.refusedHangUps = c.refused;
        rig.dialUp.dropsOnHangUp = c.drops;
        rig.dialer.HangUpAndWatch();
        for (int i = 0; i < c.ticks; ++i)
            rig.dialer.WatchHangUp();
        // Refused hang-ups are recorded as well, so the size counts tries and not successes.
        EXPECT_EQ(rig.dialUp.hangUps.size(), c.tries) << c.what;
        EXPECT_EQ(rig.messages.errors, c.told) << c.what;
        EXPECT_EQ(rig.dialer.HangUpWatched(), c.stillWatched) << c.what;
    }
    // Refused until the user was told; the next try later ends the line, without a word more.
    TDialerRig rig;
    rig.dialUp.Add("Arcor", true, DialErrorNone);
    // Exactly the quick tries are refused, so the first later one is taken.
    rig.dialUp.refusedHangUps = HangUpTries;
    rig.dialUp.dropsOnHangUp = true;
    rig.dialer.HangUpAndWatch();
    // Covers the quick tries, the pause before the later one and one tick more to notice that the
    // line has gone.
    for (int i = 0; i < HangUpTries + HangUpRetryLaterTicks + 1; ++i)
        rig.dialer.WatchHangUp();
    EXPECT_TRUE(rig.dialUp.connections.empty());
    EXPECT_FALSE(rig.dialer.HangUpWatched());
    EXPECT_EQ(rig.messages.errors.size(), 1u);
}

TEST(DialMenu, SwapsOnceEachWay) {
    TDialerRig rig;
    rig.dialer.ShowHangUpMenu();
    rig.dialer.ShowHangUpMenu();
    EXPECT_TRUE(rig.menu.hangUpShown);
    EXPECT_TRUE(rig.menu.autoHangVisible);
    // The second call found the hang-up menu already shown and must not swap again, so the count
    // is 1 here and 2 after the way back.
    EXPECT_EQ(rig.menu.swaps, 1);
    rig.dialer.ShowDialMenu();
    EXPECT_FALSE(rig.menu.hangUpShown);
    EXPECT_EQ(rig.menu.swaps, 2);
    rig.dialer.ShowHangUpMenu();
    EXPECT_TRUE(rig.menu.hangUpShown);
}

// One combination of the two inputs with the state the submenu must then have.
struct TEnabledCase {
    bool monitoring;
    bool manualCount;
    bool enabled;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TEnabledCase& c) {
    // The flags print as 0 or 1, for example "monitoring 1 manual 0".
    return out << "monitoring " << c.monitoring << " manual " << c.manualCount;
}

class DialSubmenuEnabledRule : public ::testing::TestWithParam<TEnabledCase> {};

TEST_P(DialSubmenuEnabledRule, FollowsMonitoringAndManualCount) {
    const TEnabledCase& c = GetParam();
    TDialerRig rig;
    rig.dialer.UpdateDialSubmenuEnabled(c.monitoring, c.manualCount);
    // dialEnabled is an optional, and an unset one does not equal false. The disabled cases
    // therefore also fail if the menu is never told.
    EXPECT_EQ(rig.menu.dialEnabled, c.enabled);
}

// All four combinations: only monitoring without a manual count enables the submenu.
INSTANTIATE_TEST_SUITE_P(Cases, DialSubmenuEnabledRule,
                         ::testing::Values(TEnabledCase{true, false, true},
                                           TEnabledCase{true, true, false},
                                           TEnabledCase{false, false, false},
                                           TEnabledCase{false, true, false}));

} // namespace
} // namespace kostolux::test
