// SPDX-License-Identifier: GPL-3.0-or-later
#include "CounterFixture.h"
#include "core/BillingPeriod.h"
#include "core/Numbers.h"
#include "log/CountSimulation.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace kostolux::test {
namespace {

// Ticks arrive 988 ms apart and so don't fall on the 90-second boundary. The test checks that the
// second unit is booked by the first tick after it, and that this delay doesn't shift the
// boundaries that follow.
TEST(ChargeCounter, CityWorkdayUnitRunsDownAndNextUnitIsBookedAtBoundary) {
    TCounterRig rig; // Monday 15.11.1999 10:00, City: 90-second units
    rig.StartManual();
    EXPECT_EQ(rig.Label(TLabel::Einheiten), "1");
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,12");
    EXPECT_EQ(rig.Label(TLabel::Tarif), "V");
    EXPECT_EQ(rig.Label(TLabel::Zone), "C");
    EXPECT_EQ(rig.view.TrayIcon(), TTrayState::Red);
    EXPECT_FALSE(rig.view.CountMenusEnabled());

    rig.Tick();
    // 89.012 seconds are left, yet the countdown still shows the full unit, while the elapsed time
    // is cut to whole seconds.
    EXPECT_EQ(rig.Label(TLabel::CountDown), "1:30");
    EXPECT_EQ(rig.Label(TLabel::Zeit), "00:00:00");

    std::string lastBeforeBoundary;
    // The last label before the booking is kept because the tick that books the unit already shows
    // the new countdown. Tick 91 comes at 89.908 s and shows 0:01, tick 92 at 90.896 s books the
    // unit, so 0:00 is not shown in between.
    while (rig.counter.PaidUnits() == 1) {
        lastBeforeBoundary = rig.Label(TLabel::CountDown);
        rig.Tick();
    }
    EXPECT_EQ(lastBeforeBoundary, "0:01");
    EXPECT_GE(rig.counter.ElapsedMs(), 90000);
    EXPECT_LT(rig.counter.ElapsedMs(), 90000 + 988);
    EXPECT_EQ(rig.Label(TLabel::Einheiten), "2");
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,24");
    EXPECT_EQ(rig.Label(TLabel::CountDown), "1:30");
    // The new unit starts where the old one ended, not at the tick that noticed it.
    EXPECT_EQ(rig.counter.NextBoundaryMs(), 180000);
}

// In each case paid plus cityPlusUnits gives the units shown, the amount is paid times 0.12, and
// usedAfter is used plus cityPlusUnits.
struct TStartCase {
    const char* name;
    // Bundling uses two channels, so two units are booked at a time.
    bool bundling;
    bool cityPlus;
    // Free units already used in the billing period before this count starts.
    int used;
    int allowance;
    // expected
    const char* units;
    const char* amount;
    int paid;
    int cityPlusUnits;
    int usedAfter;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TStartCase& c) {
    return out << c.name;
}

class CounterStart : public ::testing::TestWithParam<TStartCase> {};

// The settings and the used allowance have to be in place before StartManual, because the first
// unit is booked inside that call, without waiting for a tick.
TEST_P(CounterStart, FirstUnitIsBookedAtOnce) {
    const TStartCase& c = GetParam();
    TCounterRig rig;
    rig.settings.bundling = c.bundling;
    rig.settings.cityPlus = c.cityPlus;
    rig.settings.cityPlusAllowance = std::to_string(c.allowance);
    rig.counter.SetCityPlusUsed(c.used);
    rig.StartManual();
    EXPECT_EQ(rig.Label(TLabel::Einheiten), c.units);
    EXPECT_EQ(rig.Label(TLabel::Betrag), c.amount);
    EXPECT_EQ(rig.counter.PaidUnits(), c.paid);
    EXPECT_EQ(rig.counter.CityPlusUnits(), c.cityPlusUnits);
    EXPECT_EQ(rig.counter.CityPlusUsed(), c.usedAfter);
}

// The names become part of the test names, so they must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CounterStart,
    ::testing::Values(TStartCase{"plain", false, false, 0, 400, "1", "0,12", 1, 0, 0},
                      TStartCase{"bundling", true, false, 0, 400, "2", "0,24", 2, 0, 0},
                      TStartCase{"cityPlus", false, true, 10, 400, "1", "0,00", 0, 1, 11},
                      TStartCase{"cityPlusBundled", true, true, 10, 400, "2", "0,00", 0, 2, 12},
                      // Only one unit was left in the allowance: one of the two is paid.
                      TStartCase{"bundlingAt399", true, true, 399, 400, "2", "0,12", 1, 1, 400},
                      TStartCase{"allowanceUsedUp", false, true, 400, 400, "1", "0,12", 1, 0, 400}),
    [](const auto& info) { return std::string(info.param.name); });

