// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsCommands.h"

#include "Calculator.h"
#include "TerminalText.h"
#include "core/BillingPeriod.h"
#include "core/SystemClock.h"
#include "log/LogDocument.h"
#include "log/LogExport.h"
#include "log/LogMarking.h"
#include "log/LogStatistics.h"
#include "log/LogSummary.h"
#include "log/TariffComparison.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

namespace kostolux {

// Runs the log evaluations `summe --je`, `export` and `vergleich`. Each command reads its
// arguments against its own option table, loads the log, narrows it to the chosen days and hands
// the records to the log library, then writes text or CSV to out. Bad input travels as TBadInput
// from any depth up to RunStatisticsCommand, which turns it into one line on err and the usage
// status. Options are checked before the log is loaded and out is written after the computation,
// so a rejected call prints nothing there.
const char* const StatisticsUsageText =
    "\n"
    "Auswertung:\n"
    "  kostolux-rechner summe LOGDATEI --je monat|tag|verbindung|zone\n"
    "                         [--von DATUM --bis DATUM] [--csv]\n"
    "  kostolux-rechner export LOGDATEI [--von DATUM --bis DATUM] [--trenner \";\"|\",\"]\n"
    "                         [--dezimalpunkt] > datei.csv\n"
    "  kostolux-rechner vergleich LOGDATEI [--von DATUM --bis DATUM] [--cityweekend]\n"
    "                         [--cityplus] [--cityplus-einheiten N] [--isdn] [--buendelung]\n"
    "                         [--abrechnungstag N]\n"
    "\n"
    "summe --je  eine Zeile je Monat (\"11.1999\"), Tag (\"15.11.1999\"), Verbindung oder\n"
    "            Zone mit Einträgen, Dauer, Einheiten und DM, durch Tabulatoren getrennt,\n"
    "            dann die Summe; Monate und Tage ohne Verbindung mit 0. --csv gibt eine\n"
    "            CSV-Tabelle für Tabellenkalkulationen aus.\n"
    "export      die Einträge als CSV-Datei (UTF-8 mit BOM, \";\" und Dezimalkomma, wenn\n"
    "            nicht anders gewählt).\n"
    "            In beiden CSV-Ausgaben bekommt ein Text, der mit =, +, - oder @ beginnt,\n"
    "            ein Apostroph vorangestellt: die Tabellenkalkulation zeigt ihn, statt ihn\n"
    "            als Formel auszuführen. Zahlen bleiben Zahlen.\n"
    "vergleich   berechnet die Einträge neu wie `kosten`: mit den angegebenen Optionen und\n"
    "            mit je einer Option umgeschaltet, und zeigt den Unterschied zum\n"
    "            protokollierten Betrag. Servicenummern und beschädigte Zeilen behalten\n"
    "            ihren protokollierten Betrag und werden aufgeführt.\n";

namespace {

// The message carries no program name and may quote arguments raw; the handler in
// RunStatisticsCommand adds the prefix and escapes control characters.
struct TBadInput final {
    std::string message;
};

// The name includes the two dashes and is compared whole, so abbreviated options are unknown.
// takesValue decides whether the option ends up in TCommandLine's values or its flags.
struct TOptionRule final {
    const char* name;
    bool takesValue;
};

// Positional arguments and options of one command, read by the same rules as `summe`: a value
// follows its option or stands behind "=".
struct TCommandLine final {
    // Holds exactly one element, the log's path, once ReadCommandLine has returned.
    std::vector<std::string> positional;
    // An option given twice keeps its last value.
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    // Looks in both containers, so callers need not know which kind an option is. An empty value,
    // as in "--von=", counts as given.
    bool Has(const std::string& option) const {
        return flags.count(option) > 0 || values.count(option) > 0;
    }
    // Null means the option was not given; "--von=" yields a pointer to an empty string instead.
    // The pointer refers into the map and lives no longer than this object.
    const std::string* Value(const std::string& option) const {
        const auto it = values.find(option);
        return it == values.end() ? nullptr : &it->second;
    }
};

// Sorts the arguments into one path, values and flags, and throws TBadInput at the first one that
// breaks the rules. The checks across options come after the loop, since options and path may
// stand in any order.
TCommandLine ReadCommandLine(const std::vector<std::string>& args,
                             const std::vector<TOptionRule>& rules, const std::string& form) {
    TCommandLine line;
    // args[0] is the command's own name.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            line.positional.push_back(a);
            continue;
        }
        const auto eq = a.find('=');
        // Without "=" eq is npos and substr returns the whole argument. "--je=tag" gives the
        // option "--je" and, further down, the value "tag".
        const std::string option = a.substr(0, eq);
        const auto known = std::find_if(rules.begin(), rules.end(),
                                        [&](const TOptionRule& s) { return option == s.name; });
        if (known == rules.end())
            throw TBadInput{"Unbekannte Option \"" + a + "\". Aufruf: kostolux-rechner " + form};
        if (!known->takesValue) {
            if (eq != std::string::npos)
                throw TBadInput{"Option " + option + " hat keinen Wert."};
            line.flags.insert(option);
            continue;
        }
        // The next argument is taken as the value whatever it looks like, even when it begins with
        // "--". The ++i keeps it from being read again as an option or path.
        if (eq != std::string::npos)
            line.values[option] = a.substr(eq + 1);
        else if (i + 1 < args.size())
            line.values[option] = args[++i];
        else
            throw TBadInput{"Option " + option + " braucht einen Wert."};
    }
    if (line.positional.empty())
        throw TBadInput{"Logdatei fehlt. Aufruf: kostolux-rechner " + form};
    if (line.positional.size() > 1)
        throw TBadInput{"Unerwartetes Argument \"" + line.positional[1] +
                        "\". Aufruf: kostolux-rechner " + form};
    // Select relies on this pairing: it dereferences the value of --bis as soon as --von is there.
    if (line.Has("--von") != line.Has("--bis"))
        throw TBadInput{"--von und --bis gehören zusammen. Aufruf: kostolux-rechner " + form};
    return line;
}

