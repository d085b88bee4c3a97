// SPDX-License-Identifier: GPL-3.0-or-later
// The cost limit over a count on the simulated line with the injected clock: warned once,
// reached once, the line dropped at 100 % (at the unit's end with "Einheit ausnutzen"),
// and the question before a dial once a limit is reached.
#include "dialup/CostLimitGuard.h"

#include "CounterFixture.h"
#include "FakeDialUp.h"
#include "FakeDialUpControl.h"
#include "RecordingMessages.h"
#include "StatisticsFixture.h"
#include "log/LogSummary.h"

#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

struct TGuardRig {
    explicit TGuardRig(const std::string& logBody = "") {
        log = temp.Path() / "\xCE\x9B\xCE\xBF\xCE\xB3.LOG";
        WriteBytes(log, std::string(LogHeader) + "\r\n" + logBody);
        dialUp.entries = std::vector<std::string>{"Arcor"};
        profiles.entries = {{"Arcor", "a", "pw", {}}};
        dialer.BuildConnectionMenu();
        connection = dialUp.Add("Arcor", true, DialErrorNone);
        dialer.ShowHangUpMenu();
        unitEnd.SetCounter(rig.counter);
    }
    // Only the period at index 2 is switched on, the one the messages call "Tag", so no other
    // period can add a message.
    void Options(const std::string& dayDm, bool hangUp, bool unitToEnd) {
        TCostLimitOptions o;
        o.periods[2] = {true, dayDm, ""};
        o.hangUp = hangUp;
        o.useUnitToEnd = unitToEnd;
        guard.SetOptions(o, "1", TSignalChoice{skSoundFile, "limit.wav"});
    }
    // Ticks as the program does until the line is gone; the elapsed time at the hang-up.
    std::int64_t Run(int maxTicks = 2000) {
        std::int64_t hungUpAt = -1;
        // The pass with i == 0 runs even before the counter counts, since the first tick is what
        // starts the count. After that the loop ends with the count or, where nothing drops the
        // line, at maxTicks.
        for (int i = 0; i < maxTicks && (i == 0 || rig.counter.Counting()); ++i) {
            rig.Tick();
            // The unit end ticks before the guard, so an end-of-unit hang-up the guard asks for in
            // this pass is looked at by the unit end from the next pass on.
            unitEnd.Tick();
            for (std::string& m : guard.Tick())
                shown.push_back({rig.counter.PaidUnits(), std::move(m)});
            // The fake dial-up only records a hang-up, so the simulated line has to be taken down
            // here. The next tick then sees it gone and the count can end. The check for a
            // negative value keeps the time of the first hang-up.
            if (hungUpAt < 0 && !dialUp.hangUps.empty()) {
                hungUpAt = rig.counter.ElapsedMs();
                rig.line.up = false;
            }
        }
        return hungUpAt;
    }
    std::string LogLine() { return rig.log.text["/prog/kostolux.LOG"]; }

    TTempFolder temp;
    std::filesystem::path log;
    TCounterRig rig; // Monday 15.11.1999 10:00, City: 90-second units
    TFakeDialUp dialUp;
    TProfileList profiles;
    TScriptedPasswordPrompt password;
    TRecordingDialMenu menu;
    TFakeProcessStarter processes;
    TMonitorFlags flags;
    TProgramLauncher launcher{profiles, processes};
    TRecordingMessages messages;
    TDialer dialer{dialUp, profiles, password, menu, launcher, flags, messages};
    TUnitEndHangUp unitEnd{dialer, menu};
    TCostLimitGuard guard{{rig.counter, rig.clock, rig.sound, messages, unitEnd},
                          [this] { return std::vector<std::filesystem::path>{log}; }};
    TConnectionHandle connection = 0;
    std::vector<std::pair<int, std::string>> shown; // units booked when shown, message
};

TEST(CostLimitGuard, LimitReachedByTheRunningCountDropsTheLineAtTheEndOfTheUnit) {
    struct TCase {
        const char* dm;
        bool unitToEnd;
        std::int64_t hangUpFrom, hangUpTo; // elapsed ms
        const char* tail;
        std::vector<std::pair<int, std::string>> shown;
    };
    const TCase cases[] = {
        {"0,24",
         true,
         177000,
         180000,
         "C V   2   0,24",
         {{2, "Das Kostenlimit für den Tag ist erreicht:\r0,24 von 0,24 DM.\r"
              "Die Verbindung wird zum Ende der Einheit beendet."}}},
        {"0,30",
         true,
         267000,
         270000,
         "C V   3   0,36",
         {{2, "Das Kostenlimit für den Tag ist zu 80 % erreicht:\r0,24 von 0,30 DM."},
          {3, "Das Kostenlimit für den Tag ist erreicht:\r0,36 von 0,30 DM.\r"
              "Die Verbindung wird zum Ende der Einheit beendet."}}},
        // without "Einheit ausnutzen" at once, at the tick that booked the unit: the box is
        // read after the hang-up
        {"0,24",
         false,
         90000,
         91000,
         "C V   2   0,24",
         {{2, "Das Kostenlimit für den Tag ist erreicht:\r0,24 von 0,24 DM.\r"
              "Die Verbindung wurde beendet."}}},
    };
    for (const TCase& c : cases) {
        TGuardRig g;
        g.Options(c.dm, true, c.unitToEnd);
        const std::int64_t at = g.Run();
        EXPECT_GE(at, c.hangUpFrom) << c.dm;
        EXPECT_LE(at, c.hangUpTo) << c.dm;
        EXPECT_EQ(g.dialUp.hangUps.size(), 1u) << c.dm;
        const std::string line = g.LogLine();
        ASSERT_GE(line.size(), 16u) << c.dm;
        EXPECT_EQ(line.substr(line.size() - 16, 14), c.tail) << line;
        EXPECT_EQ(g.shown, c.shown) << c.dm;
        EXPECT_EQ(g.rig.sound.played, std::vector<std::string>(c.shown.size(), "limit.wav"))
            << c.dm;
    }
}