// Two units fall due at each boundary. The start takes two of the three free ones; at 90 s one is
// free and one is paid; at 180 s both are paid, which makes 3 x 0.12 = 0.36. The tariff letter
// stays P as long as at least one free unit was left at the boundary.
TEST(ChargeCounter, CityPlusAllowanceRunsOutInsideACount) {
    TCounterRig rig;
    rig.settings.cityPlus = true;
    rig.settings.bundling = true;
    rig.settings.cityPlusAllowance = "3";
    rig.StartManual(); // 2 free units, 1 left
    EXPECT_EQ(rig.counter.CityPlusUsed(), 2);
    rig.TickUntilElapsed(91); // boundary: "P" again, only one unit left
    EXPECT_EQ(rig.Label(TLabel::Tarif), "P");
    EXPECT_EQ(rig.counter.CityPlusUsed(), 3);
    EXPECT_EQ(rig.counter.CityPlusUnits(), 3);
    EXPECT_EQ(rig.counter.PaidUnits(), 1);
    EXPECT_EQ(rig.Label(TLabel::Einheiten), "4");
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,12");
    rig.TickUntilElapsed(181); // allowance used up: City row, paid
    EXPECT_EQ(rig.Label(TLabel::Tarif), "V");
    EXPECT_EQ(rig.counter.PaidUnits(), 3);
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,36");
}

// The line type decides how much a discounted unit costs, so the same 15 units give two different
// sums.
struct TDiscountCase {
    const char* name;
    bool isdn;
    const char* amountAfter15Units;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TDiscountCase& c) {
    return out << c.name;
}

class RegionalDiscount : public ::testing::TestWithParam<TDiscountCase> {};

// With 60-second units, unit 10 is granted at 540 s and unit 11 at exactly 600 s, which already
// counts as discounted. The analog sum is 10 x 0.12 + 5 x 0.108 = 1.74; the ISDN sum corresponds
// to 0.084 for each of the last five.
TEST_P(RegionalDiscount, UnitsGrantedAfterTenMinutesAreCheaper) {
    // Saturday: Regional is Freizeit all day, 60-second units. Units 1 to 10 are granted
    // before ten minutes have elapsed, 11 to 15 after.
    TCounterRig rig(At(1999, 11, 20, 10, 0));
    rig.settings.zone = tzRegion50;
    rig.settings.isdn = GetParam().isdn;
    rig.StartManual();
    // Counting up to a number of units rather than to a time makes the test stop right at the
    // booking of unit 15.
    while (rig.counter.PaidUnits() < 15)
        rig.Tick();
    EXPECT_EQ(rig.counter.DiscountUnits(), 5);
    EXPECT_EQ(rig.Label(TLabel::Betrag), GetParam().amountAfter15Units);
}