// Returns the fallback unchecked when the option is absent; a given value must be plain digits
// within low to high.
int NumberOption(const TCommandLine& line, const std::string& option, int low, int high,
                 int fallback) {
    const std::string* text = line.Value(option);
    if (!text)
        return fallback;
    // Six digits at most keep std::stoi within int, so it cannot throw. Signs, blanks and an empty
    // value fail here; "007" passes as 7.
    const bool digits =
        !text->empty() && text->size() <= 6 &&
        std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; });
    // -1 lies below the low of 1 that both callers pass, so unreadable text ends in the same error
    // as a number out of range.
    const int value = digits ? std::stoi(*text) : -1;
    if (value < low || value > high)
        throw TBadInput{"Ungültiger Wert \"" + *text + "\" für " + option +
                        ". Erwartet: ganze Zahl von " + std::to_string(low) + " bis " +
                        std::to_string(high)};
    return value;
}

// The log and the entries the command works on: all, or those of the range as the viewer's
// date fields mark them.
struct TSelection final {
    TLogDocument document;
    std::vector<TLogRecord> records;
    // Set only when --von and --bis give two dates in order; GroupRecords receives it along with
    // the records.
    std::optional<TDaySpan> span;
};

// Loads the log and reads the records of the chosen rows. A log that cannot be loaded and a range
// that cannot be marked both end as TBadInput.
TSelection Select(const TCommandLine& line) {
    TLogLoadResult loaded = LoadLogDocument(line.positional[0]);
    if (!loaded.document)
        throw TBadInput{loaded.error};
    TRowBlock block = AllEntries(*loaded.document);
    std::optional<TDaySpan> span;
    if (const std::string* von = line.Value("--von")) {
        const std::string& bis = *line.Value("--bis");
        const TDateRangeMarking marking = MarkDateRange(*loaded.document, *von, bis);
        if (marking.Failed())
            throw TBadInput{marking.error};
        block = marking.block;
        const int year = DecodeDate(TSystemClock().Now()).year;
        const auto first = ParseFieldDate(*von, year);
        const auto last = ParseFieldDate(bis, year);
        // The same day twice is a difference of 0 and makes a span of one day. With --bis before
        // --von the difference is negative: nothing is selected and span stays empty, but the
        // command still runs.
        if (first && last && DaysBetween(*first, *last) >= 0)
            span = TDaySpan{*first, *last};
        else
            block = NothingMarked(*loaded.document);
    }
    // The records must be read before the next line moves the document away.
    std::vector<TLogRecord> records = ReadLogRecords(*loaded.document, block);
    return TSelection{std::move(*loaded.document), std::move(records), span};
}

