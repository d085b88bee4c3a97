// SPDX-License-Identifier: GPL-3.0-or-later
#include "LimitCommand.h"

#include "Calculator.h"
#include "TerminalText.h"
#include "core/SystemClock.h"
#include "log/CostLimit.h"
#include "log/LogDocument.h"
#include "log/LogMarking.h"

#include <ostream>

namespace kostolux {

// Adds up what the log entries of one period cost and sets the total against optional limits in DM
// and units. RunLimitCommand claims only the limit command and turns a thrown TBadLimitInput into
// a message and the usage status. Inside it, ReadRequest sorts the arguments into texts and checks
// how they combine; RunLimit then converts the values, works out the span of days, sums each log
// over that span and prints one table.
const char* const LimitUsageText =
    "\n"
    "Kostenlimit:\n"
    "  kostolux-rechner limit LOGDATEI... (--zeitraum [--starttag N] | --monat | --tag)\n"
    "                         [--dm BETRAG] [--einheiten N] [--datum TT.MM.JJJJ]\n"
    "\n"
    "limit   zählt die Einträge der Logdateien, deren Login im Abrechnungszeitraum (ab dem\n"
    "        Starttag, 1 bis 31, Vorgabe 1), im Kalendermonat oder am Tag des Datums\n"
    "        (Vorgabe heute) liegt, und gibt erster und letzter Tag, Verbraucht, Limit und\n"
    "        Rest in DM und Einheiten aus (\"-\" ohne Limit).\n";

namespace {

const char* const LimitForm = "limit LOGDATEI... (--zeitraum [--starttag N] | --monat | --tag) "
                              "[--dm BETRAG] [--einheiten N] [--datum TT.MM.JJJJ]";

// Carries a message without program name from the helpers up to RunLimitCommand, the one place
// that catches it.
struct TBadLimitInput final {
    std::string message;
};

// Values stay as text until RunLimit converts them; an unset optional means the option was not
// given. After ReadRequest, logs is not empty and period is set.
struct TLimitRequest final {
    std::vector<std::string> logs;
    std::optional<TLimitPeriod> period;
    std::optional<std::string> startDay, dm, units, date;
};

TLimitRequest ReadRequest(const std::vector<std::string>& args) {
    TLimitRequest r;
    // Allows a single period option in all; even "--tag --tag" is refused, as the period is
    // already set by then.
    const auto periodOption = [&r](TLimitPeriod p, const std::string& a) {
        if (r.period)
            throw TBadLimitInput{"Nur einer von --zeitraum, --monat und --tag ist erlaubt ("
                                 "\"" +
                                 a + "\")."};
        r.period = p;
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            r.logs.push_back(a);
            continue;
        }
        const auto eq = a.find('=');
        const std::string option = a.substr(0, eq);
        if (option == "--zeitraum" || option == "--monat" || option == "--tag") {
            if (eq != std::string::npos)
                throw TBadLimitInput{"Option " + option + " hat keinen Wert."};
            periodOption(option == "--zeitraum" ? TLimitPeriod::Billing
                         : option == "--monat"  ? TLimitPeriod::Month
                                                : TLimitPeriod::Day,
                         a);
            continue;
        }
        // Picks the field that takes the value, so that all four options share the code below; a
        // null pointer marks an unknown option.
        std::optional<std::string>* target = option == "--starttag"    ? &r.startDay
                                             : option == "--dm"        ? &r.dm
                                             : option == "--einheiten" ? &r.units
                                             : option == "--datum"     ? &r.date
                                                                       : nullptr;
        if (!target)
            throw TBadLimitInput{"Unbekannte Option \"" + a + "\". Aufruf: kostolux-rechner " +
                                 LimitForm};
        // The value follows '=' or is the next argument, unless that begins with "--". So "--dm
        // --monat" reports a missing value instead of swallowing the period option.
        if (eq != std::string::npos)
            *target = a.substr(eq + 1);
        else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
            *target = args[++i];
        else
            throw TBadLimitInput{"Option " + option + " braucht einen Wert."};
    }
    if (r.logs.empty())
        throw TBadLimitInput{std::string("Logdatei fehlt. Aufruf: kostolux-rechner ") + LimitForm};
    if (!r.period)
        throw TBadLimitInput{"Zeitraum fehlt: --zeitraum, --monat oder --tag angeben."};
    // Thanks to this check, the billing day in RunLimit can differ from 1 only for the billing
    // period.
    if (r.startDay && *r.period != TLimitPeriod::Billing)
        throw TBadLimitInput{"--starttag gilt nur mit --zeitraum."};
    return r;
}

std::string FormatDay(const TDate& d) {
    return FormatDateLong(static_cast<double>(EncodeDate(d.year, d.month, d.day)));
}

// Converts all values before the first log is opened, so a mistyped option is reported without
// reading any file. The output is written in one go at the end; if any log fails to load, no
// partial sum appears.
int RunLimit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const TLimitRequest r = ReadRequest(args);
    int billingDay = 1;
    if (r.startDay) {
        const auto n = ParseLimitUnits(*r.startDay);
        // Only the upper bound is tested here; what counts as a number at all is left to
        // ParseLimitUnits.
        if (!n || *n > 31)
            throw TBadLimitInput{"Ungültiger Wert \"" + *r.startDay +
                                 "\" für --starttag. Erwartet: ganze Zahl von 1 bis 31"};
        billingDay = static_cast<int>(*n);
    }
    std::optional<std::int64_t> dm, units;
    // The assignment inside the condition is intended: the amount is parsed only if --dm was
    // given, and an empty result throws. Afterwards dm is set exactly when the option was present;
    // units works the same way.
    if (r.dm && !(dm = ParseLimitAmount(*r.dm)))
        throw TBadLimitInput{"Ungültiger Betrag \"" + *r.dm +
                             "\" für --dm. Erwartet: DM-Betrag über 0 wie 50,00"};
    if (r.units && !(units = ParseLimitUnits(*r.units)))
        throw TBadLimitInput{"Ungültiger Wert \"" + *r.units +
                             "\" für --einheiten. Erwartet: ganze Zahl von 1 bis 999999"};
    // Today is the default and is replaced when --datum names another day.
    TDate day = DecodeDate(TSystemClock().Now());
    if (r.date) {
        // The length check demands the ten characters of TT.MM.JJJJ before ParseDate sees the
        // text.
        const auto parsed = r.date->size() == 10 ? ParseDate(*r.date) : std::nullopt;
        if (!parsed)
            throw TBadLimitInput{"Ungültiges Datum \"" + *r.date +
                                 "\" für --datum. Erwartet: TT.MM.JJJJ"};
        day = *parsed;
    }
    // One span serves every log, so all files are measured against the same days.
    const TDaySpan span = LimitPeriodSpan(*r.period, day, billingDay);
    TGroupTotals used;
    // Lines that could not be read are left out of the totals but counted across all files for the
    // notice at the end.
    std::size_t unreadable = 0;
    for (const std::string& file : r.logs) {
        TLogLoadResult loaded = LoadLogDocument(file);
        // The file name is added because several logs may be given and the error text alone need
        // not tell which one failed.
        if (!loaded.document)
            throw TBadLimitInput{loaded.error + " (" + file + ")"};
        const TPeriodSum sum =
            SumPeriod(ReadLogRecords(*loaded.document, AllEntries(*loaded.document)), span);
        used.entries += sum.totals.entries;
        used.units += sum.totals.units;
        used.amount += sum.totals.amount;
        unreadable += sum.unreadable.size();
    }
    // Units are plain whole numbers, amounts go through FormatLimitAmount; "-" stands for no
    // limit.
    const auto limitText = [](const std::optional<std::int64_t>& v, bool isUnits) {
        return !v ? std::string("-") : isUnits ? std::to_string(*v) : FormatLimitAmount(*v);
    };
    std::string text = std::string(LimitPeriodName(*r.period)) + '\t' + FormatDay(span.first) +
                       '\t' + FormatDay(span.last) + '\n';
    text += "Einträge\t" + std::to_string(used.entries) + '\n';
    text +=
        "Verbraucht\t" + FormatLimitAmount(used.amount) + '\t' + std::to_string(used.units) + '\n';
    text += "Limit\t" + limitText(dm, false) + '\t' + limitText(units, true) + '\n';
    // The rest may fall below zero: with a limit of 100 units and 105 used it reads "-5", while a
    // lone "-" means that no limit was set.
    text += "Rest\t" + (dm ? FormatLimitAmount(*dm - used.amount) : std::string("-")) + '\t' +
            (units ? std::to_string(*units - used.units) : std::string("-")) + '\n';
    out << TerminalText(text);
    // Goes to err, so the table on out keeps its form, and the status stays 0 because the sum
    // itself was produced.
    if (unreadable > 0)
        err << "kostolux-rechner: " << unreadable << (unreadable == 1 ? " Zeile" : " Zeilen")
            << " nicht lesbar und nicht gezählt\n";
    return 0;
}

} // namespace

std::optional<int> RunLimitCommand(const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream& err) {
    // Any other command yields nullopt, which tells RunCalculator to keep looking.
    if (args.empty() || args[0] != "limit")
        return std::nullopt;
    try {
        return RunLimit(args, out, err);
    } catch (const TBadLimitInput& bad) {
        err << "kostolux-rechner: " << TerminalText(bad.message) << '\n';
        return CalculatorUsageError;
    }
}

} // namespace kostolux
