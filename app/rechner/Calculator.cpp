// SPDX-License-Identifier: GPL-3.0-or-later
#include "Calculator.h"

#include "LimitCommand.h"
#include "RuleSetCommands.h"
#include "StatisticsCommands.h"
#include "TerminalText.h"
#include "log/LogDocument.h"
#include "log/LogMarking.h"
#include "log/LogSummary.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <ostream>
#include <string_view>

namespace kostolux {

namespace {

// Turns the command line of the calculator into a cost request or a log summary and prints the
// outcome. RunCalculator answers help and version first, then offers the arguments to the
// statistics, rule-set and limit commands, and handles tarif, kosten and summe itself. For tarif
// and kosten, TArgumentReader fills a TCostRequest that goes to TariffAt or SimulateCount; summe
// loads a log, marks entries and fills the summary fields. The parsers return nullopt on bad
// input, their callers turn that into a thrown TBadArgument, and RunCalculator alone catches it,
// prints the message and returns the usage status.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A zone as the INI file stores it or as the menu shows it ("Regional", "01908x",
// "01910x T-Online", also "T-Online"), in any letter case.
std::optional<TTariffZone> ZoneFromArgument(std::string_view argument) {
    // The loop index doubles as the enum value, so the order of the ZoneInfo table must match
    // TTariffZone. The first zone that matches wins.
    for (int zone = 0; zone < TariffZoneCount; ++zone) {
        const TZoneInfo& info = ZoneInfo[static_cast<std::size_t>(zone)];
        std::string caption(info.menuCaption);
        // The menu caption carries '&' characters that nobody types on a command line, so they are
        // dropped before comparing.
        std::erase(caption, '&');
        // Cuts the caption at its first blank: "01910x T-Online" gives "01910x". Without a blank,
        // find returns npos and the whole caption stays. The view points into caption, so it is
        // valid only within this pass of the loop.
        const std::string_view shortCaption =
            std::string_view(caption).substr(0, caption.find(' '));
        // The hint counts as a name only for the zone with letter "T"; for other zones it is not
        // accepted as an argument.
        if (EqualsNoCase(argument, info.iniCode) || EqualsNoCase(argument, caption) ||
            EqualsNoCase(argument, shortCaption) ||
            (info.letter == "T" && EqualsNoCase(argument, info.hint)))
            return static_cast<TTariffZone>(zone);
    }
    // No zone matched; Read turns this into the message that lists the permitted names.
    return std::nullopt;
}

const char* const UsageText =
    "Aufruf:\n"
    "  kostolux-rechner tarif ZONE DATUM ZEIT [OPTIONEN]\n"
    "  kostolux-rechner kosten ZONE DATUM ZEIT DAUER [OPTIONEN]\n"
    "  kostolux-rechner summe LOGDATEI [--von DATUM --bis DATUM]\n"
    "\n"
    "tarif   zeigt Tarifbuchstabe, Tarif und Länge der Gebühreneinheit, die zu diesem\n"
    "        Zeitpunkt vergeben wird, durch Tabulatoren getrennt.\n"
    "kosten  zählt eine Verbindung dieser Dauer wie Kostolux Pro und zeigt den\n"
    "        Logdatei-Eintrag und die verbrauchten Einheiten des Abrechnungszeitraums.\n"
    "summe   liest eine Logdatei wie die Logdatei-Anzeige, markiert alle Einträge oder die\n"
    "        von --von bis --bis (TT.MM.JJJJ) und zeigt die Zusammenfassung, ein Feld je\n"
    "        Zeile: Von, Bis, Dauer, GE, DM, Einträge sel. und die Durchschnitte.\n"
    "\n"
    "ZONE    City, Regional (Region50), Deutschland (Region200), 01802, 01803, 01805,\n"
    "        01901/2/3/5, 01904/6, 01907/9, 01908, 01910 (T-Online); wie im Menü oder in der\n"
    "        Inidatei, Groß- und Kleinschreibung beliebig\n"
    "DATUM   TT.MM.JJJJ\n"
    "ZEIT    hh:mm oder hh:mm:ss (24 Stunden)\n"
    "DAUER   hh:mm:ss (Stunden auch über 23)\n"
    "\n"
    "Optionen:\n"
    "  --cityweekend              CityWeekend gebucht\n"
    "  --cityplus                 CityPlus gebucht\n"
    "  --cityplus-verbraucht N    verbrauchte CityPlus-Einheiten (0 bis 800, Vorgabe 0)\n"
    "  --cityplus-einheiten N     CityPlus-Einheiten je Zeitraum (1 bis 800, Vorgabe 400)\n"
    "  --isdn                     ISDN-Anschluss (sonst analog)\n"
    "  --buendelung               ISDN-Kanalbündelung\n"
    "  --tonline-verbraucht N     verbrauchte T-Online-Freiminuten (0 bis 120, Vorgabe 0)\n"
    "  --name TEXT                Name der Verbindung\n"
    "  --help                     diese Hilfe\n"
    "  --version                  Versionsnummer\n";

// Thrown by value from the parsers below and caught only in RunCalculator, which adds the program
// name and passes the text through TerminalText. The message therefore needs neither a prefix nor
// a line end.
struct TBadArgument final {
    std::string message;
};

// Accepts ASCII digits only, whatever the locale, so a sign or a blank makes the text invalid:
// "-5" is refused.
bool AllDigits(std::string_view s) {
    // An empty text has no wrong character and would otherwise pass as a number, with DigitsValue
    // giving 0 for it.
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Expects text that AllDigits has accepted and that fits an int. from_chars leaves v at 0 when it
// fails, so an overflow would look like a real zero; the callers keep to six digits or fewer.
int DigitsValue(std::string_view s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Takes exactly TT.MM.JJJJ with leading zeros: "15.11.1999" passes, "1.1.1999" fails on its
// length.
std::optional<TDate> ParseStrictDate(std::string_view s) {
    // The length is tested first, which makes the fixed positions below valid to read.
    if (s.size() != 10 || s[2] != '.' || s[5] != '.')
        return std::nullopt;
    const auto d = s.substr(0, 2), m = s.substr(3, 2), y = s.substr(6, 4);
    if (!AllDigits(d) || !AllDigits(m) || !AllDigits(y))
        return std::nullopt;
    const TDate date{DigitsValue(y), DigitsValue(m), DigitsValue(d)};
    // Digits alone do not make a date; this refuses days the calendar does not have, such as
    // 31.02.
    if (!IsValidDate(date.year, date.month, date.day))
        return std::nullopt;
    return date;
}

// Takes hh:mm or hh:mm:ss, so only the lengths 5 and 8 can pass.
std::optional<TTimeOfDay> ParseStrictTime(std::string_view s) {
    if ((s.size() != 5 && s.size() != 8) || s[2] != ':' || (s.size() == 8 && s[5] != ':'))
        return std::nullopt;
    const auto h = s.substr(0, 2), m = s.substr(3, 2);
    // Missing seconds count as "00", which lets both forms share the checks below. The view refers
    // to a string literal and so stays valid.
    const auto sec = s.size() == 8 ? s.substr(6, 2) : std::string_view("00");
    if (!AllDigits(h) || !AllDigits(m) || !AllDigits(sec))
        return std::nullopt;
    const TTimeOfDay t{DigitsValue(h), DigitsValue(m), DigitsValue(sec), 0};
    // The day ends at 23:59:59; "24:00" is refused.
    if (t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

// Returns milliseconds. Hours may have one to six digits, minutes and seconds exactly two:
// "00:04:30" has its first colon at 2 and a length of 2 + 6, and gives ((0 * 60 + 4) * 60 + 30) *
// 1000 = 270000.
std::optional<std::int64_t> ParseDuration(std::string_view s) {
    const auto c1 = s.find(':');
    // The length test comes before the second colon is looked up, so s[c1 + 3] lies inside the
    // text. The limit of six hour digits keeps DigitsValue within an int.
    if (c1 == std::string_view::npos || c1 == 0 || c1 > 6 || s.size() != c1 + 6 || s[c1 + 3] != ':')
        return std::nullopt;
    const auto h = s.substr(0, c1), m = s.substr(c1 + 1, 2), sec = s.substr(c1 + 4, 2);
    if (!AllDigits(h) || !AllDigits(m) || !AllDigits(sec))
        return std::nullopt;
    const int minutes = DigitsValue(m), seconds = DigitsValue(sec);
    if (minutes > 59 || seconds > 59)
        return std::nullopt;
    // Widened to 64 bits before multiplying, because 999999 hours in milliseconds are far beyond
    // 32 bits.
    return ((static_cast<std::int64_t>(DigitsValue(h)) * 60 + minutes) * 60 + seconds) * 1000;
}

// Parses the positional arguments and options; throws TBadArgument with the German line.
class TArgumentReader final {
public:
    // Keeps only a reference, so the arguments must outlive the reader.
    explicit TArgumentReader(const std::vector<std::string>& args) : args_(args) {}

    // Options and positional arguments may be mixed in any order, since options are taken out
    // first and the rest is counted afterwards. A bad option is therefore reported before a
    // missing argument. Request fields that no option names keep the defaults of TCostRequest.
    TCostRequest Read(bool withDuration) {
        std::vector<std::string> positional;
        // Starts at 1 because args_[0] is the command itself. ReadOption gets i by reference and
        // moves it on when it takes the following argument as a value.
        for (std::size_t i = 1; i < args_.size(); ++i) {
            const std::string& a = args_[i];
            if (a.rfind("--", 0) == 0)
                ReadOption(a, i);
            else
                positional.push_back(a);
        }
        const std::size_t wanted = withDuration ? 4 : 3;
        const char* form = withDuration ? "kosten ZONE DATUM ZEIT DAUER [OPTIONEN]"
                                        : "tarif ZONE DATUM ZEIT [OPTIONEN]";
        // Both count checks must precede the fixed indexes below; positional[wanted] in the second
        // is the first argument too many.
        if (positional.size() < wanted)
            throw TBadArgument{std::string("Zu wenige Argumente. Aufruf: kostolux-rechner ") +
                               form};
        if (positional.size() > wanted)
            throw TBadArgument{"Unerwartetes Argument \"" + positional[wanted] +
                               "\". Aufruf: kostolux-rechner " + form};

        const auto zone = ZoneFromArgument(positional[0]);
        if (!zone)
            throw TBadArgument{"Unbekannte Zone \"" + positional[0] +
                               "\". Erlaubt: City, Regional, Deutschland, 01802, 01803, 01805, "
                               "01901/2/3/5, 01904/6, 01907/9, 01908, 01910"};
        request_.zone = *zone;
        const auto date = ParseStrictDate(positional[1]);
        if (!date)
            throw TBadArgument{"Ungültiges Datum \"" + positional[1] +
                               "\". Erwartet: TT.MM.JJJJ, z. B. 15.11.1999"};
        const auto time = ParseStrictTime(positional[2]);
        if (!time)
            throw TBadArgument{"Ungültige Uhrzeit \"" + positional[2] +
                               "\". Erwartet: hh:mm oder hh:mm:ss (24 Stunden)"};
        request_.start = EncodeDateTime(*date, *time);
        if (withDuration) {
            const auto duration = ParseDuration(positional[3]);
            if (!duration)
                throw TBadArgument{"Ungültige Dauer \"" + positional[3] +
                                   "\". Erwartet: hh:mm:ss, z. B. 00:04:30"};
            request_.durationMs = *duration;
        }
        return request_;
    }

private:
    // Finds the value in either spelling, "--name=TEXT" or "--name TEXT". hasInline is separate
    // from the text so that "--name=" counts as an empty value and not as a missing one.
    std::string Value(const std::string& option, std::size_t& i, std::string_view inlineValue,
                      bool hasInline) {
        if (hasInline)
            return std::string(inlineValue);
        if (i + 1 >= args_.size())
            throw TBadArgument{"Option " + option + " braucht einen Wert."};
        // Moves the caller's index on, so that Read does not take the value for a positional
        // argument. The next argument is taken whatever it begins with.
        return args_[++i];
    }

    // Returns a whole number from low to high, both included. The digit and length tests run first
    // and stop the chain, so DigitsValue sees only text it can convert; "1000000" already fails on
    // its seven digits.
    int Number(const std::string& option, const std::string& text, int low, int high) {
        if (!AllDigits(text) || text.size() > 6 || DigitsValue(text) < low ||
            DigitsValue(text) > high)
            throw TBadArgument{"Ungültiger Wert \"" + text + "\" für " + option +
                               ". Erwartet: ganze Zahl von " + std::to_string(low) + " bis " +
                               std::to_string(high)};
        return DigitsValue(text);
    }

    void ReadOption(const std::string& arg, std::size_t& i) {
        const auto eq = arg.find('=');
        // Without '=' eq is npos, and substr then yields the whole argument.
        const std::string option = arg.substr(0, eq);
        const bool hasInline = eq != std::string::npos;
        // Points into arg, which lives in args_, so the view outlasts this call.
        const std::string_view inlineValue =
            hasInline ? std::string_view(arg).substr(eq + 1) : std::string_view();
        // Switches take no value: "--isdn=1" is an error, as is "--isdn=".
        auto flag = [&](bool& target) {
            if (hasInline)
                throw TBadArgument{"Option " + option + " hat keinen Wert."};
            target = true;
        };
        if (option == "--cityweekend") {
            flag(request_.cityWeekend);
        } else if (option == "--cityplus") {
            flag(request_.cityPlus);
        } else if (option == "--isdn") {
            flag(request_.isdn);
        } else if (option == "--buendelung") {
            flag(request_.bundling);
        } else if (option == "--cityplus-verbraucht") {
            request_.cityPlusUsed =
                Number(option, Value(option, i, inlineValue, hasInline), 0, 800);
        } else if (option == "--cityplus-einheiten") {
            request_.cityPlusAllowance =
                Number(option, Value(option, i, inlineValue, hasInline), 1, 800);
        } else if (option == "--tonline-verbraucht") {
            request_.tOnlineUsed =
                Number(option, Value(option, i, inlineValue, hasInline), 0, TOnlineFreeAllowance);
        } else if (option == "--name") {
            const std::string name = Value(option, i, inlineValue, hasInline);
            // The unsigned type matters: bytes of UTF-8 letters such as "ü" are 0x80 or above and
            // pass, whereas a signed char would make them negative and thus smaller than 0x20.
            for (unsigned char c : name)
                if (c < 0x20 || c == 0x7f)
                    throw TBadArgument{"Ungültiger Name für --name: Steuerzeichen sind nicht "
                                       "erlaubt."};
            request_.name = name;
        } else {
            throw TBadArgument{"Unbekannte Option \"" + arg +
                               "\". Erlaubt: --cityweekend, --cityplus, --cityplus-verbraucht N, "
                               "--cityplus-einheiten N, --isdn, --buendelung, "
                               "--tonline-verbraucht N, --name TEXT, --help"};
        }
    }

    const std::vector<std::string>& args_;
    TCostRequest request_;
};

const char* const SummeForm = "summe LOGDATEI [--von DATUM --bis DATUM]";

// The dates stay as typed, because MarkDateRange does the checking. ReadSummeArguments hands them
// on either both set or both empty.
struct TSummeRequest final {
    std::string logFile;
    std::optional<std::string> von;
    std::optional<std::string> bis;
};

// Like TArgumentReader it accepts "--von=DATUM" and "--von DATUM" and lets options stand before or
// after the file. If an option is repeated, the last value counts.
TSummeRequest ReadSummeArguments(const std::vector<std::string>& args) {
    TSummeRequest request;
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            positional.push_back(a);
            continue;
        }
        const auto eq = a.find('=');
        const std::string option = a.substr(0, eq);
        // Tested before a value is fetched, so an unknown option is named as such even when it
        // stands last.
        if (option != "--von" && option != "--bis")
            throw TBadArgument{"Unbekannte Option \"" + a +
                               "\". Erlaubt: --von DATUM, --bis DATUM"};
        std::string value;
        if (eq != std::string::npos)
            value = a.substr(eq + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw TBadArgument{"Option " + option + " braucht einen Wert."};
        (option == "--von" ? request.von : request.bis) = value;
    }
    if (positional.empty())
        throw TBadArgument{std::string("Logdatei fehlt. Aufruf: kostolux-rechner ") + SummeForm};
    if (positional.size() > 1)
        throw TBadArgument{"Unerwartetes Argument \"" + positional[1] +
                           "\". Aufruf: kostolux-rechner " + SummeForm};
    // RunSumme looks only at von and then reads bis as well, so a range with one end must not get
    // past this point.
    if (request.von.has_value() != request.bis.has_value())
        throw TBadArgument{std::string("--von und --bis gehören zusammen. Aufruf: "
                                       "kostolux-rechner ") +
                           SummeForm};
    request.logFile = positional[0];
    return request;
}

// The viewer's summary after loading the file and marking all entries or the date range; the
// messages are the viewer's own.
int RunSumme(const std::vector<std::string>& args, std::ostream& out) {
    // Throws on any failure before something is written, so out receives either the complete
    // summary or nothing.
    const TSummeRequest request = ReadSummeArguments(args);
    TLogLoadResult loaded = LoadLogDocument(request.logFile);
    if (!loaded.document)
        throw TBadArgument{loaded.error};
    // Refers into loaded, which has to stay alive until the summary is done.
    const TLogDocument& doc = *loaded.document;

    TSummaryFields fields;
    TRowBlock block = AllEntries(doc);
    if (request.von) {
        // Set before ApplySummary, which works on the same fields; done later, the typed dates
        // would overwrite what it put there.
        fields.datumVon = *request.von;
        fields.datumBis = *request.bis;
        const TDateRangeMarking marking = MarkDateRange(doc, *request.von, *request.bis);
        // The block is used only after this check; on failure the marking supplies the message.
        if (marking.Failed())
            throw TBadArgument{marking.error};
        block = marking.block;
    }
    ApplySummary(UpdateSummary(doc, block), fields);

    std::string text;
    // Collects "label: value" lines in one string, so that TerminalText is applied once to the
    // whole output.
    const auto line = [&text](const char* label, const std::string& value) {
        text += label;
        text += ": ";
        text += value;
        text += '\n';
    };
    line("Von", fields.datumVon);
    line("Bis", fields.datumBis);
    line("Dauer", fields.dauer);
    line("GE", fields.einheiten);
    line("DM", fields.dm);
    line("Einträge sel.", fields.eintraege);
    line("Durchschnitt Dauer", fields.dDauer);
    line("Durchschnitt GE", fields.dEinheiten);
    line("Durchschnitt DM", fields.dDM);
    out << TerminalText(text);
    return 0;
}

} // namespace

// Returns 0 or CalculatorUsageError for the commands handled here and otherwise the status of the
// command that claimed the arguments. Results go to out, messages to err.
int RunCalculator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Looks through all arguments before the command is examined, so help and version work
    // wherever they stand, even after an unknown command. If both are given, the first one wins.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            out << UsageText << StatisticsUsageText << RuleSetUsageText << LimitUsageText;
            return 0;
        }
        if (a == "--version") {
            out << "kostolux-rechner " << KOSTOLUX_VERSION << '\n';
            return 0;
        }
    }
    // Must come before args[0] is read below.
    if (args.empty()) {
        err << "kostolux-rechner: Befehl fehlt. Aufruf: kostolux-rechner "
               "tarif|kosten|summe|export|vergleich|regelsatz|limit ... "
               "(--help zeigt die Hilfe)\n";
        return CalculatorUsageError;
    }
    if (const std::optional<int> status = RunStatisticsCommand(args, out, err))
        return *status;
    // Has to run before the built-in tarif and kosten: it claims these two only when --regelsatz
    // is present, and TArgumentReader would refuse that option as unknown.
    if (const std::optional<int> status = RunRuleSetCommand(args, out, err))
        return *status;
    if (const std::optional<int> status = RunLimitCommand(args, out, err))
        return *status;
    // Reached only when the three calls above returned nullopt, meaning that none of them claimed
    // the command.
    const std::string& command = args[0];
    try {
        if (command == "tarif") {
            const TCostRequest request = TArgumentReader(args).Read(false);
            const TUnitGrant grant = TariffAt(request);
            out << grant.letter << '\t' << grant.hint << '\t' << grant.seconds << '\n';
            return 0;
        }
        if (command == "kosten") {
            const TCostRequest request = TArgumentReader(args).Read(true);
            const TCostResult result = SimulateCount(request);
            out << TerminalText(result.entryLine) << '\n'
                << "Verbraucht: CityPlus " << result.cityPlusUsed << ", T-Online "
                << result.tOnlineUsed << '\n';
            return 0;
        }
        if (command == "summe")
            return RunSumme(args, out);
    } catch (const TBadArgument& bad) {
        // Messages quote arguments as typed, hence TerminalText.
        err << "kostolux-rechner: " << TerminalText(bad.message) << '\n';
        return CalculatorUsageError;
    }
    // Each known command returned or threw inside the try block, so only an unknown one gets here.
    err << "kostolux-rechner: Unbekannter Befehl \"" << TerminalText(command)
        << "\". Erlaubt: tarif, kosten, summe, export, vergleich, regelsatz, limit (--help "
           "zeigt die Hilfe)\n";
    return CalculatorUsageError;
}

} // namespace kostolux
