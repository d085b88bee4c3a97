// SPDX-License-Identifier: GPL-3.0-or-later
// The live count of a rule-set connection: countdown, warning, amount and log line.
#include "CounterFixture.h"

#include <gtest/gtest.h>

namespace kostolux {
namespace {

using test::At;
using test::TCounterRig;

// Gives the same rule set for whatever name is asked and records the names, so a test can check
// who was looked up and how often. Left unset, it answers null.
class TOneRuleSet final : public IRuleSetChoice {
public:
    std::shared_ptr<const TRuleSet> RuleSetForCount(const std::string& name, bool) const override {
        asked.push_back(name);
        return set;
    }
    std::shared_ptr<const TRuleSet> set;
    // Mutable because the interface's lookup is const but has to record the call.
    mutable std::vector<std::string> asked;
};

// A text that doesn't parse fails the test through EXPECT but doesn't stop it; the empty rule set
// keeps the pointer valid so the rest can run on.
std::shared_ptr<const TRuleSet> Rules(const std::string& text) {
    TRuleSetReading r = ReadRuleSet(text);
    EXPECT_TRUE(r.ruleSet) << DescribeRuleSetError(r.error);
    return std::make_shared<const TRuleSet>(r.ruleSet ? *r.ruleSet : TRuleSet{});
}

// One connection passes through three prices. The initial unit lasts 30 s from 9:58:00, default
// units start at 9:58:30 and 9:59:30, and at 10:00:30 the Monday rule is in force. The tariff
// letter changes with them from A to G to R.
TEST(RuleSetLiveCount, CountdownWarningAmountAndLogFollowTheRuleSet) {
    TCounterRig rig(At(2026, 12, 21, 9, 58));
    TOneRuleSet choice;
    choice.set = Rules("name=Beispiel\ncurrency_symbol=EUR\ncurrency_digits=3\n"
                       "per_connection=0.0125\nflat_init_costs=(0.1,30)\ndefault=(0.0390,60)\n"
                       "on (monday..friday) between (10:00..17:59) use (0.0485,45)\n");
    rig.counter.SetRuleSetChoice(&choice);
    rig.settings.titleFormatLong = true;
    rig.profiles.profiles["Anbieter"] = TProfileFacts{};
    rig.counter.SetConnectionName("Anbieter");
    rig.counter.ToggleCount();
    // The rule set is looked up once, at the start of the count, under the connection's name.
    ASSERT_EQ(choice.asked, std::vector<std::string>{"Anbieter"});

    EXPECT_EQ(rig.Label(TLabel::Zone), "R");
    EXPECT_EQ(rig.view.Hint(TLabel::Zone), "Regelsatz Beispiel");
    EXPECT_EQ(rig.Label(TLabel::Tarif), "A");
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,113"); // 0.0125 + 0.1, three digits
    EXPECT_EQ(rig.Label(TLabel::Einheiten), "1");
    EXPECT_EQ(rig.view.CurrencyCaption(), "EUR");

    rig.Tick();
    EXPECT_EQ(rig.Label(TLabel::CountDown), "0:30");
    EXPECT_EQ(rig.view.TrayTooltip(), "1 GE / 0,113 EUR / 00:00:00 / 0:30");
    rig.TickUntilElapsed(15);
    // Half of the 30-second unit is left, which is when the warning begins.
    EXPECT_TRUE(rig.view.CountDownRed());
    EXPECT_EQ(rig.sound.beeps, 1); // the warning signal, once

    // 9:58:30: the default unit of 60 s.
    rig.TickUntilElapsed(30.5);
    EXPECT_EQ(rig.Label(TLabel::Tarif), "G");
    EXPECT_EQ(rig.Label(TLabel::CountDown), "1:00");
    EXPECT_FALSE(rig.view.CountDownRed());
    // 0.1125 + 0.039 = 0.1515, rounded to three digits.
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,152");
    // 10:00:30: the rule's 45 s unit at its price.
    rig.TickUntilElapsed(150.5);
    EXPECT_EQ(rig.Label(TLabel::Tarif), "R");
    EXPECT_EQ(rig.counter.UnitLengthSeconds(), 45);
    // The units were booked at 0, 30, 90 and 150 seconds.
    EXPECT_EQ(rig.Label(TLabel::Einheiten), "4");
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,239"); // 0.1125 + 2 x 0.039 + 0.0485
    // The amount is held in ten-thousandths, so 0.2390 reads 2390 and the fourth decimal of a
    // price isn't lost.
    EXPECT_EQ(rig.counter.RuleSetAmount(), 2390);

    rig.counter.ToggleCount();
    const std::string& text = rig.log.text["/prog/kostolux.LOG"];
    // Two decimals in the log, whatever the display shows.
    EXPECT_EQ(text, "Mo. 21.12.2026 09:58:00 10:00:31 00:02:31 R R   4   0,24 Anbieter\r\n");
}

// A unit of 3605 seconds is longer than an hour, so the countdown needs an hours part at first and
// drops it later.
TEST(RuleSetLiveCount, LongUnitsShowTheirWholeCountdownAndWarnOnlyAtTheEnd) {
    TCounterRig rig(At(2026, 12, 21, 10, 0));
    TOneRuleSet choice;
    choice.set = Rules("name=Stunde\ndefault=(1.5,3605)\n");
    rig.counter.SetRuleSetChoice(&choice);
    rig.StartManual();
    rig.Tick();
    EXPECT_EQ(rig.Label(TLabel::CountDown), "1:00:05");
    // The built-in rule looks at the minutes of the hour only and would warn here.
    EXPECT_FALSE(rig.view.CountDownRed());
    rig.TickUntilElapsed(3600 - 600 + 1);
    // About 604 seconds are left, shown as minutes and seconds in five characters.
    EXPECT_EQ(rig.Label(TLabel::CountDown).size(), 5u);
    EXPECT_FALSE(rig.view.CountDownRed());
    rig.TickUntilElapsed(3605 - 15);
    EXPECT_TRUE(rig.view.CountDownRed());
    EXPECT_EQ(rig.Label(TLabel::Betrag), "1,50");
}

// A null answer must lead back to the built-in tariff in full, including the currency caption,
// which the earlier count had changed.
TEST(RuleSetLiveCount, WithoutARuleSetTheBuiltInTariffCounts) {
    TCounterRig rig(At(1999, 11, 15, 10, 0));
    TOneRuleSet choice; // answers nullptr
    rig.counter.SetRuleSetChoice(&choice);
    rig.view.SetCurrencyCaption("EUR"); // left by an earlier rule-set count
    rig.StartManual();
    EXPECT_EQ(rig.Label(TLabel::Zone), "C");
    EXPECT_EQ(rig.Label(TLabel::Tarif), "V");
    EXPECT_EQ(rig.Label(TLabel::Betrag), "0,12");
    EXPECT_EQ(rig.view.CurrencyCaption(), "DM");
    EXPECT_EQ(rig.counter.RuleSet(), nullptr);
}

// The dearest price a file may give, every second for 300 hours, two channels: the sum stops
// at its bound instead of running over.
TEST(RuleSetLiveCount, TheDearestPriceOverHundredsOfHoursStopsAtTheBound) {
    TCounterRig rig(At(2026, 12, 21, 10, 0));
    const test::TFixedRuleSetChoice choice("name=Teuer\ndefault=(999999999.9999,1)\n");
    rig.counter.SetRuleSetChoice(&choice);
    rig.settings.bundling = true;
    rig.StartManual();
    // One unit is 999999999.9999 in ten-thousandths, and bundling books two at once.
    EXPECT_EQ(rig.counter.RuleSetAmount(), 2 * 9'999'999'999'999);
    TMoney last = rig.counter.RuleSetAmount();
    for (int hour = 1; hour <= 300; ++hour) {
        rig.TickUntilElapsed(hour * 3600);
        // A sum that ran over would come out smaller than before. Without a bound, 2160002 units
        // at this price would exceed what a signed 64-bit number holds.
        ASSERT_GE(rig.counter.RuleSetAmount(), last) << "hour " << hour;
        last = rig.counter.RuleSetAmount();
    }
    // With one-second units the bound is reached after about 500 seconds, so nearly the whole run
    // checks that the sum stays there.
    EXPECT_EQ(last, MaxAmount);
    EXPECT_EQ(rig.counter.ExactAmount(), MaxAmount);
    EXPECT_EQ(rig.Label(TLabel::Betrag), "1000000000000,00");
    // The units go on counting after the amount has stopped: one at the start and one per second,
    // on two channels.
    EXPECT_EQ(rig.counter.PaidUnits(), 2 * (300 * 3600 + 1));
    rig.StopManual();
    const std::string& text = rig.log.text["/prog/kostolux.LOG"];
    // The units column grows past its usual three places here instead of cutting the number.
    EXPECT_NE(text.find(" R G 2160002 1000000000000,00\r\n"), std::string::npos) << text;
}

} // namespace
} // namespace kostolux
