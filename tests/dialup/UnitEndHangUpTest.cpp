// SPDX-License-Identifier: GPL-3.0-or-later
// "Einheit ausnutzen": the program's own hang-ups fall into the last seconds of the unit the
// counter is running, whatever its length, and the log line shows the units booked.
#include "dialup/UnitEndHangUp.h"

#include "CounterFixture.h"
#include "FakeDialUp.h"
#include "FakeDialUpControl.h"
#include "RecordingMessages.h"
#include "dialup/AutoHangUp.h"

#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

struct TUnitEndRig {
    explicit TUnitEndRig(TDateTime start, TTariffZone zone = tzCity) : counterRig(start) {
        dialUp.entries = std::vector<std::string>{"Arcor"};
        profiles.entries = {{"Arcor", "a", "pw", {}}};
        dialer.BuildConnectionMenu();
        connection = dialUp.Add("Arcor", true, DialErrorNone);
        dialer.ShowHangUpMenu();
        counterRig.settings.zone = zone;
        unitEnd.SetCounter(counterRig.counter);
        unitEnd.SetOptions(true, 3);
        autoHang.SetUnitEnd(&unitEnd);
        counterRig.Tick(); // the monitor sees the login: an automatic count
    }
    // Ticks as the program does (counter, then the waiting hang-up) until the line is gone;
    // the elapsed time at the hang-up.
    std::int64_t RunUntilLineGone() {
        std::int64_t hungUpAt = -1;
        for (int i = 0; i < 2000 && counterRig.counter.Counting(); ++i) {
            counterRig.Tick();
            if (hungUpAt < 0)
                unitEnd.Tick();
            if (hungUpAt < 0 && !dialUp.hangUps.empty()) {
                hungUpAt = counterRig.counter.ElapsedMs();
                counterRig.line.up = false; // seen by the next tick's poll
            }
        }
        return hungUpAt;
    }

    TCounterRig counterRig;
    TFakeDialUp dialUp;
    TProfileList profiles;
    TScriptedPasswordPrompt password;
    TRecordingDialMenu menu;
    TFakeProcessStarter processes;
    TMonitorFlags flags;
    TProgramLauncher launcher{profiles, processes};
    TRecordingMessages messages;
    TDialer dialer{dialUp, profiles, password, menu, launcher, flags, messages};
    TManualHangUpTimer timer;
    TScriptedMinutesInput input;
    TAutoHangUp autoHang{menu, timer, input, dialer};
    TUnitEndHangUp unitEnd{dialer, menu};
    TConnectionHandle connection = 0;
};

struct TUnitEndCase {
    const char* what;
    TDateTime start;
    double requestAt;     // seconds of the count when the hang-up is decided
    std::int64_t unitEnd; // ms of the count when the unit then running ends
    const char* line;     // the log line's tail from the duration on
};

TEST(UnitEndHangUp, FallsIntoTheLastThreeSecondsOfTheRunningUnit) {
    const TUnitEndCase cases[] = {
        {"90-second units", At(1999, 11, 15, 10, 0), 100, 180000, "C V   2   0,24"},
        {"240-second unit", At(1999, 11, 15, 22, 1), 10, 240000, "C M   1   0,12"},
        // 17:59 Nachmittag 90 s, then from 18:00:30 Freizeit 150 s: ends at 240 s
        {"across a tariff boundary", At(1999, 11, 15, 17, 59), 95, 240000, "C F   2   0,24"},
        {"first unit before the boundary", At(1999, 11, 15, 17, 59), 30, 90000, "C N   1   0,12"},
    };
    for (const TUnitEndCase& c : cases) {
        TUnitEndRig rig(c.start);
        rig.counterRig.TickUntilElapsed(c.requestAt);
        rig.unitEnd.Request();
        EXPECT_TRUE(rig.dialUp.hangUps.empty()) << c.what;
        EXPECT_TRUE(rig.unitEnd.Waiting()) << c.what;
        EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen (Einheitenende)") << c.what;
        const std::int64_t at = rig.RunUntilLineGone();
        EXPECT_GT(at, c.unitEnd - 3000) << c.what;
        EXPECT_LE(at, c.unitEnd) << c.what;
        EXPECT_FALSE(rig.counterRig.counter.Counting()) << c.what;
        const std::string& log = rig.counterRig.log.text["/prog/kostolux.LOG"];
        ASSERT_GE(log.size(), 16u) << c.what;
        EXPECT_EQ(log.substr(log.size() - 16, 14), c.line) << c.what << ": " << log;
        EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen") << c.what;
    }
}