INSTANTIATE_TEST_SUITE_P(Lines, RegionalDiscount,
                         ::testing::Values(TDiscountCase{"analog", false, "1,74"},
                                           TDiscountCase{"isdn", true, "1,62"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Prices are whole thousandths, so the sum is 1800 + 540 = 2340 with no rounding until it is
// formatted.
TEST(ChargeCounter, DiscountPriceGivesTheDocumentedSum) {
    // 20 units of which 5 discounted, analog line: 15 x 0.12 + 5 x 0.108.
    EXPECT_EQ(FormatAmount(15 * UnitPriceMilli + 5 * DiscountUnitPriceAnalogMilli), "2,34");
}

// Two charges run side by side: City units every 90 s and online minutes every 60 s. With 119 of
// 120 free minutes used, only the first minute is free. The amount goes from 0.12 to 0.17 at 60 s
// through a paid minute of 0.05, then to 0.29 at 90 s through the second unit.
TEST(ChargeCounter, TOnlineMinutesFreeUntilAllowanceThenPaid) {
    TCounterRig rig;
    rig.settings.zone = tzTOnline;
    rig.counter.SetTOnlineUsed(119);
    rig.StartManual();
    rig.Tick(); // minute 1 counted at the first tick: the last free one
    EXPECT_EQ(rig.counter.TOnlineFreeMinutes(), 1);
    EXPECT_EQ(rig.counter.TOnlineUsed(), 120);
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,12");
    rig.TickUntilElapsed(59); // 59.28 s: still minute 1
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,12");
    rig.TickUntilElapsed(60);
    EXPECT_EQ(rig.counter.TOnlinePaidMinutes(), 1);
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,17"); // changes at the minute, not at a unit
    rig.TickUntilElapsed(91);                     // second City unit
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,29");
    // Paid minutes don't add to the allowance used; it stays at its limit.
    EXPECT_EQ(rig.counter.TOnlineUsed(), 120);
}

// The only unit has no end, so there is no countdown to run low and nothing to warn about, even
// after an hour.
TEST(ChargeCounter, Service01802CountsOneUnitForEver) {
    TCounterRig rig;
    rig.settings.zone = tzService01802;
    rig.StartManual();
    rig.TickUntilElapsed(3600);
    EXPECT_EQ(rig.Label(TLabel::CountDown), "ewig");
    EXPECT_EQ(rig.Label(TLabel::Einheiten), "1");
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,12");
    EXPECT_EQ(rig.Label(TLabel::Tarif), "S");
    EXPECT_FALSE(rig.view.CountDownRed());
    EXPECT_EQ(rig.sound.beeps, 0);
}

struct TAmountCase {
    const char* threshold;
    // The number of paid units at the tick that first plays the sound.
    int unitsAtSignal; // 0: never within 60 units
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TAmountCase& c) {
    return out << "threshold " << c.threshold;
}

class AmountSignal : public ::testing::TestWithParam<TAmountCase> {};

// Expects the signal at the first booking that brings the amount to the threshold or above it, and
// no repeat at later bookings.
TEST_P(AmountSignal, SoundsOnceWhenTheAmountReachesTheThreshold) {
    TCounterRig rig(At(1999, 11, 15, 22, 0)); // Mondschein: long units do not matter
    rig.settings.zone = tzService01908;       // 2-second units: quick to reach
    // Switches off the warning before the end of a unit, so the amount signal is the one under
    // test.
    rig.settings.warnTime = "0";
    // Entry 2 is the amount signal. Giving it a sound file lets the test recognise it in the list
    // of played files, apart from any beep.
    rig.settings.signalChoices[2] = TSignalChoice{skSoundFile, "betrag.wav"};
    rig.settings.amountThreshold = GetParam().threshold;
    rig.StartManual();
    int unitsAtSignal = 0;
    while (rig.counter.PaidUnits() < 60) {
        rig.Tick();
        // Ticks are shorter than the 2-second units, so at most one unit is booked per tick and
        // the number noted here is exact.
        if (unitsAtSignal == 0 && !rig.sound.played.empty())
            unitsAtSignal = rig.counter.PaidUnits();
    }
    EXPECT_EQ(unitsAtSignal, GetParam().unitsAtSignal);
    EXPECT_EQ(rig.sound.played.size(), GetParam().unitsAtSignal ? 1u : 0u);
}

// 41 units make 4.92 and 42 make 5.04. A threshold of 00,10 is already passed by the first unit,
// but the start gives no signal, so it sounds with the second. The loop ends at 60 units, or 7.20,
// far below 99,99.
INSTANTIATE_TEST_SUITE_P(Thresholds, AmountSignal,
                         ::testing::Values(TAmountCase{"05,00", 42}, // 4,92 no, 5,04 yes
                                           TAmountCase{"04,92", 41}, // reached exactly
                                           TAmountCase{"04,93", 42}, // 4,929 is below
                                           TAmountCase{"00,10", 2},  // never at the start
                                           TAmountCase{"abc", 0},    // no number: never
                                           TAmountCase{"99,99", 0}));

// Entry 3 is the online-time signal and entry 0 the warning before a unit ends. Both would beep,
// so the warning is silenced; otherwise it would be counted as well. The check at 600 s shows that
// the signal isn't repeated.
TEST(ChargeCounter, OnlineTimeSignalSoundsOnceAtTheThreshold) {
    TCounterRig rig;
    rig.settings.signalChoices[3] = TSignalChoice{skBeep, ""};
    rig.settings.signalChoices[0] = TSignalChoice{skNone, ""};
    rig.settings.onlineTimeThreshold = "00:02:00";
    rig.StartManual();
    rig.TickUntilElapsed(119.5);
    EXPECT_EQ(rig.sound.beeps, 0);
    rig.TickUntilElapsed(122);
    EXPECT_EQ(rig.sound.beeps, 1);
    rig.TickUntilElapsed(600);
    EXPECT_EQ(rig.sound.beeps, 1);
}

TEST(ChargeCounter, WarningTurnsRedOncePerUnitAndEndsWithTheNextUnit) {
    TCounterRig rig; // 90-second units
    rig.StartManual();
    // The label is read after each tick until the countdown turns red, so it holds the value at
    // which that happened. The comma keeps both steps in the loop's body without braces.
    std::string redAt;
    while (!rig.view.CountDownRed())
        rig.Tick(), redAt = rig.Label(TLabel::CountDown);
    EXPECT_EQ(redAt, "0:15");
    EXPECT_EQ(rig.sound.beeps, 1);
    rig.TickUntilElapsed(89);
    EXPECT_TRUE(rig.view.CountDownRed());
    EXPECT_EQ(rig.sound.beeps, 1);
    rig.TickUntilElapsed(91);
    EXPECT_FALSE(rig.view.CountDownRed());
    // The second unit ran from 90 to 180 s and gave its own warning, hence the second beep. The
    // third has just begun and hasn't reached its warning time.
    rig.TickUntilElapsed(180);
    EXPECT_EQ(rig.sound.beeps, 2);
}

// A 2-second unit lies wholly within the warning time, so the next one is due for a warning as
// soon as it starts. The red must then carry over without a new sound, or there would be a beep
// every two seconds.
TEST(ChargeCounter, WarningWithTwoSecondUnitsStaysRedAndSoundsOnce) {
    TCounterRig rig;
    rig.settings.zone = tzService01908;
    rig.StartManual();
    rig.TickUntilElapsed(60);
    EXPECT_TRUE(rig.view.CountDownRed());
    EXPECT_EQ(rig.sound.beeps, 1);
}

// Zero, an empty text and a text that is no number all switch the warning off.
TEST(ChargeCounter, WarningTimeZeroOrNoNumberNeverTurnsRed) {
    for (const char* warn : {"0", "", "x"}) {
        TCounterRig rig;
        rig.settings.warnTime = warn;
        rig.StartManual();
        // Red ends with the next unit, so looking only at the end could miss it. The flag gathers
        // the state from every tick over 400 s, which covers the ends of four 90-second units.
        bool everRed = false;
        while (rig.counter.ElapsedMs() < 400000) {
            rig.Tick();
            everRed = everRed || rig.view.CountDownRed();
        }
        EXPECT_FALSE(everRed) << warn;
        EXPECT_EQ(rig.sound.beeps, 0) << warn;
    }
}

// The short format has the amount and the time; the long one adds the units in front and the
// countdown at the end.
TEST(ChargeCounter, TooltipAndTitleBarCarryTheFigures) {
    TCounterRig rig;
    rig.StartManual();
    rig.Tick();
    EXPECT_EQ(rig.view.TrayTooltip(), "0,12 DM / 00:00:00");
    EXPECT_EQ(rig.window.titleBar, "0,12 DM / 00:00:00");
    rig.settings.titleFormatLong = true;
    rig.settings.titleBarDisplay = false;
    // Cleared by hand, so that an empty title after the next tick proves that nothing was written
    // to it. The tooltip is still updated.
    rig.window.titleBar.clear();
    rig.Tick();
    EXPECT_EQ(rig.view.TrayTooltip(), "1 GE / 0,12 DM / 00:00:01 / 1:29");
    EXPECT_EQ(rig.window.titleBar, "");
}

// Follows one manual count from start to stop and checks that everything the start changes in
// captions, colours and menus is changed back by the stop.
TEST(ChargeCounter, ManualButtonSwitchesCaptionsAndStopRestoresState) {
    TCounterRig rig;
    rig.settings.cityPlus = false;
    rig.counter.BtnStartStopClick(true); // from the menu item: toggles the button
    EXPECT_TRUE(rig.view.StartStopDown());
    EXPECT_TRUE(rig.counter.Counting());
    EXPECT_TRUE(rig.counter.ManualCount());
    EXPECT_EQ(rig.view.StartStopHint(), "manuell Stoppen");
    EXPECT_EQ(rig.view.ManualItemCaption(), "Manuell &Stoppen");
    EXPECT_TRUE(rig.view.ProductRed());
    rig.Tick(3);
    EXPECT_EQ(rig.line.polls, 0); // a manual count never polls

    rig.counter.BtnStartStopClick(true);
    EXPECT_FALSE(rig.counter.Counting());
    EXPECT_FALSE(rig.counter.ManualCount());
    EXPECT_EQ(rig.view.StartStopHint(), "manuell Starten");
    EXPECT_EQ(rig.view.ManualItemCaption(), "Manuell &Starten");
    EXPECT_FALSE(rig.view.ProductRed());
    EXPECT_EQ(rig.view.TrayIcon(), TTrayState::Black);
    EXPECT_EQ(rig.view.TrayTooltip(), "Kostolux Pro");
    EXPECT_EQ(rig.window.restores, 1);
    EXPECT_TRUE(rig.view.CountMenusEnabled());
    // Three ticks make 2.964 s, logged as two whole seconds.
    EXPECT_EQ(rig.log.text["/prog/kostolux.LOG"],
              "Mo. 15.11.1999 10:00:00 10:00:02 00:00:02 C V   1   0,12\r\n");
    // The marker is emptied once the finished line is in the log.
    EXPECT_EQ(rig.log.marker, "");
}

// The monitor polls the line on every tick while idle. The first poll finds it down at 22:01:13,
// the second finds it up at 22:01:14, and that second is the logged start.
TEST(ChargeCounter, AutomaticCountStartsOnLoginAndStopsWhenTheLineIsGone) {
    TCounterRig rig(At(1999, 11, 15, 22, 1, 13));
    rig.line.up = false;
    rig.Tick();
    EXPECT_FALSE(rig.counter.Counting());
    rig.line.up = true;
    rig.counter.SetConnectionName("Provider");
    rig.Tick();
    ASSERT_TRUE(rig.counter.Counting());
    EXPECT_FALSE(rig.counter.ManualCount());
    // The marker is there from the start of the count and already carries the first unit and the
    // connection's name.
    EXPECT_EQ(rig.log.marker, "22:01:14 00:00:00 C M   1   0,12 Provider");
    rig.TickUntilElapsed(270);
    rig.line.up = false;
    rig.Tick();
    EXPECT_FALSE(rig.counter.Counting());
    EXPECT_EQ(rig.counter.LastConnectionName(), "Provider");
    // The stop moves the name to LastConnectionName and clears the current one, so the next count
    // doesn't inherit it.
    EXPECT_EQ(rig.counter.ConnectionName(), "");
    EXPECT_EQ(rig.log.text["/prog/kostolux.LOG"],
              "Mo. 15.11.1999 22:01:14 22:05:45 00:04:31 C M   2   0,24 Provider\r\n");
    EXPECT_EQ(rig.window.closes, 0);
    EXPECT_FALSE(rig.counter.ClosingAfterEnd());
}

// The window is asked to close once, and ClosingAfterEnd() tells that the end of the count was the
// cause.
TEST(ChargeCounter, CloseAfterEndClosesWithoutAsking) {
    TCounterRig rig;
    rig.settings.closeAfterEnd = true;
    rig.Tick();
    ASSERT_TRUE(rig.counter.Counting());
    rig.line.up = false;
    rig.Tick();
    EXPECT_FALSE(rig.counter.Counting());
    EXPECT_TRUE(rig.counter.ClosingAfterEnd());
    EXPECT_EQ(rig.window.closes, 1);
}

// With monitoring off the line is up all the time, but nobody asks, so no count begins.
TEST(ChargeCounter, MonitoringOffMeansNoPollWhileIdle) {
    TCounterRig rig;
    rig.settings.monitoring = false;
    rig.Tick(5);
    EXPECT_EQ(rig.line.polls, 0);
    EXPECT_FALSE(rig.counter.Counting());
}

// The profile overrides the settings for the length of one count: its tariff instead of Region
// 200, its log file, and a start 30 seconds before the login was noticed. The stop then puts the
// settings back.
TEST(ChargeCounter, ProfileMovesStartBackUsesItsLogFileAndZone) {
    TCounterRig rig(At(1999, 11, 15, 10, 0));
    rig.profiles.profiles["Provider"] = TProfileFacts{11, 30, "monat"}; // CityPlus
    rig.counter.SetConnectionName("PROVIDER"); // names compare without case
    rig.settings.zone = tzRegion200;
    rig.Tick();
    ASSERT_TRUE(rig.counter.Counting());
    EXPECT_EQ(rig.counter.Zone(), tzCity);
    EXPECT_TRUE(rig.settings.cityPlus);
    EXPECT_EQ(rig.Label(TLabel::Tarif), "P");
    EXPECT_EQ(rig.log.fileName, "/prog/monat.LOG");
    // The count is 30 s old at the very tick that starts it, and the logged start time goes back
    // by the same amount, to 09:59:30.
    EXPECT_EQ(rig.counter.ElapsedMs(), 30000);
    rig.Tick();
    EXPECT_EQ(rig.Label(TLabel::Zeit), "00:00:30");
    rig.line.up = false;
    rig.Tick();
    EXPECT_FALSE(rig.settings.cityPlus); // check state from before the count
    EXPECT_EQ(rig.log.fileName, "/prog/kostolux.LOG");
    // Two openings: the profile's file at the start and the usual one again after the stop.
    ASSERT_EQ(rig.log.opened.size(), 2u);
    EXPECT_EQ(rig.log.opened[0], "/prog/monat.LOG");
    EXPECT_EQ(rig.log.opened[1], "/prog/kostolux.LOG");
    EXPECT_EQ(rig.log.text["/prog/monat.LOG"].substr(0, 24), "Mo. 15.11.1999 09:59:30 ");
}

// The allowance is used up beforehand, so every minute of the first day is paid: 24 x 60 = 1440.
// After 24 hours the displayed time starts again from zero, and the test expects the paid minutes
// to stay at 1440 during the next hour.
TEST(ChargeCounter, CountOverTwentyFourHoursWrapsTimeAndTOnlineMinutes) {
    TCounterRig rig;
    rig.settings.zone = tzTOnline;
    rig.counter.SetTOnlineUsed(120);
    rig.StartManual();
    rig.TickUntilElapsed(24 * 3600);
    const int minutesDayOne = rig.counter.TOnlinePaidMinutes();
    EXPECT_EQ(minutesDayOne, 1440);
    rig.TickUntilElapsed(24 * 3600 + 5);
    EXPECT_EQ(rig.Label(TLabel::Zeit), "00:00:05");
    rig.TickUntilElapsed(25 * 3600);
    EXPECT_EQ(rig.counter.TOnlinePaidMinutes(), minutesDayOne);
}

// The log line from its duration on: "00:00:13 R G  14   0,14".
std::string FromDuration(const std::string& line) {
    // The weekday, the date and the start and end times take up the first 33 characters. A shorter
    // line is returned whole, so a failed comparison still shows it.
    return line.size() > 33 ? line.substr(33) : line;
}

// After a gap in the ticks (the program stopped, a busy system, a suspend with the line
// kept up) every unit that fell due is booked before the stop is logged, so that the line
// says what `kostolux-rechner kosten` says for its duration.
TEST(ChargeCounter, AGapInTheTicksBooksEveryUnitDueBeforeTheStop) {
    // Each case lets time pass without ticks, then ends the count either at the next poll or after
    // some further seconds of normal ticking.
    struct TGapCase {
        const char* what;
        const char* ruleSet; // nullptr: the built-in tariff
        TTariffZone zone;
        double before; // seconds counted before the gap
        std::int64_t gapMs;
        double after; // seconds the line stays up after the gap; 0: gone at the next poll
        int units;    // as the line must carry them
    };
    // The unit counts follow from the ticks. In the first two cases, five ticks make 4.94 s and
    // the gap brings 10.94 s: one unit at the start and ten boundaries make 11. Three more ticks
    // reach 13.904 s and so 14 units. For City, 90-second units at 0, 90, 180 and 270 s make 4.
    const TGapCase cases[] = {
        {"1-s units, line down 3 s after the gap", "name=Sekunde\ndefault=(0.01,1)\n", tzCity, 4,
         6000, 3, 14},
        {"1-s units, line gone at the next poll", "name=Sekunde\ndefault=(0.01,1)\n", tzCity, 4,
         6000, 0, 11},
        {"built-in 15-s units, line gone at the next poll", nullptr, tzService01805, 4, 46000, 0,
         4},
        {"built-in 15-s units, line down 3 s after the gap", nullptr, tzService01805, 4, 46000, 3,
         4},
        {"City 90-s units, five busy minutes", nullptr, tzCity, 1, 300000, 0, 4},
        {"Regional over the tenth minute", nullptr, tzRegion50, 300, 600000, 0, 31},
        {"T-Online, paid minutes", nullptr, tzTOnline, 10, 420000, 0, 5},
    };
    for (const TGapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the rig, which gets a pointer to it, so that it is destroyed after the
        // rig.
        const std::optional<TFixedRuleSetChoice> ruleSet =
            c.ruleSet ? std::optional<TFixedRuleSetChoice>(std::in_place, c.ruleSet) : std::nullopt;
        TCounterRig rig;
        rig.settings.zone = c.zone;
        rig.counter.SetRuleSetChoice(ruleSet ? &*ruleSet : nullptr);
        rig.counter.SetTOnlineUsed(TOnlineFreeAllowance); // T-Online minutes are paid
        rig.Tick();                                       // the monitor sees the login
        ASSERT_TRUE(rig.counter.Counting());
        // Taken from the counter, so that the calculation below starts at exactly the same moment
        // as the live count.
        const TDateTime start = rig.counter.StartTime();
        rig.TickUntilElapsed(c.before);
        // Only the clock moves; no tick is delivered during the gap.
        rig.clock.AdvanceMs(c.gapMs);
        if (c.after > 0) {
            rig.counter.Tick();
            // All at this one tick, and the crash marker carries them.
            EXPECT_GT(rig.counter.NextBoundaryMs(), rig.counter.ElapsedMs());
            // The units stand in the three columns after the time, duration, zone and tariff, as
            // in "10:00:00 00:00:00 C V   1".
            EXPECT_EQ(ParseWholeNumber(rig.log.marker.substr(22, 3)), rig.counter.PaidUnits())
                << rig.log.marker;
            rig.TickUntilElapsed(c.before + static_cast<double>(c.gapMs) / 1000 + c.after);
        }
        rig.line.up = false;
        rig.counter.Tick();
        ASSERT_FALSE(rig.counter.Counting());

        const std::string line = rig.log.text["/prog/kostolux.LOG"];
        // Guards the fixed positions used below; substr throws when its start lies beyond the end
        // of the line.
        ASSERT_GE(line.size(), 44u) << line;
        TCostRequest kosten;
        kosten.zone = c.zone;
        kosten.start = start;
        // The logged duration is read back as a fraction of a day and turned into milliseconds.
        // Rounding removes the floating-point error, so 00:00:10 gives exactly 10000. The
        // simulation thus gets the whole seconds that stand in the log, not the finer live value.
        kosten.durationMs =
            std::llround(ParseTimeOfDay(line.substr(33, 8)).value_or(0.0) * 86400000.0);
        kosten.ruleSet = ruleSet ? ruleSet->set : nullptr;
        kosten.tOnlineUsed = TOnlineFreeAllowance;
        const TCostResult expected = SimulateCount(kosten);
        // The last two characters are the line end, which the simulated entry doesn't have.
        EXPECT_EQ(FromDuration(line.substr(0, line.size() - 2)), FromDuration(expected.entryLine));
        // The fixed number is an independent check: the comparison above would also pass if the
        // counter and the simulation were wrong in the same way.
        EXPECT_EQ(expected.units, c.units) << expected.entryLine;
    }
}

// The elapsed time must come from a source that setting the wall clock doesn't touch. If it
// followed the wall clock, the hour forward would book dozens of units at once and the two hours
// back would make the duration negative.
TEST(ChargeCounter, SettingTheClockDuringACountDoesNotMoveTheElapsedTime) {
    TCounterRig rig(At(2000, 3, 26, 1, 59, 0)); // a Sunday, the night of the switch
    rig.StartManual();
    rig.TickUntilElapsed(30);
    rig.clock.SetWallClock(At(2000, 3, 26, 3, 0, 0)); // an hour forward
    rig.Tick();
    EXPECT_EQ(rig.Label(TLabel::Zeit), "00:00:31");
    EXPECT_EQ(rig.counter.PaidUnits(), 1);
    rig.clock.SetWallClock(At(2000, 3, 26, 1, 0, 0)); // and back by two
    rig.TickUntilElapsed(250);
    EXPECT_EQ(rig.counter.PaidUnits(), 2);
    EXPECT_EQ(rig.Label(TLabel::Zeit).substr(0, 5), "00:04");
}

// A modal dialog runs its own event loop, so a timer tick can arrive while an earlier one is still
// being handled. The inner tick must leave starting and stopping to the outer one.
TEST(ChargeCounter, NestedTickDuringModalDialogNeitherStartsNorStopsTheCount) {
    TCounterRig rig;
    int nestedTicks = 0;
    // The poll of the first tick opens a "dialog" whose loop delivers further ticks.
    rig.line.onPoll = [&] {
        // Only the first poll delivers nested ticks. Without the counter, a nested tick that did
        // poll would call this function again without end.
        if (nestedTicks++ == 0) {
            rig.Tick(3);
        }
    };
    rig.Tick();
    EXPECT_EQ(rig.line.polls, 1); // the nested ticks did not poll
    EXPECT_TRUE(rig.counter.Counting());

    // While counting: a nested tick during the stop's poll must not stop it again.
    nestedTicks = 0;
    // The same trap for the stop: the poll that finds the line down delivers three more ticks
    // before the outer tick has acted on it.
    rig.line.up = false;
    rig.Tick();
    EXPECT_FALSE(rig.counter.Counting());
    // One line end means one log entry, so the count was stopped once.
    EXPECT_EQ(std::count(rig.log.text["/prog/kostolux.LOG"].begin(),
                         rig.log.text["/prog/kostolux.LOG"].end(), '\n'),
              1);
}

// The tick notices the minimised state and replaces it: the window is restored first and then
// hidden, so that it isn't still minimised when it is shown again.
TEST(ChargeCounter, MinimisedWindowIsRestoredAndHiddenToTheTray) {
    TCounterRig rig;
    rig.window.minimised = true;
    rig.Tick();
    EXPECT_FALSE(rig.window.minimised);
    EXPECT_TRUE(rig.window.hidden);
    rig.window.minimised = true;
    rig.Tick();
    EXPECT_TRUE(rig.window.hidden); // already hidden: not toggled back
}

// Switching the log off covers the crash marker as well as the file.
TEST(ChargeCounter, LogDisabledWritesNothing) {
    TCounterRig rig;
    rig.log.enabled = false;
    rig.StartManual();
    rig.TickUntilElapsed(100);
    rig.StopManual();
    EXPECT_TRUE(rig.log.text.empty());
    EXPECT_EQ(rig.log.markerWrites, 0);
}

// The marker is written at the start and at each boundary, not at every tick: two writes in 91
// seconds. After a crash it still holds all the units booked so far.
TEST(ChargeCounter, CrashMarkerFollowsEveryUnitBoundary) {
    TCounterRig rig;
    rig.StartManual();
    EXPECT_EQ(rig.log.markerWrites, 1);
    EXPECT_EQ(rig.log.marker, "10:00:00 00:00:00 C V   1   0,12");
    rig.TickUntilElapsed(91);
    EXPECT_EQ(rig.log.markerWrites, 2);
    EXPECT_EQ(rig.log.marker, "10:01:30 00:01:30 C V   2   0,24");
}

// The profile switches CityPlus on for the count. A normal stop would switch it back; ending at
// exit writes the log line and leaves the settings as they are.
TEST(ChargeCounter, ExitDuringACountCompletesTheLineOnly) {
    TCounterRig rig;
    rig.settings.cityPlus = false;
    rig.profiles.profiles["P"] = TProfileFacts{11, 0, ProfileLogFileFromMenu};
    rig.counter.SetConnectionName("P");
    rig.Tick();
    ASSERT_TRUE(rig.counter.Counting());
    rig.counter.EndAtExit();
    EXPECT_FALSE(rig.counter.Counting());
    // 24 characters up to the start time, 34 from the end time to the one-letter name, and 2 for
    // the line end.
    EXPECT_EQ(rig.log.text["/prog/kostolux.LOG"].size(), 24u + 34u + 2u);
    EXPECT_TRUE(rig.settings.cityPlus); // nothing restored
}

// An unknown kind, below or above the valid range, is as silent as skNone. A file that can't be
// played is tried first, so it appears in the list, and then replaced by a beep.
TEST(GiveSignal, ChoosesNothingBeepOrFileWithBeepFallback) {
    TRecordingSound sound;
    GiveSignal(sound, skNone, "a.wav");
    GiveSignal(sound, -1, "a.wav");
    GiveSignal(sound, 5, "a.wav");
    EXPECT_EQ(sound.beeps, 0);
    EXPECT_TRUE(sound.played.empty());
    GiveSignal(sound, skBeep, "a.wav");
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_TRUE(sound.played.empty());
    GiveSignal(sound, skSoundFile, "a.wav");
    EXPECT_EQ(sound.beeps, 1);
    sound.playable = false;
    GiveSignal(sound, skSoundFile, "b.wav");
    EXPECT_EQ(sound.beeps, 2);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"a.wav", "b.wav"}));
}