// Goes to err so that a table or CSV redirected from out stays free of it.
void ReportUnreadable(const std::vector<int>& rows, std::ostream& err) {
    if (rows.empty())
        return;
    std::string text = "kostolux-rechner: " + std::to_string(rows.size()) +
                       (rows.size() == 1 ? " Zeile" : " Zeilen") +
                       " nicht lesbar und nicht gezählt: Zeile";
    // Of 25 rows the first 20 are listed, followed by " ..."; the count in front still says 25.
    const std::size_t shown = std::min<std::size_t>(rows.size(), 20);
    // Rows count from 0, the message from 1: row 0 is shown as 1.
    for (std::size_t i = 0; i < shown; ++i)
        text += (i ? ", " : " ") + std::to_string(rows[i] + 1);
    if (shown < rows.size())
        text += " ...";
    err << text << '\n';
}

const char* const SummeJeForm =
    "summe LOGDATEI --je monat|tag|verbindung|zone [--von DATUM --bis DATUM] [--csv]";

int RunSummeJe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const TCommandLine line = ReadCommandLine(
        args, {{"--je", true}, {"--von", true}, {"--bis", true}, {"--csv", false}}, SummeJeForm);
    // "--je" may also have been taken as the value of another option.
    const std::string* value = line.Value("--je");
    // With `summe LOG --von --je --bis 1.1.1999`, HasGroupingOption finds "--je", but the parser
    // has stored it as the value of --von. The pairing check passes and value is null here.
    if (!value)
        throw TBadInput{"Option --je braucht einen Wert. Aufruf: kostolux-rechner " +
                        std::string(SummeJeForm)};
    const std::string& je = *value;
    // The keys are matched exactly, so "Tag" is rejected. The capitalised word goes to the CSV
    // export only.
    static const std::map<std::string, std::pair<TStatisticsGrouping, const char*>> Groupings{
        {"monat", {TStatisticsGrouping::Month, "Monat"}},
        {"tag", {TStatisticsGrouping::Day, "Tag"}},
        {"verbindung", {TStatisticsGrouping::Connection, "Verbindung"}},
        {"zone", {TStatisticsGrouping::Zone, "Zone"}}};
    const auto grouping = Groupings.find(je);
    if (grouping == Groupings.end())
        throw TBadInput{"Ungültiger Wert \"" + je +
                        "\" für --je. Erlaubt: monat, tag, verbindung, zone"};
    const TSelection selection = Select(line);
    const TStatistics stats =
        GroupRecords(selection.records, grouping->second.first, selection.span);
    if (line.Has("--csv")) {
        out << ExportStatisticsCsv(stats, grouping->second.second, TCsvOptions{});
    } else {
        std::string text;
        // Writes group rows and the final sum alike, so both have the same five tab-separated
        // columns.
        const auto add = [&text](const std::string& group, const TGroupTotals& t) {
            text += group + '\t' + std::to_string(t.entries) + '\t' +
                    FormatTotalDuration(t.seconds) + '\t' + std::to_string(t.units) + '\t' +
                    FormatAmountUnits(t.amount) + '\n';
        };
        // Keys can come from the log. A tab or line feed inside one would shift the columns or
        // break the row, hence TerminalField for the key alone.
        for (const TStatisticsGroup& g : stats.groups)
            add(g.key.empty() ? std::string("(ohne Namen)") : TerminalField(g.key), g.totals);
        add("Summe", stats.total);
        // This pass keeps the tabs and line feeds of the layout. Keys already escaped are not
        // changed again, as a backslash is left as it is.
        out << TerminalText(text);
    }
    ReportUnreadable(stats.unreadable, err);
    return 0;
}

const char* const ExportForm =
    "export LOGDATEI [--von DATUM --bis DATUM] [--trenner \";\"|\",\"] [--dezimalpunkt]";

int RunExport(const std::vector<std::string>& args, std::ostream& out) {
    const TCommandLine line = ReadCommandLine(
        args, {{"--von", true}, {"--bis", true}, {"--trenner", true}, {"--dezimalpunkt", false}},
        ExportForm);
    TCsvOptions options;
    // Just these two one-character strings pass, so front() below has a character to read;
    // "--trenner=" is refused.
    if (const std::string* separator = line.Value("--trenner")) {
        if (*separator != ";" && *separator != ",")
            throw TBadInput{"Ungültiger Wert \"" + *separator +
                            "\" für --trenner. Erlaubt: \";\" oder \",\""};
        options.separator = separator->front();
    }
    options.decimalPoint = line.Has("--dezimalpunkt");
    const TSelection selection = Select(line);
    out << ExportRecordsCsv(selection.document, selection.records, options);
    return 0;
}

