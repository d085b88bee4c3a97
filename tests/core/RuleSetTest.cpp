// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RuleSet.h"

#include <gtest/gtest.h>
#include <ostream>

namespace kostolux {
namespace {

// Takes rule-set text from parsing to billing. ReadRuleSet yields either a rule set or an error
// with line and message; FirstRuleUnit and RuleUnitAt then pick the price and length of a unit for
// a moment, ConnectionAmount works out the sum for a connection and FormatMoney prints amounts.
// Money is held in whole ten-thousandths of the currency, so 0.05 reads as 500. Tests that need a
// valid rule set go through Read, which reports a parse error together with the text.
TDateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
    return EncodeDateTime(TDate{y, mo, d}, TTimeOfDay{h, mi, s, 0});
}

// For texts that must parse. The check is an EXPECT because a fatal ASSERT cannot be used in a
// function that returns a value; on failure the caller therefore goes on with an empty rule set
// instead of reading an empty optional.
TRuleSet Read(const std::string& text) {
    TRuleSetReading r = ReadRuleSet(text);
    EXPECT_TRUE(r.ruleSet.has_value()) << DescribeRuleSetError(r.error) << "\n" << text;
    return r.ruleSet ? *r.ruleSet : TRuleSet{};
}

// The two keys a rule set cannot do without, so that a case needs to spell out its rules only. The
// default reads as price 100 and 100 seconds, a pair that no rule in the cases uses.
const std::string Head = "name=Test\ndefault=(0.01,100)\n";

struct TMatchCase {
    const char* rules; // after a head with default (0.01, 100)
    TDateTime moment;
    // Seconds the connection has already lasted, compared with the optional third value of use:
    // with use (0.05,60,600), 599 still gives the default and 600 gives the rule.
    std::int64_t connected;
    TMoney price; // 100 (= 0.01) means the default
    int seconds;
    // Goes into the printed parameter; the suite has no name generator, so this is what identifies
    // a failing case.
    const char* label;
};

// GoogleTest prints parameters through this operator. It has to stay in the namespace of
// TMatchCase to be found.
std::ostream& operator<<(std::ostream& out, const TMatchCase& c) {
    return out << c.label;
}

class RuleMatching : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(RuleMatching, GivesThePriceAndLengthOfTheUnit) {
    const TMatchCase& c = GetParam();
    const TRuleSet set = Read(Head + c.rules);
    // The weekday is that of the moment itself, even for a time range across midnight. With
    // (monday..friday) and (21:00..5:00), Monday 04:30 matches by its own early hours, while
    // Saturday 04:30 does not, although the night began on Friday. Among matching rules the last
    // in the text decides.
    const TRuleUnit unit = RuleUnitAt(set, c.moment, c.connected);
    EXPECT_EQ(unit.price, c.price);
    EXPECT_EQ(unit.seconds, c.seconds);
    // The source is derived from the expected numbers: 100 and 100 stand for the default, so it
    // must be reported exactly then. A new case whose rule costs (0.01,100) would break this
    // check.
    EXPECT_EQ(unit.source == TRuleUnit::Source::Default, c.price == 100 && c.seconds == 100);
}

// 20.12.2026 is a Sunday; 21.12.2026 a Monday.
INSTANTIATE_TEST_SUITE_P(
    Grammar, RuleMatching,
    ::testing::Values(
        TMatchCase{"on (monday) between (9:00..17:59) use (0.05,60)\n", At(2026, 12, 21, 9, 0), 0,
                   500, 60, "WeekdayStartOfRange"},
        TMatchCase{"on (monday) between (9:00..17:59) use (0.05,60)\n",
                   At(2026, 12, 21, 17, 59, 59), 0, 500, 60, "EndInclusiveToEndOfMinute"},
        TMatchCase{"on (monday) between (9:00..17:59) use (0.05,60)\n", At(2026, 12, 21, 18, 0), 0,
                   100, 100, "AfterEndIsDefault"},
        TMatchCase{"on (monday) between (9:00..17:59) use (0.05,60)\n", At(2026, 12, 22, 10, 0), 0,
                   100, 100, "OtherWeekdayIsDefault"},
        TMatchCase{"on () between () use (0.05,60)\n", At(2026, 12, 22, 3, 0), 0, 500, 60,
                   "EmptyGroupsMeanAlways"},
        TMatchCase{"on () between (0:00..23:59) use (0.05,60)\n", At(2026, 12, 22, 23, 59, 59), 0,
                   500, 60, "WholeDay"},
        TMatchCase{"on (friday..monday) between () use (0.05,60)\n", At(2026, 12, 20, 12, 0), 0,
                   500, 60, "WeekdayRangeAcrossSundaySunday"},
        TMatchCase{"on (friday..monday) between () use (0.05,60)\n", At(2026, 12, 21, 12, 0), 0,
                   500, 60, "WeekdayRangeAcrossSundayMonday"},
        TMatchCase{"on (friday..monday) between () use (0.05,60)\n", At(2026, 12, 23, 12, 0), 0,
                   100, 100, "WeekdayRangeAcrossSundayNotWednesday"},
        TMatchCase{"on (monday..friday) between (21:00..5:00) use (0.05,60)\n",
                   At(2026, 12, 21, 23, 0), 0, 500, 60, "NightRangeLateEvening"},
        TMatchCase{"on (monday..friday) between (21:00..5:00) use (0.05,60)\n",
                   At(2026, 12, 21, 4, 30), 0, 500, 60, "NightRangeEarlyMorningSameDay"},
        TMatchCase{"on (monday..friday) between (21:00..5:00) use (0.05,60)\n",
                   At(2026, 12, 26, 4, 30), 0, 100, 100, "NightRangeNotSaturdayMorning"},
        TMatchCase{"on (monday..friday) between (21:00..5:00) use (0.05,60)\n",
                   At(2026, 12, 21, 12, 0), 0, 100, 100, "NightRangeNotNoon"},
        TMatchCase{"on (12/24) between () use (0.05,60)\n", At(2026, 12, 24, 1, 0), 0, 500, 60,
                   "Date"},
        TMatchCase{"on (12/25..12/27) between () use (0.05,60)\n", At(2026, 12, 27, 23, 0), 0, 500,
                   60, "DateRangeEnd"},
        TMatchCase{"on (12/25..12/27) between () use (0.05,60)\n", At(2026, 12, 28, 0, 0), 0, 100,
                   100, "DateRangeAfter"},
        TMatchCase{"on (12/31..01/01) between () use (0.05,60)\n", At(2027, 1, 1, 8, 0), 0, 500, 60,
                   "DateRangeOverYearEnd"},
        TMatchCase{"on (easter) between () use (0.05,60)\n", At(2025, 4, 20, 8, 0), 0, 500, 60,
                   "Easter2025"},
        TMatchCase{"on (easter+1) between () use (0.05,60)\n", At(2000, 4, 24, 8, 0), 0, 500, 60,
                   "EasterMonday2000"},
        TMatchCase{"on (easter -2) between () use (0.05,60)\n", At(2024, 3, 29, 8, 0), 0, 500, 60,
                   "GoodFriday2024SpacedSign"},
        TMatchCase{"on (easter + 49) between () use (0.05,60)\n", At(1999, 5, 23, 8, 0), 0, 500, 60,
                   "Whitsun1999"},
        TMatchCase{"on (easter) between () use (0.05,60)\n", At(2024, 4, 20, 8, 0), 0, 100, 100,
                   "EasterOfAnotherYearNot"},
        TMatchCase{"on (saturday, 12/24, easter) between (8:00..9:00, 20:00..21:00) "
                   "use (0.05,60)\n",
                   At(2026, 12, 24, 20, 30), 0, 500, 60, "ListsOfDaysAndTimes"},
        TMatchCase{"ON(Monday)BETWEEN(9:0..9:5)USE(0.05,60)\n", At(2026, 12, 21, 9, 5), 0, 500, 60,
                   "NoSpacesOneDigitMinuteAnyCase"},
        TMatchCase{"   on ( monday ) between ( 9:00 .. 10:00 ) use ( 0.05 , 60 )  # c\n",
                   At(2026, 12, 21, 9, 30), 0, 500, 60, "IndentedWithSpacesAndComment"},
        TMatchCase{"on () between () use (0.05,60)\non () between () use (0.07,30)\n",
                   At(2026, 12, 21, 9, 30), 0, 700, 30, "LastMatchingRuleWins"},
        TMatchCase{"on () between () use (0.07,30)\non (sunday) between () use (0.05,60)\n",
                   At(2026, 12, 21, 9, 30), 0, 700, 30, "LaterRuleNotMatchingKeepsEarlier"},
        TMatchCase{"on () between () use (0.05,60,600)\n", At(2026, 12, 21, 9, 30), 599, 100, 100,
                   "AfterNotYetReached"},
        TMatchCase{"on () between () use (0.05,60,600)\n", At(2026, 12, 21, 9, 30), 600, 500, 60,
                   "AfterReached"},
        TMatchCase{"on () between () use (0.1234, 1)\n", At(2026, 12, 21, 9, 30), 0, 1234, 1,
                   "FourDecimals"}));

// A text that must be refused, with the place and a piece of the message.
struct TErrorCase {
    const char* text;
    int line;
    // Just a part of the German message, so the wording around it may change without breaking the
    // case.
    const char* fragment;
};

std::ostream& operator<<(std::ostream& out, const TErrorCase& c) {
    return out << c.fragment;
}

class RuleSetErrors : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(RuleSetErrors, NameTheLineAndTheFault) {
    const TRuleSetReading r = ReadRuleSet(GetParam().text);
    // Fatal, because the error is worth reading only if no rule set came back.
    ASSERT_FALSE(r.ruleSet.has_value());
    EXPECT_EQ(r.error.line, GetParam().line);
    EXPECT_NE(r.error.message.find(GetParam().fragment), std::string::npos) << r.error.message;
    if (GetParam().line > 0) {
        // rfind with start position 0 can match at the very beginning only, so the result 0 means
        // that the description starts with "Zeile N: ".
        EXPECT_EQ(DescribeRuleSetError(r.error).rfind(
                      "Zeile " + std::to_string(GetParam().line) + ": ", 0),
                  0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuleSetErrors,
    ::testing::Values(
        TErrorCase{"default=(0.1,60)\n", 0, "keinen Namen"},
        TErrorCase{"name=X\n", 0, "keinen Grundtakt"},
        TErrorCase{"name=X\ndefault=(0.1,60)\nfoo=1\n", 3, "Unbekannter Schlüssel"},
        TErrorCase{"name=X\nname=Y\n", 2, "doppelt"},
        TErrorCase{"name=X\nhallo\n", 2, "Weder Schlüssel=Wert noch Regel"},
        TErrorCase{"name=X\ndefault=(0.12345,60)\n", 2, "mehr als vier Nachkommastellen"},
        TErrorCase{"name=X\ndefault=(0,12,60)\n", 2, "genau zwei Werte"},
        TErrorCase{"name=X\ndefault=(abc,60)\n", 2, "kein Preis"},
        TErrorCase{"name=X\ndefault=(0.1,0)\n", 2, "zwischen 1 und 86400"},
        TErrorCase{"name=X\ndefault=0.1,60\n", 2, "erwartet (PREIS, SEKUNDEN)"},
        TErrorCase{"name=X\ncurrency_position=mitte\n", 2, "left oder right"},
        TErrorCase{"name=X\ncurrency_digits=5\n", 2, "0 bis 4"},
        TErrorCase{"name=X\ncurrency_symbol=\"EUR\n", 2, "Anführungszeichen"},
        TErrorCase{"name=X\n\n# c\non (funday) between () use (1,1)\n", 4, "Unbekannter Tag"},
        TErrorCase{"name=X\non (13/01) between () use (1,1)\n", 2, "gibt es nicht"},
        TErrorCase{"name=X\non (02/30) between () use (1,1)\n", 2, "gibt es nicht"},
        TErrorCase{"name=X\non (monday..12/24) between () use (1,1)\n", 2, "Bereich"},
        TErrorCase{"name=X\non (monday,,friday) between () use (1,1)\n", 2, "Leerer Eintrag"},
        TErrorCase{"name=X\non (easter*2) between () use (1,1)\n", 2, "+ oder -"},
        TErrorCase{"name=X\non () between (25:00..26:00) use (1,1)\n", 2, "Uhrzeit"},
        TErrorCase{"name=X\non () between (9:60..10:00) use (1,1)\n", 2, "Uhrzeit"},
        TErrorCase{"name=X\non () between (9:00) use (1,1)\n", 2, "kein Bereich"},
        TErrorCase{"name=X\non () use (1,1)\n", 2, "between"},
        TErrorCase{"name=X\non () between () use 1,1\n", 2, "öffnende Klammer"},
        TErrorCase{"name=X\non () between () use (1,1\n", 2, "schließende Klammer"},
        TErrorCase{"name=X\non () between () use (1)\n", 2, "use erwartet"},
        TErrorCase{"name=X\non () between () use (1,1,x)\n", 2, "Dritter Wert"},
        TErrorCase{"name=X\non () between () use (1,1) sonst\n", 2, "Unerwarteter Text"}));

// First a text with the two required keys alone, to show what the others fall back to, then one
// that sets them all.
TEST(RuleSetReader, KeysAndTheirDefaults) {
    // The spaces around the key and the value are not part of either: the name comes out as
    // "Schlicht".
    const TRuleSet plain = Read("name = Schlicht \ndefault=(0.12,90)\n");
    EXPECT_EQ(plain.name, "Schlicht");
    EXPECT_EQ(plain.currencySymbol, "DM");
    EXPECT_FALSE(plain.currencyLeft);
    EXPECT_EQ(plain.currencyDigits, 2);
    EXPECT_FALSE(plain.hasFlatInit);
    EXPECT_EQ(plain.perConnection, 0);

    // Lines end in CR LF here, and the CR must not end up in a value. Quotes protect what would
    // otherwise be lost: the # does not start a comment, and the space after the currency sign
    // stays.
    const TRuleSet full = Read("name=\"Voll # mit Raute\"\r\ncurrency_symbol=\"€ \"\r\n"
                               "currency_position=left\r\ncurrency_digits=3\r\n"
                               "per_connection=0.06\r\nminimum_costs=0.5\r\n"
                               "flat_init_costs=(0.1,120)\r\ndefault=(0.12,90)\r\n");
    EXPECT_EQ(full.name, "Voll # mit Raute");
    EXPECT_EQ(full.currencySymbol, "€ ");
    EXPECT_TRUE(full.currencyLeft);
    EXPECT_EQ(full.currencyDigits, 3);
    // 0.06 is 600 ten-thousandths. The same scale makes 0.5 into 5000, 0.1 into 1000 and 0.12 into
    // 1200 below.
    EXPECT_EQ(full.perConnection, 600);
    EXPECT_EQ(full.minimumCosts, 5000);
    EXPECT_TRUE(full.hasFlatInit);
    EXPECT_EQ(full.flatInitPrice, 1000);
    EXPECT_EQ(full.flatInitSeconds, 120);
    EXPECT_EQ(full.defaultPrice, 1200);
    EXPECT_EQ(full.defaultSeconds, 90);
}

TEST(RuleSetReader, ReadsWindows1252AndUtf8) {
    // "€" and "ä" as Windows-1252 bytes, and the same file in UTF-8 with a byte-order mark.
    const TRuleSet latin = Read("name=M\xE4rkisch\ncurrency_symbol=\x80\ndefault=(1,1)\n");
    // The byte E4 followed by "r" and a lone 80 cannot occur in valid UTF-8, so this text can only
    // be read as Windows-1252. Either way the strings in the rule set are UTF-8.
    EXPECT_EQ(latin.name, "Märkisch");
    EXPECT_EQ(latin.currencySymbol, "€");
    // The byte-order mark has to be dropped before the first key is read, or the line would not
    // begin with "name".
    const TRuleSet utf8 = Read("\xEF\xBB\xBFname=Märkisch\ncurrency_symbol=€\ndefault=(1,1)\n");
    EXPECT_EQ(utf8.name, "Märkisch");
    EXPECT_EQ(utf8.currencySymbol, "€");
}

TEST(RuleSetEngine, FlatInitialCostIsTheFirstUnitOnly) {
    const TRuleSet set = Read("name=X\nflat_init_costs=(0.2,180)\ndefault=(0.01,60)\n"
                              "on () between () use (0.03,30)\n");
    // The rule matches at this moment too, yet the flat initial cost takes precedence for the
    // first unit.
    const TRuleUnit first = FirstRuleUnit(set, At(2026, 12, 21, 10, 0));
    EXPECT_EQ(first.source, TRuleUnit::Source::FlatInit);
    EXPECT_EQ(first.price, 2000);
    EXPECT_EQ(first.seconds, 180);
    // Three minutes later the 180 seconds of the first unit are used up. RuleUnitAt does not
    // consider the flat cost, so the rule applies with 0.03, that is 300.
    const TRuleUnit next = RuleUnitAt(set, At(2026, 12, 21, 10, 3), 180);
    EXPECT_EQ(next.source, TRuleUnit::Source::Rule);
    EXPECT_EQ(next.price, 300);

    // Without flat_init_costs the first unit is chosen like the others; no rule exists here, which
    // leaves the default.
    const TRuleSet without = Read("name=X\ndefault=(0.01,60)\n");
    EXPECT_EQ(FirstRuleUnit(without, At(2026, 12, 21, 10, 0)).source, TRuleUnit::Source::Default);
}

// The fee per connection is added first and the minimum applied to the sum. 1400 + 500 = 1900 is
// raised to 2000, while 1600 + 500 = 2100 stands. With the minimum applied first, 1400 would give
// 2500.
TEST(RuleSetEngine, PerConnectionAndMinimumCost) {
    const TRuleSet set = Read("name=X\nper_connection=0.05\nminimum_costs=0.2\ndefault=(1,1)\n");
    // Even a connection without any units costs the minimum: 0 + 500 is below 2000.
    EXPECT_EQ(ConnectionAmount(set, 0), 2000);
    EXPECT_EQ(ConnectionAmount(set, 1400), 2000);
    EXPECT_EQ(ConnectionAmount(set, 1600), 2100);
}

TEST(RuleSetEngine, EasterSundays) {
    // 1818 and 1943 are the extremes, 22 March and 25 April, the earliest and latest dates Easter
    // Sunday can have. The other years check dates in between, on both sides of the turn of the
    // century.
    const std::vector<std::pair<int, TDate>> known = {
        {1818, {1818, 3, 22}}, {1943, {1943, 4, 25}}, {1999, {1999, 4, 4}},
        {2000, {2000, 4, 23}}, {2008, {2008, 3, 23}}, {2019, {2019, 4, 21}},
        {2024, {2024, 3, 31}}, {2025, {2025, 4, 20}}, {2038, {2038, 4, 25}}};
    for (const auto& [year, date] : known)
        EXPECT_EQ(EasterSunday(year), date) << year;
}

TEST(RuleSetMoney, RoundsHalfUpToTheDigitsShown) {
    // Amount in ten-thousandths, decimals to show, expected text. With two decimals a step is 100:
    // 49 goes down to 0,00 and 50 up to 0,01. Negative amounts round by size, so -150 becomes
    // -0,02, and -49 loses its minus sign because nothing but zero is left.
    const std::vector<std::tuple<TMoney, int, const char*>> cases = {{0, 2, "0,00"},
                                                                     {49, 2, "0,00"},
                                                                     {50, 2, "0,01"},
                                                                     {1234, 2, "0,12"},
                                                                     {1250, 2, "0,13"},
                                                                     {12345, 3, "1,235"},
                                                                     {12344, 3, "1,234"},
                                                                     {5000, 0, "1"},
                                                                     {4999, 0, "0"},
                                                                     {1, 4, "0,0001"},
                                                                     {123456789, 2, "12345,68"},
                                                                     {-150, 2, "-0,02"},
                                                                     {-49, 2, "0,00"}};
    for (const auto& [amount, digits, text] : cases)
        EXPECT_EQ(FormatMoney(amount, digits), text) << amount << " " << digits;
    // Here the digits are a minimum, not a limit: 149 needs four decimals to be shown without
    // loss, 1200 is complete with two, and 10000 needs none.
    EXPECT_EQ(FormatMoneyExact(149, 2), "0,0149");
    EXPECT_EQ(FormatMoneyExact(1200, 2), "0,12");
    EXPECT_EQ(FormatMoneyExact(10000, 0), "1");
}

} // namespace
} // namespace kostolux