// A program start on today's date, with the date of the previous one and the day of the month on
// which a billing period begins.
struct TBillingCase {
    TDate previous;
    // Text, as it stands in the settings, so that values that are no valid day can be tested too.
    const char* day;
    TDate today;
    bool reset;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TBillingCase& c) {
    return out << "day " << c.day << " from " << c.previous.day << "." << c.previous.month << "."
               << c.previous.year << " to " << c.today.day << "." << c.today.month << "."
               << c.today.year;
}

class BillingPeriodRollOver : public ::testing::TestWithParam<TBillingCase> {};

// The two counters start with different values other than zero, so that a missed reset or a mix-up
// would show. The stored date moves to today whether or not a new period has begun.
TEST_P(BillingPeriodRollOver, ResetsBothCountersWhenANewPeriodHasBegun) {
    const TBillingCase& c = GetParam();
    TCounterRig rig;
    rig.counter.SetCityPlusUsed(77);
    rig.counter.SetTOnlineUsed(55);
    rig.counter.RollOverBillingPeriod(c.previous, c.today, c.day);
    EXPECT_EQ(rig.counter.CityPlusUsed(), c.reset ? 0 : 77);
    EXPECT_EQ(rig.counter.TOnlineUsed(), c.reset ? 0 : 55);
    EXPECT_EQ(rig.counter.ProgramStartDate(), c.today);
}