const char* const VergleichForm =
    "vergleich LOGDATEI [--von DATUM --bis DATUM] [--cityweekend] [--cityplus] "
    "[--cityplus-einheiten N] [--isdn] [--buendelung] [--abrechnungstag N]";

// Adds "+" to gains only; zero and negative amounts are left as FormatAmountUnits writes them.
std::string SignedAmount(std::int64_t amount) {
    std::string text = amount > 0 ? "+" : "";
    text += FormatAmountUnits(amount);
    return text;
}

int RunVergleich(const std::vector<std::string>& args, std::ostream& out) {
    const TCommandLine line = ReadCommandLine(args,
                                              {{"--von", true},
                                               {"--bis", true},
                                               {"--cityweekend", false},
                                               {"--cityplus", false},
                                               {"--cityplus-einheiten", true},
                                               {"--isdn", false},
                                               {"--buendelung", false},
                                               {"--abrechnungstag", true}},
                                              VergleichForm);
    TComparisonSettings settings;
    settings.cityWeekend = line.Has("--cityweekend");
    settings.cityPlus = line.Has("--cityplus");
    settings.isdn = line.Has("--isdn");
    settings.bundling = line.Has("--buendelung");
    // The allowance is checked even without --cityplus, which alone sets cityPlus. Both numbers
    // are read before Select, so a wrong one is reported without loading the log.
    settings.cityPlusAllowance = NumberOption(line, "--cityplus-einheiten", 1, 800, 400);
    settings.billingDay = NumberOption(line, "--abrechnungstag", 1, 31, 1);
    const TSelection selection = Select(line);
    const TTariffComparison comparison = CompareTariffs(selection.records, settings);

    std::string text = "Einträge: " + std::to_string(comparison.entries) +
                       ", neu berechnet: " + std::to_string(comparison.repriced) +
                       ", nicht neu berechnet: " + std::to_string(comparison.unpriced.size()) +
                       '\n';
    text += "Wie protokolliert\t" + FormatAmountUnits(comparison.logged) + '\n';
    for (std::size_t i = 0; i < comparison.lines.size(); ++i) {
        // The first line is the re-pricing with the options of now; the others say whether
        // they are the same.
        const TComparisonLine& l = comparison.lines[i];
        text += l.label + (l.current && i > 0 ? " (jetzt eingestellt)" : "") + '\t' +
                FormatAmountUnits(l.amount) + '\t' + SignedAmount(l.difference) + '\n';
    }
    if (!comparison.unpriced.empty()) {
        text += "Nicht neu berechnet, mit dem protokollierten Betrag gezählt:\n";
        // what and reason are escaped as fields, since a tab in them would be taken for the one
        // before the amount.
        for (const TUnpricedEntry& u : comparison.unpriced)
            text += "  " + TerminalField(u.what) + ": " + TerminalField(u.reason) + '\t' +
                    FormatAmountUnits(u.loggedAmount) + '\n';
    }
    out << TerminalText(text);
    return 0;
}

// Needs at least one argument because of begin() + 1; the caller has checked that. It looks at the
// raw arguments, before any option rules apply.
bool HasGroupingOption(const std::vector<std::string>& args) {
    return std::any_of(args.begin() + 1, args.end(), [](const std::string& a) {
        return a == "--je" || a.rfind("--je=", 0) == 0;
    });
}

} // namespace

// `summe` without --je falls through to nullopt like an unknown command, leaving it to the caller.
// Exceptions other than TBadInput pass through.
std::optional<int> RunStatisticsCommand(const std::vector<std::string>& args, std::ostream& out,
                                        std::ostream& err) {
    if (args.empty())
        return std::nullopt;
    const std::string& command = args[0];
    try {
        if (command == "summe" && HasGroupingOption(args))
            return RunSummeJe(args, out, err);
        if (command == "export")
            return RunExport(args, out);
        if (command == "vergleich")
            return RunVergleich(args, out);
    } catch (const TBadInput& bad) {
        err << "kostolux-rechner: " << TerminalText(bad.message) << '\n';
        return CalculatorUsageError;
    }
    return std::nullopt;
}

} // namespace kostolux