TEST(UnitEndHangUp, AutomaticHangUpAfterItsMinutesWaitsForTheUnitEnd) {
    TUnitEndRig rig(At(1999, 11, 15, 10, 0));
    rig.input.answers = {std::string("1")};
    rig.autoHang.MnuAutoHangClick();
    rig.counterRig.TickUntilElapsed(61); // the minute has run out at 61 s, unit 1 ends at 90
    rig.autoHang.TmrHangUpTimer();
    EXPECT_TRUE(rig.dialUp.hangUps.empty());
    EXPECT_TRUE(rig.menu.autoHangChecked);
    EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen (Einheitenende)");
    // The countdown field shows the time until the hang-up.
    const auto wait = rig.unitEnd.Tick();
    ASSERT_TRUE(wait);
    EXPECT_NEAR(static_cast<double>(*wait), 90000 - 3000 - rig.counterRig.counter.ElapsedMs(), 1);
    const std::int64_t at = rig.RunUntilLineGone();
    EXPECT_GT(at, 87000);
    EXPECT_LE(at, 90000);
    EXPECT_EQ(rig.counterRig.counter.PaidUnits(), 1);
}

TEST(UnitEndHangUp, ImmediateWhereNoUnitFollowsOrTheOptionIsOff) {
    {
        TUnitEndRig rig(At(1999, 11, 15, 10, 0), tzService01802);
        rig.counterRig.TickUntilElapsed(30);
        rig.unitEnd.Request();
        EXPECT_EQ(rig.dialUp.hangUps.size(), 1u) << "01802: no further unit";
    }
    {
        TUnitEndRig rig(At(1999, 11, 15, 10, 0));
        rig.unitEnd.SetOptions(false, 3);
        rig.counterRig.TickUntilElapsed(30);
        rig.unitEnd.Request();
        EXPECT_EQ(rig.dialUp.hangUps.size(), 1u) << "option off";
    }
    {
        // A click on the item while waiting takes the hang-up back.
        TUnitEndRig rig(At(1999, 11, 15, 10, 0));
        rig.counterRig.TickUntilElapsed(30);
        rig.unitEnd.Request();
        rig.autoHang.MnuAutoHangClick();
        EXPECT_FALSE(rig.unitEnd.Waiting());
        rig.counterRig.TickUntilElapsed(100);
        rig.unitEnd.Tick();
        EXPECT_TRUE(rig.dialUp.hangUps.empty());
        EXPECT_EQ(rig.menu.autoHangCaption, "&Automatisch Auflegen");
    }
}

TEST(UnitEndHangUp, DecisionFromTheTimeToTheNextBooking) {
    struct TCase {
        std::optional<std::int64_t> left;
        int lead;
        bool now;
        std::int64_t wait;
    };
    const TCase cases[] = {
        {std::nullopt, 3, true, 0}, {3001, 3, false, 1},    {3000, 3, true, 0},
        {1201, 3, true, 0},         {1200, 3, false, 1201}, {60000, 5, false, 55000},
    };
    for (const TCase& c : cases) {
        const TUnitEndDecision d = DecideUnitEndHangUp(c.left, c.lead);
        EXPECT_EQ(d.now, c.now) << c.left.value_or(-1);
        EXPECT_EQ(d.waitMs, c.wait) << c.left.value_or(-1);
    }
}

} // namespace
} // namespace kostolux::test
