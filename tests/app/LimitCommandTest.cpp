// SPDX-License-Identifier: GPL-3.0-or-later
// `kostolux-rechner limit`: the period of a date, its use from several logs, bad input.
#include "Calculator.h"
#include "CalculatorRun.h"
#include "StatisticsFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace kostolux {
namespace {

using test::EntryAt;
using test::LineText;

// Runs the limit command in this process on two small logs written afresh for each test, and
// compares its status, output and error text. The calls lie on both sides of a midnight, a month's
// end and a billing day, so a period cut wrongly by one day changes the sums. One test covers good
// input, one covers input the command must refuse, and a last one without the fixture looks for
// the command in the help.
class LimitCommand : public ::testing::Test {
protected:
    void SetUp() override {
        a_ = Write("\xD0\x9B\xD0\xBE\xD0\xB3 \xCE\xB1.LOG",
                   LineText(EntryAt("14.11.1999", "23:59:00", "00:03:00", 2, "0,24")) +
                       LineText(EntryAt("15.11.1999", "00:00:00", "00:10:00", 7, "0,84")) +
                       LineText(EntryAt("30.11.1999", "12:00:00", "01:00:00", 25, "3,00")));
        // The second line is there to be unreadable; it causes the warning expected in each good
        // run.
        b_ = Write("\xE6\x97\xA5.LOG",
                   LineText(EntryAt("01.12.1999", "09:00:00", "00:01:30", 1, "0,12")) +
                       "kaputte Zeile, aber lang genug fuer eine Zeile\r\n");
    }
    std::string Write(const std::string& name, const std::string& body) {
        const auto path = temp_.Path() / name;
        // Each log starts with the header line, and lines end in "\r\n".
        test::WriteBytes(path, std::string(LogHeader) + "\r\n" + body);
        return path.string();
    }
    test::TTempFolder temp_;
    std::string a_, b_;
};

TEST_F(LimitCommand, PeriodUseLimitAndRest) {
    struct TCase {
        std::vector<std::string> options;
        std::string out;
    };
    // Expected sums come from SetUp. The first case takes the three November calls: 0,24 + 0,84 +
    // 3,00 = 4,08 and 2 + 7 + 25 = 34 units, leaving 45,92 of 50,00. A limit not given shows as
    // "-", and so does its rest. The second case goes over both limits, so the rests turn negative
    // while the status stays 0.
    const TCase cases[] = {
        {{"--monat", "--datum", "30.11.1999", "--dm", "50"},
         "Monat\t01.11.1999\t30.11.1999\nEinträge\t3\nVerbraucht\t4,08\t34\n"
         "Limit\t50,00\t-\nRest\t45,92\t-\n"},
        // billing period from the 15th: 15.11. to 14.12.; both logs
        {{"--zeitraum", "--starttag", "15", "--datum", "01.12.1999", "--einheiten", "30", "--dm",
          "3,50"},
         "Abrechnungszeitraum\t15.11.1999\t14.12.1999\nEinträge\t3\nVerbraucht\t3,96\t33\n"
         "Limit\t3,50\t30\nRest\t-0,46\t-3\n"},
        // starttag 31 in November (30 days): the period begins on the 30th
        {{"--zeitraum", "--starttag=31", "--datum=30.11.1999"},
         "Abrechnungszeitraum\t30.11.1999\t30.12.1999\nEinträge\t2\nVerbraucht\t3,12\t26\n"
         "Limit\t-\t-\nRest\t-\t-\n"},
        // the day: a login one minute before midnight belongs to the 14th
        {{"--tag", "--datum", "15.11.1999", "--einheiten", "10"},
         "Tag\t15.11.1999\t15.11.1999\nEinträge\t1\nVerbraucht\t0,84\t7\n"
         "Limit\t-\t10\nRest\t-\t3\n"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args{"limit", a_, b_};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const TRun r = Calc(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.options[0] << " " << c.options.back();
        // The unreadable line belongs to no date, so the warning is the same whichever period is
        // asked for.
        EXPECT_EQ(r.err, "kostolux-rechner: 1 Zeile nicht lesbar und nicht gezählt\n");
    }
}

TEST_F(LimitCommand, BadInputIsOneGermanLineAndStatus2) {
    const std::string missing = (temp_.Path() / "FEHLT.LOG").string();
    // Among the dates, 31.11.1999 has the right form but does not exist, while 1.1.2000 exists but
    // lacks the leading zeros. Start days 0 and 32 lie just outside the range from 1 to 31.
    const std::vector<std::vector<std::string>> cases = {
        {"limit", "--monat"},
        {"limit", a_},
        {"limit", a_, "--monat", "--tag"},
        {"limit", a_, "--tag", "--starttag", "5"},
        {"limit", a_, "--zeitraum", "--starttag", "32"},
        {"limit", a_, "--zeitraum", "--starttag", "0"},
        {"limit", a_, "--monat", "--dm", "0"},
        {"limit", a_, "--monat", "--dm", "1,234"},
        {"limit", a_, "--monat", "--einheiten", "x"},
        {"limit", a_, "--monat", "--datum", "31.11.1999"},
        {"limit", a_, "--monat", "--datum", "1.1.2000"},
        {"limit", a_, "--monat", "--datum"},
        {"limit", a_, "--monat", "--dm", "--tag"},
        {"limit", a_, "--monat", "--wochen"},
        {"limit", missing, "--monat"},
    };
    for (const auto& args : cases) {
        const TRun r = Calc(args);
        EXPECT_EQ(r.status, CalculatorUsageError) << args.back();
        EXPECT_TRUE(r.out.empty()) << args.back();
        // A search backwards from position 0 can match only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(r.err.rfind("kostolux-rechner: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(LimitCommandHelp, ListedInHelp) {
    const TRun r = Calc({"--help"});
    EXPECT_NE(r.out.find("kostolux-rechner limit LOGDATEI..."), std::string::npos);
}

} // namespace
} // namespace kostolux
