// SPDX-License-Identifier: GPL-3.0-or-later
// `kostolux-rechner summe --je`, `export` and `vergleich`; the comparison checked against
// `kosten` run for each entry.
#include "Calculator.h"
#include "CalculatorRun.h"
#include "StatisticsFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kostolux {
namespace {

using test::LineText;
using test::TLine;

// Keeps the log of a test in a folder of its own. The tests of summe and export compare the output
// with fixed text; those of vergleich work out the repriced amounts by running kosten entry by
// entry through KostenSum, so the two commands must agree.
class Statistics : public ::testing::Test {
protected:
    std::string Log(const std::string& body) {
        const auto path = temp_.Path() / "\xD0\x9B\xD0\xBE\xD0\xB3 \xCE\xB1 \xE6\x97\xA5.LOG";
        test::WriteBytes(path, std::string(LogHeader) + "\r\n" + body);
        return path.string();
    }
    test::TTempFolder temp_;
};

// Builds an entry from the values a test cares about; other fields keep the defaults of TLine.
// Nothing here ties units and amount to the duration, so a test can log figures of its own and see
// whether a command reports or reprices them.
TLine Entry(const std::string& date, const std::string& login, const std::string& duration,
            char zone = 'C', int units = 1, const std::string& amount = "0,12",
            const std::string& name = "Provider") {
    TLine l;
    l.date = date;
    l.login = login;
    l.duration = duration;
    l.zone = zone;
    l.units = units;
    l.amount = amount;
    l.name = name;
    return l;
}

TEST_F(Statistics, SummeJeMonatListsEveryMonthAndTheTotal) {
    // The first call runs past midnight into December yet counts for November, the month of its
    // login. December has no entry and still gets a row of zeros. The totals: 00:04:30 + 01:00:00
    // = 01:04:30, 2 + 15 = 17 units, 0,24 + 1,80 = 2,04.
    const std::string log =
        Log(LineText(Entry("30.11.1999", "23:59:00", "00:04:30", 'C', 2, "0,24")) +
            LineText(Entry("01.01.2000", "00:00:10", "01:00:00", 'C', 15, "1,80", "")));
    const TRun r = Calc({"summe", log, "--je", "monat"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "11.1999\t1\t00:04:30\t2\t0,24\n"
                     "12.1999\t0\t00:00:00\t0\t0,00\n"
                     "01.2000\t1\t01:00:00\t15\t1,80\n"
                     "Summe\t2\t01:04:30\t17\t2,04\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Statistics, SummeJeTagFillsTheRangeAndVerbindungAndZoneGroup) {
    const std::string log =
        Log(LineText(Entry("14.11.1999", "10:00:00", "00:01:00", 'C')) +
            LineText(Entry("15.11.1999", "23:59:59", "00:01:00", 'T', 1, "0,17", "T-Online")) +
            LineText(Entry("17.11.1999", "00:00:00", "00:02:00", 'C', 1, "0,12", "provider")));
    // Both bounds belong to the range, and the 14th falls outside it. The call of the 15th at
    // 23:59:59 runs into the 16th, but the 16th stays at zero. Options are given both with a blank
    // and with = before the value.
    const TRun days = Calc({"summe", log, "--je=tag", "--von", "15.11.1999", "--bis=17.11.1999"});
    EXPECT_EQ(days.status, 0) << days.err;
    EXPECT_EQ(days.out, "15.11.1999\t1\t00:01:00\t1\t0,17\n"
                        "16.11.1999\t0\t00:00:00\t0\t0,00\n"
                        "17.11.1999\t1\t00:02:00\t1\t0,12\n"
                        "Summe\t2\t00:03:00\t2\t0,29\n");
    // Provider and provider form one group, so case does not matter for names: 2 entries, 0,12 +
    // 0,12 = 0,24. Without --von and --bis the entry of the 14th counts again.
    const TRun names = Calc({"summe", log, "--je", "verbindung"});
    EXPECT_EQ(names.out, "Provider\t2\t00:03:00\t2\t0,24\n"
                         "T-Online\t1\t00:01:00\t1\t0,17\n"
                         "Summe\t3\t00:04:00\t3\t0,41\n");
    const TRun zones = Calc({"summe", log, "--je", "zone", "--csv"});
    EXPECT_EQ(zones.out, "\xEF\xBB\xBFZone;Einträge;Dauer;Dauer in Sekunden;Einheiten;DM\r\n"
                         "C;2;00:03:00;180;2;0,24\r\n"
                         "T;1;00:01:00;60;1;0,17\r\n"
                         "Summe;3;00:04:00;240;3;0,41\r\n");
}

TEST_F(Statistics, BadInputIsOneGermanLineAndStatusTwo) {
    const std::string log = Log(LineText(Entry("15.11.1999", "10:00:00", "00:01:00")));
    const std::vector<std::vector<std::string>> cases{
        {"summe", log, "--je", "woche"},
        {"summe", log, "--je"},
        {"summe", log, "--von", "--je", "--bis", "16.11.1999"},
        {"summe", log, "--je", "monat", "--von", "01.11.1999"},
        {"summe", log, "--je", "monat", "--von", "31.02.1999", "--bis", "01.03.1999"},
        {"summe", (temp_.Path() / "fehlt.LOG").string(), "--je", "monat"},
        {"export", log, "--trenner", "|"},
        {"export", log, "--dezimalpunkt=ja"},
        {"export"},
        {"export", log, log},
        {"vergleich", log, "--abrechnungstag", "32"},
        {"vergleich", log, "--cityplus-einheiten", "0"},
        {"vergleich", log, "--unbekannt"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const TRun r = Calc(args);
        EXPECT_EQ(r.status, CalculatorUsageError);
        EXPECT_EQ(r.out, "");
        // Needed before the last check: with an empty text find gives npos and size() - 1 wraps to
        // the same value, so that check would pass.
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.rfind("kostolux-rechner: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST_F(Statistics, ExportOfARangeKeepsTheNamesBytes) {
    const std::string log =
        Log(LineText(Entry("14.11.1999", "10:00:00", "00:01:00")) +
            LineText(Entry("15.11.1999", "10:00:00", "00:01:00", 'C', 1, "0,12", "M\xFCller;1")));
    // A range of one day selects the second entry alone. --dezimalpunkt turns 0,12 into 0.12,
    // which keeps the amount apart from the comma as separator. The name, logged with the single
    // byte FC, comes out in UTF-8, and its semicolon needs no quotes here.
    const TRun r = Calc({"export", log, "--von", "15.11.1999", "--bis", "15.11.1999", "--trenner",
                         ",", "--dezimalpunkt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\xEF\xBB\xBFWochentag,Datum,Login,Logout,Dauer,Dauer in Sekunden,Zone,"
                     "Tarif,Einheiten,DM,Verbindung\r\n"
                     "Mo,15.11.1999,10:00:00,10:01:00,00:01:00,60,C,M,1,0.12,Müller;1\r\n");
}

// ---- The comparison against `kosten` ----

// "kosten" for one entry: the amount of its log line in tenths of a Pfennig and the counters.
struct TKosten {
    // Whole numbers, so that sums over the entries stay exact: 2,40 DM is 2400.
    std::int64_t milli;
    int cityPlusUsed;
    int tOnlineUsed;
};

// Prices one entry with the kosten command. The allowances used so far go in as options and the
// new totals come back from the Verbraucht line, ready to be passed in with the next entry.
TKosten Kosten(const TLine& e, const std::string& zone, std::vector<std::string> options,
               int cityPlusUsed, int tOnlineUsed) {
    std::vector<std::string> args{"kosten",
                                  zone,
                                  e.date,
                                  e.login,
                                  e.duration,
                                  "--cityplus-verbraucht",
                                  std::to_string(cityPlusUsed),
                                  "--tonline-verbraucht",
                                  std::to_string(tOnlineUsed)};
    args.insert(args.end(), options.begin(), options.end());
    const TRun r = Calc(args);
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function has a result.
    EXPECT_EQ(r.status, 0) << r.err;
    // "Mo. 15.11.1999 10:00:00 10:30:00 00:30:00 C V  20   2,40\nVerbraucht: CityPlus 20, ..."
    const std::string line = r.out.substr(0, r.out.find('\n'));
    // The first 46 characters hold the weekday, date, times, zone and tariff letters, so units and
    // amount follow: 20 and 2,40 in the example above. Reading with >> skips the padding.
    std::istringstream tail(line.substr(46));
    long units = 0;
    std::string amount;
    tail >> units >> amount;
    const auto comma = amount.find(',');
    const std::int64_t milli =
        std::stoll(amount.substr(0, comma)) * 1000 + std::stoll(amount.substr(comma + 1)) * 10;
    int cp = 0, to = 0;
    std::sscanf(r.out.c_str() + r.out.find("Verbraucht:"), "Verbraucht: CityPlus %d, T-Online %d",
                &cp, &to);
    return TKosten{milli, cp, to};
}

// An entry together with what a single call of kosten is not told: whether the allowances start
// afresh. The flag is not written to the log, so vergleich has to find the period by itself.
struct TPlanned {
    TLine entry;
    bool newPeriod; // the billing period begins anew with this entry (worked out by hand)
};

// The sum of `kosten` over the entries, the allowances carried from one to the next.
std::string KostenSum(const std::vector<TPlanned>& entries, std::vector<std::string> options,
                      bool tOnlineAsCity = false) {
    std::int64_t milli = 0;
    int cityPlusUsed = 0, tOnlineUsed = 0;
    // Entries must be in order of time, since what one uses up is missing for the next.
    for (const TPlanned& p : entries) {
        // Comes before the pricing, so that the entry itself already draws on the new allowance.
        if (p.newPeriod)
            cityPlusUsed = tOnlineUsed = 0;
        const char z = p.entry.zone;
        // Turns the zone letter of the log into the zone argument of kosten. T-Online goes in as
        // 01910 unless tOnlineAsCity asks for City. Letters other than C, 5, 2 and T would also
        // end up as 01910, so give no others.
        const std::string zone = z == 'C' || (z == 'T' && tOnlineAsCity) ? "City"
                                 : z == '5'                              ? "Region50"
                                 : z == '2'                              ? "Region200"
                                                                         : "01910";
        const TKosten k = Kosten(p.entry, zone, options, cityPlusUsed, tOnlineUsed);
        milli += k.milli;
        cityPlusUsed = k.cityPlusUsed;
        tOnlineUsed = k.tOnlineUsed;
    }
    char buf[32];
    // 2040 becomes 2 and 2040 % 1000 / 10 = 4, printed as 2,04. This is the form vergleich uses,
    // so both can be compared as text.
    std::snprintf(buf, sizeof buf, "%lld,%02lld", static_cast<long long>(milli / 1000),
                  static_cast<long long>(milli % 1000 / 10));
    return buf;
}

// label -> amount of `vergleich`.
std::map<std::string, std::string> Comparison(const TRun& r) {
    std::map<std::string, std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        // Lines without a tab carry no amount, and lines indented by two blanks list the entries
        // that were not repriced.
        if (tab == std::string::npos || line.rfind("  ", 0) == 0)
            continue;
        std::string label = line.substr(0, tab);
        if (const auto mark = label.find(" (jetzt eingestellt)"); mark != std::string::npos)
            label.erase(mark);
        const auto tab2 = line.find('\t', tab + 1);
        // The amount ends at the second tab. Without one tab2 is npos, and substr takes the rest
        // of the line.
        lines[label] = line.substr(tab + 1, tab2 - tab - 1);
    }
    return lines;
}

std::string Body(const std::vector<TPlanned>& entries) {
    std::string body;
    for (const TPlanned& p : entries)
        body += LineText(p.entry);
    return body;
}

const std::string CityPlusLine = "CityPlus gebucht (400 Einheiten je Abrechnungszeitraum)";

// Daytime City calls on workdays: 90-second CityPlus units instead of 90-second paid ones, so
// the allowance saves every unit it covers, until 400 are used; on the billing day (15th) the
// allowance starts again.
TEST_F(Statistics, VergleichWhereCityPlusPaysOffMatchesKosten) {
    // 8.11.1999 is a Monday. The five calls log 5 x 81 = 405 units, just above the allowance of
    // 400.
    std::vector<TPlanned> entries;
    for (int day = 8; day <= 12; ++day) // 5 x 2 hours: 400 units run out on the 12th
        entries.push_back({Entry((day < 10 ? "0" : "") + std::to_string(day) + ".11.1999",
                                 "10:00:00", "02:00:00", 'C', 81, "9,72"),
                           false});
    entries.push_back({Entry("15.11.1999", "10:00:00", "00:30:00", 'C', 20, "2,40"), true});
    const std::string log = Log(Body(entries));
    const TRun r = Calc({"vergleich", log, "--abrechnungstag", "15"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Comparison(r);
    // The logged amounts as they stand: 5 x 9,72 + 2,40 = 51,00.
    EXPECT_EQ(lines.at("Wie protokolliert"), "51,00");
    EXPECT_EQ(lines.at(CityPlusLine), KostenSum(entries, {"--cityplus"}));
    EXPECT_EQ(lines.at("ohne CityPlus"), KostenSum(entries, {}));
    EXPECT_EQ(lines.at("Neu berechnet mit den Einstellungen von jetzt"), KostenSum(entries, {}));
    // It pays off: cheaper with CityPlus, yet not free, since the allowance ran out.
    const auto dm = [](const std::string& s) {
        // std::stod gets a point for the comma. The doubles serve for greater and less; equality
        // is checked on the text.
        return std::stod(s.substr(0, s.find(',')) + "." + s.substr(s.find(',') + 1));
    };
    EXPECT_LT(dm(lines.at(CityPlusLine)), dm(lines.at("ohne CityPlus")));
    EXPECT_GT(dm(lines.at(CityPlusLine)), 0.0);
    EXPECT_NE(r.out.find("Einträge: 6, neu berechnet: 6, nicht neu berechnet: 0\n"),
              std::string::npos);
}

// In the evening and at the weekend CityPlus grants nothing: the same amount either way.
TEST_F(Statistics, VergleichWhereCityPlusDoesNotPayOffMatchesKosten) {
    const std::vector<TPlanned> entries{
        {Entry("15.11.1999", "22:00:00", "01:00:00", 'C', 15, "1,80"), false},
        {Entry("20.11.1999", "03:00:00", "00:45:00", 'C', 12, "1,44"), false},
        {Entry("21.11.1999", "21:30:00", "00:20:00", '5', 20, "2,40"), false},
    };
    const std::string log = Log(Body(entries));
    const TRun r = Calc({"vergleich", log, "--cityplus"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Comparison(r);
    EXPECT_EQ(lines.at(CityPlusLine), KostenSum(entries, {"--cityplus"}));
    EXPECT_EQ(lines.at("ohne CityPlus"), KostenSum(entries, {}));
    EXPECT_EQ(lines.at(CityPlusLine), lines.at("ohne CityPlus"));
    EXPECT_NE(r.out.find(CityPlusLine + " (jetzt eingestellt)\t"), std::string::npos);
}

TEST_F(Statistics, VergleichOfLineTypeBundlingWeekendAndTOnlineMatchesKosten) {
    const std::vector<TPlanned> entries{
        {Entry("16.11.1999", "14:00:00", "00:25:00", '2', 75, "8,64"), false},
        {Entry("20.11.1999", "11:00:00", "00:40:00", 'C', 16, "1,92"), false},
        {Entry("22.11.1999", "19:00:00", "02:30:00", 'T', 60, "10,20", "T-Online"), false},
        {Entry("23.11.1999", "19:00:00", "01:00:00", 'T', 24, "5,88", "T-Online"), false},
    };
    const std::string log = Log(Body(entries));
    // --isdn is the setting the variants start from: bundling, CityWeekend and T-Online as City
    // change one thing and keep ISDN, while the analogue line drops it. The options passed to
    // KostenSum follow this.
    const TRun r = Calc({"vergleich", log, "--isdn"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Comparison(r);
    EXPECT_EQ(lines.at("ISDN-Anschluss"), KostenSum(entries, {"--isdn"}));
    EXPECT_EQ(lines.at("Analoganschluss"), KostenSum(entries, {}));
    EXPECT_EQ(lines.at("mit ISDN-Kanalbündelung"), KostenSum(entries, {"--isdn", "--buendelung"}));
    EXPECT_EQ(lines.at("CityWeekend gebucht"), KostenSum(entries, {"--isdn", "--cityweekend"}));
    EXPECT_EQ(lines.at("T-Online-Verbindungen als City-Verbindungen, ohne T-Online-Tarif"),
              KostenSum(entries, {"--isdn"}, true));
    // Guards against both commands ignoring --isdn, in which case the equalities above would still
    // hold.
    EXPECT_NE(lines.at("ISDN-Anschluss"), lines.at("Analoganschluss"));
}

TEST_F(Statistics, VergleichCountsAndNamesWhatItCannotReprice) {
    const std::vector<TPlanned> priced{
        {Entry("15.11.1999", "10:00:00", "00:10:00", 'C', 7, "0,84"), false}};
    const std::string log =
        Log(Body(priced) + LineText(Entry("16.11.1999", "10:00:00", "00:10:00", 'S', 40, "4,80")) +
            "Mi. 17.11.1999 10:00:00 10:10:00 00:1x:00 C V   7   0,84 kaputt\r\n" +
            LineText(Entry("18.11.1999", "10:00:00", "00:10:00", 'F', 7, "0,96")));
    const TRun r = Calc({"vergleich", log});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Einträge: 4, neu berechnet: 1, nicht neu berechnet: 3\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("  16.11.1999 10:00:00 (Zeile 3): Servicenummer"), std::string::npos);
    EXPECT_NE(r.out.find("  17.11.1999 10:00:00 (Zeile 4): Zeile beschädigt"), std::string::npos);
    EXPECT_NE(r.out.find("  18.11.1999 10:00:00 (Zeile 5): Zone F"), std::string::npos);
    const auto lines = Comparison(r);
    // 0,84 + 4,80 + 0,84 + 0,96 = 7,44: the damaged line counts with its logged amount too.
    EXPECT_EQ(lines.at("Wie protokolliert"), "7,44");
    // The three keep their logged 6,60 DM in every line.
    const std::string repriced = KostenSum(priced, {});
    // 660 is 4,80 + 0,84 + 0,96 in Pfennig. A repriced 0,84 would give 84 + 660 = 744, printed as
    // 7,44.
    const std::int64_t cents = std::stoll(repriced.substr(0, repriced.find(','))) * 100 +
                               std::stoll(repriced.substr(repriced.find(',') + 1)) + 660;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%lld,%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    EXPECT_EQ(lines.at("ohne CityPlus"), expected);
}

} // namespace
} // namespace kostolux
