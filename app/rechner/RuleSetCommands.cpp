// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuleSetCommands.h"

#include "Calculator.h"
#include "TerminalText.h"
#include "core/RuleSet.h"
#include "log/CountSimulation.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace kostolux {

// Checks rule-set files and prices moments or whole connections by them. RunRuleSetCommand lets
// RunOnText write into a buffer and passes the whole text through TerminalText. RunOnText decides
// whether the command belongs here, has the arguments, moment and duration parsed, loads the file
// and then lists it, asks RuleUnitAt for one unit or runs SimulateCount. The helpers throw
// TBadInput on failure, which RunOnText turns into a message and the usage status.
const char* const RuleSetUsageText =
    "\n"
    "Regelsätze (Tarife anderer Anbieter):\n"
    "  kostolux-rechner regelsatz DATEI\n"
    "  kostolux-rechner tarif --regelsatz DATEI DATUM ZEIT [--nach SEKUNDEN]\n"
    "  kostolux-rechner kosten --regelsatz DATEI DATUM ZEIT DAUER [--buendelung]\n"
    "                          [--name TEXT]\n"
    "\n"
    "regelsatz   prüft die Datei und zeigt ihre Einstellungen und Regeln; ein Fehler nennt\n"
    "            die Zeile.\n"
    "tarif       Preis und Länge der Einheit, die zu diesem Zeitpunkt beginnt, und die\n"
    "            Regel, die gilt (--nach: die Verbindung besteht schon so viele Sekunden),\n"
    "            durch Tabulatoren getrennt.\n"
    "kosten      zählt die Verbindung nach dem Regelsatz wie Kostolux Pro und zeigt den\n"
    "            Logdatei-Eintrag (Zone \"R\"; Tarif \"A\" Anfangspreis, \"G\" Grundtakt,\n"
    "            \"R\" eine Regel) und die Summe in der Währung des Regelsatzes.\n";

