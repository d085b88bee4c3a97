// SPDX-License-Identifier: GPL-3.0-or-later
#include "Calculator.h"
#include "CalculatorRun.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sstream>

namespace kostolux {
namespace {

// In Windows-1252, as many such files are, under a Cyrillic file name.
const std::string Example = "# Ein erfundener Anbieter\r\n"
                            "name=Beispielnetz \x84Nord\x93\r\n"
                            "currency_symbol=\x80\r\n"
                            "per_connection=0.06\r\n"
                            "default=(0.0390,60)\r\n"
                            "on (monday..friday) between (9:00..17:59) use (0.0485, 60)\r\n"
                            "on () between () use (0.0100, 60, 1800)\r\n";

// Gives each test its own temporary folder with a fresh copy of Example, since GoogleTest builds a
// new fixture object per test. The tests run the calculator through Calc and compare status,
// output and error text as whole strings, so a changed word or blank in a message fails here.
class RuleSetCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The non-ASCII name puts the path handling under test as well: FaultsAreToldInGerman
        // expects this path to come back unchanged in the messages.
        file = (folder.Path() / "тариф.rst").string();
        test::WriteBytes(file, Example);
    }
    test::TTempFolder folder;
    std::string file;
};

TEST_F(RuleSetCommands, RegelsatzListsTheRulesInGerman) {
    const TRun r = Calc({"regelsatz", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Regelsatz \"Beispielnetz „Nord“\": in Ordnung\n"
                     "Währung: € hinter dem Betrag, 2 Nachkommastellen\n"
                     "Je Verbindung: 0,06 €\n"
                     "Grundtakt (default): 0,039 € je 60 Sekunden\n"
                     "2 Regeln (von allen, die zutreffen, gilt die letzte):\n"
                     "  Zeile 6: Mo bis Fr, 9:00 bis 17:59 Uhr: 0,0485 € je 60 Sekunden\n"
                     "  Zeile 7: jeden Tag, ganztags: 0,01 € je 60 Sekunden, ab 1800 Sekunden "
                     "Verbindungsdauer\n");
}

TEST_F(RuleSetCommands, TarifNamesTheRuleThatMatches) {
    struct TCase {
        std::vector<std::string> extra;
        const char* out;
    };
    const TCase cases[] = {
        {{"21.12.2026", "10:00"},
         "0,0485 €\t60\tZeile 6: Mo bis Fr, 9:00 bis 17:59 Uhr: 0,0485 € je 60 Sekunden\n"},
        {{"19.12.2026", "10:00"}, "0,039 €\t60\tGrundtakt (default): 0,039 € je 60 Sekunden\n"},
        {{"21.12.2026", "10:00", "--nach", "1800"},
         "0,01 €\t60\tZeile 7: jeden Tag, ganztags: 0,01 € je 60 Sekunden, ab 1800 Sekunden "
         "Verbindungsdauer\n"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args{"tarif", "--regelsatz", file};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const TRun r = Calc(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(RuleSetCommands, KostenCountsByTheRuleSet) {
    // The rate follows the moment a unit begins, so the unit of 17:59 still has the daytime price:
    // 2 x 0.0485 + 2 x 0.039 = 0.175, and 0.06 for the connection. Three minutes give four units
    // because one begins exactly at the end.
    const TRun r =
        Calc({"kosten", "--regelsatz", file, "21.12.2026", "17:58", "00:03:00", "--name", "Nord"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 17:58 and 17:59 at 0.0485, 18:00 and the unit begun at 18:01 at 0.039, plus 0.06: 0.235,
    // rounded up.
    EXPECT_EQ(r.out, "Mo. 21.12.2026 17:58:00 18:01:00 00:03:00 R G   4   0,24 Nord\n"
                     "Summe: 0,24 € (genau 0,235 €)\n");
}

TEST_F(RuleSetCommands, FaultsAreToldInGerman) {
    const std::string broken = (folder.Path() / "kaputt.rst").string();
    test::WriteBytes(broken, "name=X\ndefault=(0.1,60)\non (mondai) between () use (1,1)\n");
    const std::string dear = (folder.Path() / "teuer.rst").string();
    // These rules are valid, so they load and the fault arises in the pricing: at nearly
    // 1000000000 per second the 1200 seconds below pass 1000000000000. No currency_symbol is set,
    // and the message then speaks of DM.
    test::WriteBytes(dear, "name=Teuer\ndefault=(999999999.9999,1)\n");
    struct TCase {
        std::vector<std::string> args;
        int status;
        // A std::string, since some messages contain a path known at run time.
        std::string err;
    };
    const TCase cases[] = {
        {{"regelsatz", broken},
         2,
         "kostolux-rechner: Regelsatz \"" + broken +
             "\", Zeile 3: Unbekannter Tag \"mondai\" (erlaubt: monday bis sunday, MM/TT, "
             "easter, easter+N, easter-N)\n"},
        {{"regelsatz", file + ".fehlt"},
         2,
         "kostolux-rechner: Regelsatz \"" + file + ".fehlt\": Die Datei gibt es nicht.\n"},
        {{"regelsatz", folder.Path().string()},
         2,
         "kostolux-rechner: Regelsatz \"" + folder.Path().string() + "\": Das ist keine Datei.\n"},
        // The commands that price by a rule set end alike when the file is broken or missing.
        {{"tarif", "--regelsatz", broken, "21.12.2026", "10:00"},
         2,
         "kostolux-rechner: Regelsatz \"" + broken +
             "\", Zeile 3: Unbekannter Tag \"mondai\" (erlaubt: monday bis sunday, MM/TT, "
             "easter, easter+N, easter-N)\n"},
        {{"kosten", "--regelsatz", file + ".fehlt", "21.12.2026", "10:00", "00:01:00"},
         2,
         "kostolux-rechner: Regelsatz \"" + file + ".fehlt\": Die Datei gibt es nicht.\n"},
        {{"regelsatz"}, 2, "kostolux-rechner: Aufruf: kostolux-rechner regelsatz DATEI\n"},
        {{"tarif", "--regelsatz", file, "21.12.2026"},
         2,
         "kostolux-rechner: Aufruf: kostolux-rechner tarif --regelsatz DATEI DATUM ZEIT\n"},
        {{"kosten", "--regelsatz", file, "32.12.2026", "10:00", "00:01:00"},
         2,
         "kostolux-rechner: Ungültiges Datum \"32.12.2026\". Erwartet: TT.MM.JJJJ, z. B. "
         "15.11.1999\n"},
        {{"kosten", "--regelsatz", file, "21.12.2026", "10:00", "1:00"},
         2,
         "kostolux-rechner: Ungültige Dauer \"1:00\". Erwartet: hh:mm:ss, z. B. 00:04:30\n"},
        // A sum the counter had to stop at its bound is no answer.
        {{"kosten", "--regelsatz", dear, "21.12.2026", "10:00", "00:20:00"},
         2,
         "kostolux-rechner: Der Betrag erreicht 1000000000000,00 DM, die höchste darstellbare "
         "Summe.\n"},
        {{"tarif", "--regelsatz", file, "21.12.2026", "10:00", "--isdn"},
         2,
         "kostolux-rechner: Unbekannte Option \"--isdn\" für tarif --regelsatz.\n"},
    };
    for (const TCase& c : cases) {
        const TRun r = Calc(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.err, c.err);
        // A failing command leaves standard output empty, so nothing half-done reaches a script
        // that reads it.
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
} // namespace kostolux
