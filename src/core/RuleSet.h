// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tariffs of other providers, read from rule-set files (".rst"): a default unit, rules by
// weekday, date, Easter and time of day, and the charges at connect.

#include "core/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kostolux {

// Amounts of a rule set in ten-thousandths of its currency: the files give prices with up
// to four decimals, and sums of them stay exact.
using TMoney = std::int64_t;
inline constexpr TMoney MoneyOne = 10000;
// The files' prices stop at a billion; a sum stops at a trillion, however long the count
// lasts. Far above any real bill, and small enough that finer units and sums of many
// connections stay within 64 bits.
inline constexpr TMoney MaxPrice = 1'000'000'000LL * MoneyOne;
inline constexpr TMoney MaxAmount = 1'000'000'000'000LL * MoneyOne;
// a + b for amounts from 0 to MaxAmount, at most MaxAmount.
constexpr TMoney AddMoney(TMoney a, TMoney b) {
    return a >= MaxAmount - b ? MaxAmount : a + b;
}

// "0,1234" with `digits` decimals (0 to 4) and the decimal comma, rounded half up.
std::string FormatMoney(TMoney amount, int digits);
// All decimals the amount has, at least minDigits: 0.0149 with 2 gives "0,0149".
std::string FormatMoneyExact(TMoney amount, int minDigits);

struct TDayRange final {
    enum class Kind { Weekdays, Dates, Easter };
    Kind kind = Kind::Weekdays;
    // Weekdays: 0 = Monday ... 6 = Sunday; a range may wrap over the week's end.
    int fromWeekday = 0;
    int toWeekday = 0;
    // Dates: month and day of both ends; a range may wrap over the year's end.
    int fromMonth = 1, fromDay = 1, toMonth = 1, toDay = 1;
    // Easter: days after (negative: before) Easter Sunday.
    int easterOffset = 0;
};

// Minutes of the day, both ends inclusive; end < start runs past midnight but stays on the
// day it is evaluated on.
struct TTimeSpan final {
    int startMinute = 0;
    int endMinute = 1439;
};

struct TRuleSetRule final {
    int line = 0;                 // line of the file, from 1
    std::vector<TDayRange> days;  // empty: every day
    std::vector<TTimeSpan> times; // empty: all day
    TMoney price = 0;
    int seconds = 1;
    std::int64_t afterSeconds = 0; // applies once the connection has lasted this long
};

struct TRuleSet final {
    std::string name;
    std::string currencySymbol = "DM";
    bool currencyLeft = false;
    int currencyDigits = 2;
    TMoney perConnection = 0;
    TMoney minimumCosts = 0;
    bool hasFlatInit = false;
    TMoney flatInitPrice = 0;
    int flatInitSeconds = 0;
    TMoney defaultPrice = 0;
    int defaultSeconds = 1;
    std::vector<TRuleSetRule> rules;
};

struct TRuleSetError final {
    int line = 0; // 0: the file as a whole
    std::string message;
};

struct TRuleSetReading final {
    std::optional<TRuleSet> ruleSet;
    TRuleSetError error; // when ruleSet is empty
};

// Files come in UTF-8 or Windows-1252 (Latin-1); texts of the result are UTF-8.
TRuleSetReading ReadRuleSet(std::string_view bytes);
// "Zeile 4: ..." or the message alone for the file as a whole.
std::string DescribeRuleSetError(const TRuleSetError& error);

// Rule sets are text files of a few kilobytes; anything larger is no rule set.
inline constexpr std::size_t MaxRuleSetBytes = 1024 * 1024;

struct TRuleSetFile final {
    std::optional<TRuleSet> ruleSet;
    std::string error; // German, naming the file
};
TRuleSetFile LoadRuleSetFile(const std::string& path);

// Gregorian Easter Sunday.
TDate EasterSunday(int year);

// What one unit costs and how long it lasts.
struct TRuleUnit final {
    TMoney price = 0;
    int seconds = 1;
    enum class Source { FlatInit, Default, Rule } source = Source::Default;
    int ruleIndex = -1; // into rules, for Source::Rule
    friend bool operator==(const TRuleUnit&, const TRuleUnit&) = default;
};

// The unit that begins at `now` when the connection has lasted connectedSeconds: the last
// matching rule, else the default.
TRuleUnit RuleUnitAt(const TRuleSet& set, TDateTime now, std::int64_t connectedSeconds);
// The first unit of a connection: the flat initial cost where the file has one.
TRuleUnit FirstRuleUnit(const TRuleSet& set, TDateTime now);

// Letters of a rule-set count in the display and the log: zone "R" (Regelsatz); tariff "A"
// for the flat initial cost (Anfangspreis), "G" for the default unit (Grundtakt), "R" for a
// unit of a rule.
inline constexpr std::string_view RuleSetZoneLetter = "R";
constexpr std::string_view RuleSetTariffLetter(TRuleUnit::Source source) {
    switch (source) {
    case TRuleUnit::Source::FlatInit:
        return "A";
    case TRuleUnit::Source::Default:
        return "G";
    case TRuleUnit::Source::Rule:
        break;
    }
    return "R";
}

// The amount of a connection once its units sum to unitsTotal.
TMoney ConnectionAmount(const TRuleSet& set, TMoney unitsTotal);

// "0,12 EUR" or "€ 0,12", with the file's digits.
std::string FormatRuleSetMoney(const TRuleSet& set, TMoney amount);
std::string FormatRuleSetMoneyExact(const TRuleSet& set, TMoney amount);

// German descriptions for the calculator and the chart.
std::string DescribeDays(const std::vector<TDayRange>& days);
std::string DescribeTimes(const std::vector<TTimeSpan>& times);
std::string DescribeRule(const TRuleSet& set, const TRuleSetRule& rule);
std::string DescribeUnitSource(const TRuleSet& set, const TRuleUnit& unit);

} // namespace kostolux