// A day that the month doesn't have falls on its last day: 31 means 29 February in 2000, so the
// 28th resets nothing. A previous start on the period's first day already belongs to that period,
// so from 10 March the next reset is due on 10 April.
INSTANTIATE_TEST_SUITE_P(
    Cases, BillingPeriodRollOver,
    ::testing::Values(TBillingCase{{2000, 3, 15}, "1", {2000, 3, 31}, false},
                      TBillingCase{{2000, 3, 15}, "1", {2000, 4, 1}, true},
                      TBillingCase{{2000, 2, 15}, "31", {2000, 2, 28}, false},
                      TBillingCase{{2000, 2, 15}, "31", {2000, 2, 29}, true},
                      TBillingCase{{2000, 3, 10}, "10", {2000, 3, 31}, false},
                      TBillingCase{{2000, 3, 10}, "10", {2000, 4, 10}, true},
                      TBillingCase{{2000, 3, 9}, "10", {2000, 3, 10}, true},
                      TBillingCase{{2000, 12, 20}, "15", {2001, 1, 14}, false},
                      TBillingCase{{2000, 12, 20}, "15", {2001, 1, 15}, true},
                      // Hand-edited days: 0 is day 1, 45 is day 31, no number is day 1.
                      TBillingCase{{2000, 3, 15}, "0", {2000, 4, 1}, true},
                      TBillingCase{{2000, 3, 15}, "45", {2000, 3, 30}, false},
                      TBillingCase{{2000, 3, 15}, "45", {2000, 3, 31}, true},
                      TBillingCase{{2000, 3, 15}, "abc", {2000, 4, 1}, true},
                      // "Datum" that was no date: the zero date, long ago.
                      TBillingCase{{1899, 12, 30}, "1", {2000, 1, 5}, true}));