namespace {

// Also a rule-set file that is missing or broken: the calculator ends every failure alike.
struct TBadInput final {
    std::string message;
};

// An empty file means that --regelsatz had no usable value, and an unset after that --nach was not
// given.
struct TRuleSetArgs final {
    std::string file;
    std::vector<std::string> positional;
    std::optional<std::int64_t> after;
    bool bundling = false;
    std::string name;
};

// The limit of nine digits also bounds --nach at 999999999 seconds and keeps Digits far from
// overflowing.
bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() <= 9 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Needs text that AllDigits has accepted, since it does not check the characters itself.
std::int64_t Digits(std::string_view s) {
    std::int64_t v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// Each command has its own options: --nach is known only to tarif, --buendelung and --name only to
// kosten. With the other command they fall through to the unknown-option error.
TRuleSetArgs ReadArgs(const std::vector<std::string>& args, bool kosten) {
    TRuleSetArgs read;
    // Returns the argument after the option and moves the loop index onto it, so it is not read
    // again as a positional one. On failure i still points at the option, which the message names.
    const auto value = [&](std::size_t& i) -> const std::string& {
        if (i + 1 >= args.size())
            throw TBadInput{"Nach " + args[i] + " fehlt der Wert."};
        return args[++i];
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the separate form "--regelsatz DATEI" is understood here; an argument with '='
        // matches no option and is refused as unknown.
        if (a == "--regelsatz")
            read.file = value(i);
        else if (!kosten && a == "--nach") {
            const std::string& n = value(i);
            if (!AllDigits(n))
                throw TBadInput{"--nach erwartet eine Zahl von Sekunden, nicht \"" + n + "\"."};
            read.after = Digits(n);
        } else if (kosten && a == "--buendelung")
            read.bundling = true;
        else if (kosten && a == "--name")
            read.name = value(i);
        else if (a.rfind("--", 0) == 0)
            throw TBadInput{"Unbekannte Option \"" + a + "\" für " + args[0] + " --regelsatz."};
        else
            read.positional.push_back(a);
    }
    const std::size_t wanted = kosten ? 3 : 2;
    const char* form =
        kosten ? "kosten --regelsatz DATEI DATUM ZEIT DAUER" : "tarif --regelsatz DATEI DATUM ZEIT";
    // The exact count lets RunOnText index positional without further checks: date and time for
    // tarif, plus the duration for kosten.
    if (read.file.empty() || read.positional.size() != wanted)
        throw TBadInput{std::string("Aufruf: kostolux-rechner ") + form};
    return read;
}

// The lengths are checked here, which enforces leading zeros, as in "05.01.1999" and "08:00"; the
// content is left to ParseDate and ParseTimeOfDay.
TDateTime ReadMoment(const std::string& dateText, const std::string& timeText) {
    const auto date = dateText.size() == 10 ? ParseDate(dateText) : std::nullopt;
    if (!date)
        throw TBadInput{"Ungültiges Datum \"" + dateText +
                        "\". Erwartet: TT.MM.JJJJ, z. B. 15.11.1999"};
    const auto time =
        timeText.size() == 5 || timeText.size() == 8 ? ParseTimeOfDay(timeText) : std::nullopt;
    if (!time)
        throw TBadInput{"Ungültige Uhrzeit \"" + timeText +
                        "\". Erwartet: hh:mm oder hh:mm:ss (24 Stunden)"};
    // The day number from EncodeDate and the time of day add up to one moment.
    return static_cast<TDateTime>(EncodeDate(date->year, date->month, date->day)) + *time;
}

// Returns milliseconds: "01:00:30" gives ((1 * 60 + 0) * 60 + 30) * 1000 = 3630000. Hours may run
// to six digits, so "100:00:00" is valid.
std::int64_t ReadDuration(const std::string& s) {
    const auto c1 = s.find(':');
    // The order matters: the length must be known to fit before s[c1 + 3] is read.
    const bool shaped =
        c1 != std::string::npos && c1 > 0 && c1 <= 6 && s.size() == c1 + 6 && s[c1 + 3] == ':';
    // Each AllDigits test stands before the Digits call on the same part, so only checked text is
    // converted.
    if (!shaped || !AllDigits(s.substr(0, c1)) || !AllDigits(s.substr(c1 + 1, 2)) ||
        !AllDigits(s.substr(c1 + 4, 2)) || Digits(s.substr(c1 + 1, 2)) > 59 ||
        Digits(s.substr(c1 + 4, 2)) > 59)
        throw TBadInput{"Ungültige Dauer \"" + s + "\". Erwartet: hh:mm:ss, z. B. 00:04:30"};
    return ((Digits(s.substr(0, c1)) * 60 + Digits(s.substr(c1 + 1, 2))) * 60 +
            Digits(s.substr(c1 + 4, 2))) *
           1000;
}

// Throws the loader's own message if there is no rule set. The result is moved into a shared,
// constant object because the cost request holds the same pointer as the caller.
std::shared_ptr<const TRuleSet> Load(const std::string& path) {
    TRuleSetFile file = LoadRuleSetFile(path);
    if (!file.ruleSet)
        throw TBadInput{file.error};
    return std::make_shared<const TRuleSet>(std::move(*file.ruleSet));
}

void List(const TRuleSet& set, std::ostream& out) {
    out << "Regelsatz \"" << set.name << "\": in Ordnung\n"
        << "Währung: " << (set.currencySymbol.empty() ? "(ohne Zeichen)" : set.currencySymbol)
        << (set.currencyLeft ? " vor" : " hinter") << " dem Betrag, " << set.currencyDigits
        << " Nachkommastellen\n";
    // A charge of zero is left out of the listing, as is a minimum of zero below.
    if (set.perConnection > 0)
        out << "Je Verbindung: " << FormatRuleSetMoneyExact(set, set.perConnection) << '\n';
    if (set.minimumCosts > 0)
        out << "Mindestens: " << FormatRuleSetMoneyExact(set, set.minimumCosts)
            << " je Verbindung\n";
    // Builds a unit by hand so that DescribeUnitSource words the setting just as it does in the
    // output of tarif.
    if (set.hasFlatInit)
        out << DescribeUnitSource(set, TRuleUnit{set.flatInitPrice, set.flatInitSeconds,
                                                 TRuleUnit::Source::FlatInit, -1})
            << '\n';
    out << DescribeUnitSource(
               set, TRuleUnit{set.defaultPrice, set.defaultSeconds, TRuleUnit::Source::Default, -1})
        << '\n';
    if (set.rules.empty()) {
        out << "Keine Regeln: es gilt immer der Grundtakt.\n";
        return;
    }
    out << set.rules.size() << (set.rules.size() == 1 ? " Regel" : " Regeln")
        << " (von allen, die zutreffen, gilt die letzte):\n";
    // The rules appear in the order of the set, which matters to the reader because the last one
    // that applies wins.
    for (const TRuleSetRule& rule : set.rules)
        out << "  " << DescribeRule(set, rule) << '\n';
}

// Compares whole arguments, so "--regelsatz=DATEI" does not count as the option.
bool HasOption(const std::vector<std::string>& args, const char* option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

} // namespace

namespace {

// Names, currency symbols and rule texts come from the file.
std::optional<int> RunOnText(const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err) {
    if (args.empty())
        return std::nullopt;
    const std::string& command = args[0];
    const bool isRegelsatz = command == "regelsatz";
    // tarif and kosten belong here only with --regelsatz; without it they are returned unclaimed
    // and RunCalculator prices them by the built-in zones.
    const bool priced =
        (command == "tarif" || command == "kosten") && HasOption(args, "--regelsatz");
    if (!isRegelsatz && !priced)
        return std::nullopt;
    try {
        if (isRegelsatz) {
            // Exactly one file name is wanted; an argument that begins with "--" is taken for a
            // mistyped option.
            if (args.size() != 2 || args[1].rfind("--", 0) == 0)
                throw TBadInput{"Aufruf: kostolux-rechner regelsatz DATEI"};
            List(*Load(args[1]), out);
            return 0;
        }
        const bool kosten = command == "kosten";
        const TRuleSetArgs read = ReadArgs(args, kosten);
        // Moment and duration are read before the file is loaded, so a mistyped date is reported
        // first.
        const TDateTime start = ReadMoment(read.positional[0], read.positional[1]);
        const std::int64_t durationMs = kosten ? ReadDuration(read.positional[2]) : 0;
        const std::shared_ptr<const TRuleSet> set = Load(read.file);
        if (!kosten) {
            // Without --nach the connection counts as just begun, at 0 seconds.
            const TRuleUnit unit = RuleUnitAt(*set, start, read.after.value_or(0));
            out << FormatRuleSetMoneyExact(*set, unit.price) << '\t' << unit.seconds << '\t'
                << DescribeUnitSource(*set, unit) << '\n';
            return 0;
        }
        // The zone is not set here and keeps its default; the prices are to come from the rule set
        // handed over below.
        TCostRequest request;
        request.start = start;
        request.durationMs = durationMs;
        request.bundling = read.bundling;
        request.name = read.name;
        request.ruleSet = set;
        const TCostResult result = SimulateCount(request);
        // The counter stops its sum there; what lies beyond is not shown as if it were exact.
        if (result.ruleSetAmount >= MaxAmount)
            throw TBadInput{"Der Betrag erreicht " + FormatRuleSetMoney(*set, MaxAmount) +
                            ", die höchste darstellbare Summe."};
        // The amount is shown twice, first in the normal money format and then in the exact one.
        out << result.entryLine << '\n'
            << "Summe: " << FormatRuleSetMoney(*set, result.ruleSetAmount) << " (genau "
            << FormatRuleSetMoneyExact(*set, result.ruleSetAmount) << ")\n";
        return 0;
    } catch (const TBadInput& bad) {
        err << "kostolux-rechner: " << TerminalText(bad.message) << '\n';
        return CalculatorUsageError;
    }
}

} // namespace

// Returns the status of RunOnText unchanged, with nullopt for a command that belongs elsewhere.
std::optional<int> RunRuleSetCommand(const std::vector<std::string>& args, std::ostream& out,
                                     std::ostream& err) {
    // Filtering happens once at the end, so no single output line in RunOnText or List has to
    // think of it. On an error or an unclaimed command nothing has been written to the buffer.
    std::ostringstream text;
    const std::optional<int> status = RunOnText(args, text, err);
    out << TerminalText(text.str());
    return status;
}

} // namespace kostolux
