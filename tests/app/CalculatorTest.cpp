// SPDX-License-Identifier: GPL-3.0-or-later
#include "Calculator.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace kostolux {
namespace {

// Runs the calculator in-process and compares its status, output and error text with what a user
// would see. Calc hands the arguments to RunCalculator with two string streams and returns
// everything as one TRun. The tests cover the zone names, the cost and tariff commands, the
// refusal of bad input and the help text. Expected outputs are mostly written out in full, so a
// change in spacing, rounding or wording shows up here.
struct TRun {
    int status;
    std::string out;
    std::string err;
};

TRun Calc(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = RunCalculator(args, out, err);
    return TRun{status, out.str(), err.str()};
}

// The zone as the menu shows it or as the INI file stores it, in any letter case, is the
// same zone; other words are refused.
TEST(Calculator, ZonesByMenuNameOrIniCodeInAnyCase) {
    // The first word of each row is the reference, the list holds other spellings that must give
    // the same result.
    const std::pair<const char*, std::vector<const char*>> zones[] = {
        {"City", {"city", "CITY"}},
        {"Region50", {"Regional", "regional", "REGION50"}},
        {"Region200", {"Deutschland", "deutschland", "region200"}},
        {"01908", {"01908x"}},
        {"01901/2/3/5", {"01901x/2x/3x/5x"}},
        {"01910", {"01910x T-Online", "T-Online", "t-online", "01910X"}},
    };
    for (const auto& [code, names] : zones) {
        const TRun expected = Calc({"kosten", code, "15.11.1999", "10:01:13", "00:04:30"});
        // Ends the test here, because comparing the other spellings with a failed run would prove
        // nothing.
        ASSERT_EQ(expected.status, 0) << code << ": " << expected.err;
        for (const char* name : names) {
            const TRun run = Calc({"kosten", name, "15.11.1999", "10:01:13", "00:04:30"});
            EXPECT_EQ(run.status, 0) << name << ": " << run.err;
            EXPECT_EQ(run.out, expected.out) << name;
        }
    }
    // Beginnings of valid names, such as "Regio", "0190" and "T", are refused like unknown words,
    // and so is an empty zone.
    for (const char* wrong : {"Fern", "Regio", "0190", "T", ""}) {
        const TRun run = Calc({"kosten", wrong, "15.11.1999", "10:01:13", "00:04:30"});
        EXPECT_NE(run.status, 0) << wrong;
        EXPECT_NE(run.err.find("Unbekannte Zone"), std::string::npos) << wrong;
    }
}

TEST(Calculator, KostenPrintsTheLogEntryAndTheBillingCounters) {
    const TRun r =
        Calc({"kosten", "City", "15.11.1999", "22:01:13", "00:04:30", "--name", "Provider"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The logout is the login plus the duration: 22:01:13 and 4:30 give 22:05:43. Two units at
    // 0,12 make the 0,24, and the name ends the line.
    EXPECT_EQ(r.out, "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24 Provider\n"
                     "Verbraucht: CityPlus 0, T-Online 0\n");
}

struct TKostenCase {
    std::vector<std::string> args;
    const char* out;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TKostenCase& c) {
    for (const auto& arg : c.args)
        out << arg << ' ';
    return out;
}

class Kosten : public ::testing::TestWithParam<TKostenCase> {};

TEST_P(Kosten, CountsLikeTheProgram) {
    // The command is put in front here, so that the cases list only its own arguments.
    std::vector<std::string> args{"kosten"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const TRun r = Calc(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().out);
}

// In the CityPlus case three units are counted: 398 used leaves two of 400 free, so one is paid at
// 0,12 and the counter stops at 400. In the T-Online case five units cost 0,60 and the two paid
// minutes make up the other 0,10. In the ISDN case 60 seconds at 30 per unit give three units,
// since the stopping tick begins another; bundling makes them six, at 0,12 each 0,72.
INSTANTIATE_TEST_SUITE_P(
    Cases, Kosten,
    ::testing::Values(
        // CityPlus on a workday morning, 91 units of 90 s; the last 1 of the allowance.
        TKostenCase{{"City", "16.11.1999", "10:00", "00:03:00", "--cityplus",
                     "--cityplus-verbraucht", "398"},
                    "Di. 16.11.1999 10:00:00 10:03:00 00:03:00 C V   3   0,12\n"
                    "Verbraucht: CityPlus 400, T-Online 0\n"},
        // T-Online: the stopping tick at 600.7 s books unit 5 and minute 11; 9 free minutes
        // were left, so two are paid.
        TKostenCase{{"01910", "20.11.1999", "12:00:00", "00:10:00", "--tonline-verbraucht=111"},
                    "Sa. 20.11.1999 12:00:00 12:10:00 00:10:00 T F   5   0,70\n"
                    "Verbraucht: CityPlus 0, T-Online 120\n"},
        // Over 24 hours the duration wraps.
        TKostenCase{{"01802", "01.01.2000", "23:00:00", "25:00:00"},
                    "Sa. 01.01.2000 23:00:00 00:00:00 01:00:00 S S   1   0,12\n"
                    "Verbraucht: CityPlus 0, T-Online 0\n"},
        // ISDN: Deutschland on the Regional row (30 s); bundling doubles the units.
        TKostenCase{{"Region200", "15.11.1999", "14:00:00", "00:01:00", "--buendelung", "--isdn"},
                    "Mo. 15.11.1999 14:00:00 14:01:00 00:01:00 2 V   6   0,72\n"
                    "Verbraucht: CityPlus 0, T-Online 0\n"}));

TEST(Calculator, TarifPrintsLetterHintAndSeconds) {
    EXPECT_EQ(Calc({"tarif", "City", "16.11.1999", "10:00", "--cityplus"}).out,
              "P\tCityPlus-Tarif\t90\n");
    // This date is a Saturday as well as a holiday; the hint names the holiday.
    EXPECT_EQ(Calc({"tarif", "Region50", "25.12.1999", "14:00:00"}).out,
              "F\tFreizeit/Feiertag\t60\n");
    EXPECT_EQ(Calc({"tarif", "01908", "25.12.1999", "14:00:00"}).out, "S\tServicenummer\t2\n");
}

class BadInput : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadInput, OneGermanLineOnStandardErrorAndStatusTwo) {
    const TRun r = Calc(GetParam());
    EXPECT_EQ(r.status, CalculatorUsageError);
    EXPECT_EQ(r.out, "");
    // On an empty text size() - 1 wraps round to npos, which find also returns, so the next check
    // would pass without any message.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(r.err.rfind("kostolux-rechner: ", 0), 0u) << r.err;
}

using Args = std::vector<std::string>;
// Several cases sit just outside a limit: 24:00, 10:60, 0 and 801 CityPlus units, 121 T-Online
// minutes. Dates and durations need their leading zeros, a switch such as --isdn takes no value,
// and --name must have one. A line break in the name is refused; it would split the log entry in
// two.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        Args{}, Args{"rechnen"}, Args{"tarif"}, Args{"tarif", "City", "1.1.2000"},
        Args{"tarif", "Fern", "01.01.2000", "10:00"}, Args{"tarif", "City", "31.02.1999", "10:00"},
        Args{"tarif", "City", "01.01.2000", "24:00"}, Args{"tarif", "City", "01.01.2000", "10:60"},
        Args{"tarif", "City", "01.01.2000", "10:00", "--mondschein"},
        Args{"tarif", "City", "01.01.2000", "10:00", "extra"},
        Args{"kosten", "City", "01.01.2000", "10:00"},
        Args{"kosten", "City", "01.01.2000", "10:00", "-00:01:00"},
        Args{"kosten", "City", "01.01.2000", "10:00", "00:61:00"},
        Args{"kosten", "City", "01.01.2000", "10:00", "1:2:3"},
        Args{"kosten", "City", "01.01.2000", "10:00", "00:01:00", "--cityplus-einheiten", "0"},
        Args{"kosten", "City", "01.01.2000", "10:00", "00:01:00", "--cityplus-einheiten", "801"},
        Args{"kosten", "City", "01.01.2000", "10:00", "00:01:00", "--tonline-verbraucht", "121"},
        Args{"kosten", "City", "01.01.2000", "10:00", "00:01:00", "--cityplus-verbraucht", "x"},
        Args{"kosten", "City", "01.01.2000", "10:00", "00:01:00", "--name"},
        Args{"kosten", "City", "01.01.2000", "10:00", "00:01:00", "--name", "a\nb"},
        Args{"kosten", "City", "01.01.2000", "10:00", "00:01:00", "--isdn=1"}));

TEST(Calculator, HelpExplainsTheUse) {
    const TRun r = Calc({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("kostolux-rechner kosten ZONE DATUM ZEIT DAUER"), std::string::npos);
}

} // namespace
} // namespace kostolux