// The result lies strictly after the given date. From 31 December it is 31 January of the next
// year. From 30 April, itself a shortened start, it goes back to the 31st in May rather than
// staying at 30.
TEST(BillingPeriod, PeriodStartFallsOnTheLastDayOfShortMonths) {
    EXPECT_EQ(NextBillingPeriodStart(TDate{2000, 2, 15}, 31), (TDate{2000, 2, 29}));
    EXPECT_EQ(NextBillingPeriodStart(TDate{1999, 2, 15}, 31), (TDate{1999, 2, 28}));
    EXPECT_EQ(NextBillingPeriodStart(TDate{2000, 12, 31}, 31), (TDate{2001, 1, 31}));
    EXPECT_EQ(NextBillingPeriodStart(TDate{2000, 4, 30}, 31), (TDate{2000, 5, 31}));
}

// Amounts are rounded to the nearest hundredth, so 108 thousandths give 0,11, while times are cut
// to whole seconds. 86405000 ms is a day and five seconds, and the day is dropped. The parsers
// accept blanks around a number but not inside it, and return nullopt rather than zero for a text
// without one.
TEST(CounterFormats, AmountsTimesAndNumbers) {
    EXPECT_EQ(FormatAmount(0), "0,00");
    EXPECT_EQ(FormatAmount(120), "0,12");
    EXPECT_EQ(FormatAmount(2340), "2,34");
    EXPECT_EQ(FormatAmount(1000000), "1000,00");
    EXPECT_EQ(FormatAmount(108), "0,11");
    EXPECT_EQ(FormatElapsed(90000), "00:01:30");
    EXPECT_EQ(FormatElapsed(86405000), "00:00:05");
    EXPECT_EQ(FormatCountDown(90012), "1:30");
    EXPECT_EQ(FormatCountDown(7000), "0:07");
    EXPECT_EQ(ParseAmountMilli("05,00"), 5000);
    EXPECT_EQ(ParseAmountMilli(" 4,92"), 4920);
    EXPECT_EQ(ParseAmountMilli("abc"), std::nullopt);
    EXPECT_EQ(ParseAmountMilli(" ,  "), std::nullopt);
    EXPECT_EQ(ParseWholeNumber(" 15 "), 15);
    EXPECT_EQ(ParseWholeNumber("1 5"), std::nullopt);
    EXPECT_EQ(ParseWholeNumber(""), std::nullopt);
}

} // namespace
} // namespace kostolux::test