// With no decimals shown, 1,60 reads "2": the limit of 2 must judge what the count costs.
TEST(CostLimitGuard, JudgesTheExactAmountNotTheRoundedDisplay) {
    TGuardRig g;
    const TFixedRuleSetChoice choice("name=Ganz\ncurrency_digits=0\ndefault=(0.4,2)\n");
    g.rig.counter.SetRuleSetChoice(&choice);
    g.Options("2", true, true);
    g.Run();
    const std::vector<std::pair<int, std::string>> shown{
        {4, "Das Kostenlimit für den Tag ist zu 80 % erreicht:\r1,60 von 2,00 DM."},
        // Two-second units are within the lead: hung up at once, and said so.
        {5, "Das Kostenlimit für den Tag ist erreicht:\r2,00 von 2,00 DM.\r"
            "Die Verbindung wurde beendet."}};
    EXPECT_EQ(g.shown, shown);
    const std::string line = g.LogLine();
    ASSERT_GE(line.size(), 16u) << line;
    EXPECT_EQ(line.substr(line.size() - 16, 14), "R G   5   2,00") << line;
}

TEST(CostLimitGuard, LoggedEntriesCountAndWithoutHangUpOnlyTheMessage) {
    // 0,84 DM logged today, 0,12 yesterday: a day limit of 1,00 is reached with unit 2.
    TGuardRig g(LineText(EntryAt("14.11.1999", "23:00:00", "00:01:00", 1, "0,12")) +
                LineText(EntryAt("15.11.1999", "08:00:00", "00:10:00", 7, "0,84")));
    // Yesterday's entry must not count: with it the first unit would already give 1,08 DM. Today's
    // 0,84 plus 0,12 is 0,96, past 80 %, and the second unit makes 1,08. Without a hang-up the
    // unit-end option has no effect.
    g.Options("1,00", false, true);
    // Nothing drops the line here, so the tick limit ends the loop.
    g.Run(300);
    EXPECT_TRUE(g.dialUp.hangUps.empty());
    const std::vector<std::pair<int, std::string>> shown{
        {1, "Das Kostenlimit für den Tag ist zu 80 % erreicht:\r0,96 von 1,00 DM."},
        {2, "Das Kostenlimit für den Tag ist erreicht:\r1,08 von 1,00 DM."}};
    EXPECT_EQ(g.shown, shown);
    // Amounts are whole numbers with 100000 to the mark: 84000 is 0,84 DM and each unit adds
    // 12000.
    EXPECT_EQ(g.guard.StatusText(),
              "Limit: " + FormatLimitAmount(84000 + 12000 * g.rig.counter.PaidUnits()) +
                  " von 1,00 DM (Tag)");
}

TEST(CostLimitGuard, DialWithTheLimitReachedAsksFirst) {
    TGuardRig g(LineText(EntryAt("15.11.1999", "08:00:00", "00:10:00", 7, "0,84")));
    // The rig starts with a connection up. Line and recorded hang-ups are reset so that the later
    // check sees only what happens after the dial.
    g.rig.line.up = false;
    g.dialUp.hangUps.clear();
    g.Options("0,80", true, false);
    g.dialer.SetDialGuard([&] { return g.guard.ConfirmDial(); });
    // The scripted answer decides the dial: a no makes DialConnection return false, a yes lets the
    // same call go through.
    g.messages.answer = false;
    EXPECT_FALSE(g.dialer.DialConnection(std::string("Arcor")));
    ASSERT_EQ(g.messages.questions.size(), 1u);
    EXPECT_EQ(g.messages.questions[0],
              "Das Kostenlimit für den Tag (0,84 von 0,80 DM) ist erreicht.\rTrotzdem wählen?");
    g.messages.answer = true;
    EXPECT_TRUE(g.dialer.DialConnection(std::string("Arcor")));
    // The count the user chose to have is not ended for the limit already reached.
    g.rig.line.up = true;
    g.Run(200);
    EXPECT_TRUE(g.dialUp.hangUps.empty());
    EXPECT_TRUE(g.shown.empty());
    // Under the limit no question.
    TGuardRig under;
    under.Options("0,80", true, false);
    under.dialer.SetDialGuard([&] { return under.guard.ConfirmDial(); });
    EXPECT_TRUE(under.dialer.DialConnection(std::string("Arcor")));
    EXPECT_TRUE(under.messages.questions.empty());
}

} // namespace
} // namespace kostolux::test
