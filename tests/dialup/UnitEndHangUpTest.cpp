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
    explicit TUnitEndRig(TDateTime start, TTariffZone zone = tzCity,
                         const IRuleSetChoice* ruleSets = nullptr)
        : counterRig(start) {
        dialUp.entries = std::vector<std::string>{"Arcor"};
        profiles.entries = {{"Arcor", "a", "pw", {}}};
        dialer.BuildConnectionMenu();
        connection = dialUp.Add("Arcor", true, DialErrorNone);
        dialer.ShowHangUpMenu();
        counterRig.settings.zone = zone;
        unitEnd.SetCounter(counterRig.counter);
        unitEnd.SetOptions(true, 3);
        autoHang.SetUnitEnd(&unitEnd);
        counterRig.counter.SetRuleSetChoice(ruleSets);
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

struct TLengthCase {
    const char* name;
    const char* ruleSet; // nullptr: the built-in tariff
    TTariffZone zone;
    int unitSeconds;
    bool atOnce;
};

class UnitEndHangUpByUnitLength : public testing::TestWithParam<TLengthCase> {};

// Whatever the phase of the tick within the unit when the hang-up is decided, the line goes
// down with at most one more unit booked: units too short for a tick to land in their last
// seconds end at once, longer ones in those seconds of the running or the next unit.
TEST_P(UnitEndHangUpByUnitLength, EndsTheLineWithAtMostOneMoreUnit) {
    const TLengthCase& c = GetParam();
    const int phases = c.unitSeconds * 1000 / CounterTickMs + 2;
    for (int phase = 0; phase < phases; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        const std::optional<TFixedRuleSetChoice> ruleSet =
            c.ruleSet ? std::optional<TFixedRuleSetChoice>(std::in_place, c.ruleSet) : std::nullopt;
        TUnitEndRig rig(At(1999, 11, 15, 10, 0), c.zone, ruleSet ? &*ruleSet : nullptr);
        rig.counterRig.TickUntilElapsed(10);
        rig.counterRig.Tick(phase);
        ASSERT_EQ(rig.counterRig.counter.UnitLengthSeconds(), c.unitSeconds);
        const int unitsAtRequest = rig.counterRig.counter.PaidUnits();
        const std::int64_t requestAt = rig.counterRig.counter.ElapsedMs();
        rig.unitEnd.Request();
        std::int64_t at = -1;
        if (c.atOnce) {
            EXPECT_EQ(rig.dialUp.hangUps.size(), 1u) << "not hung up at once";
            if (!rig.dialUp.hangUps.empty())
                at = requestAt;
            rig.counterRig.line.up = false; // seen by the next tick's poll
            rig.counterRig.Tick();
        } else {
            at = rig.RunUntilLineGone();
        }
        if (at < 0) {
            ADD_FAILURE() << "the line was never hung up";
            continue;
        }
        EXPECT_FALSE(rig.counterRig.counter.Counting());
        EXPECT_LE(rig.counterRig.counter.PaidUnits(), unitsAtRequest + 1);
        if (!c.atOnce) {
            // In the last three seconds of a unit and not later than the next one's.
            const std::int64_t left = rig.counterRig.counter.NextBoundaryMs() - at;
            EXPECT_GT(left, 0);
            EXPECT_LE(left, 3000);
            EXPECT_LE(at - requestAt, 2 * c.unitSeconds * 1000);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, UnitEndHangUpByUnitLength,
    testing::Values(
        TLengthCase{"OneSecondRuleSet", "name=Sekunde\ndefault=(0.01,1)\n", tzCity, 1, true},
        TLengthCase{"TwoSecondsRuleSet", "name=Zwei\ndefault=(0.01,2)\n", tzCity, 2, true},
        TLengthCase{"FiveSecondsRuleSet", "name=Fuenf\ndefault=(0.01,5)\n", tzCity, 5, false},
        TLengthCase{"FifteenSecondsBuiltIn01805", nullptr, tzService01805, 15, false}),
    [](const testing::TestParamInfo<TLengthCase>& info) { return std::string(info.param.name); });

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
        std::int64_t unit;
        int lead;
        bool now;
        std::int64_t wait;
    };
    const TCase cases[] = {
        {std::nullopt, 90000, 3, true, 0},
        {3001, 90000, 3, false, 1},
        {3000, 90000, 3, true, 0},
        {1201, 90000, 3, true, 0},
        {1200, 90000, 3, false, 1201},
        {60000, 90000, 5, false, 55000},
        // A tick need not land between 1,2 s and the end of units this short: at once.
        {700, 1000, 3, true, 0},
        {1200, 2000, 3, true, 0},
        {400, 2000, 3, true, 0},
        {1900, 2000, 3, true, 0},
        // Long enough for a tick to land in the next unit's last seconds: wait for it.
        {1000, 2200, 3, false, 1001},
        {1000, 5000, 3, false, 1001},
        {1000, 15000, 3, false, 1001},
    };
    for (const TCase& c : cases) {
        const TUnitEndDecision d = DecideUnitEndHangUp(c.left, c.unit, c.lead);
        EXPECT_EQ(d.now, c.now) << c.left.value_or(-1) << " of " << c.unit;
        EXPECT_EQ(d.waitMs, c.wait) << c.left.value_or(-1) << " of " << c.unit;
    }
}

} // namespace
} // namespace kostolux::test
