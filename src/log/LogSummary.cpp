// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogSummary.h"

#include <cstdio>
#include <cstdlib>

namespace kostolux {

namespace {

// Adds up duration, units and amount over the marked rows of a log and turns sums, averages and
// the outer date cells into field texts. SumMarkedRows cuts cells from each row and passes them to
// small parsers, which eat a string_view from the front and return nullopt when the text does not
// fit. UpdateSummary formats the result, and ApplySummary copies the texts over those shown
// before. Amounts stay in fixed-point units until they are formatted, so rounding to Pfennigs does
// not add up over the rows.
constexpr std::int64_t SecondsPerDayInt = 86400;
constexpr std::int64_t AmountUnitsPerCent = AmountUnitsPerDm / 100;
// Must match AmountUnitsPerDm, which is 10 to this power: ParseAmountCell pads or cuts the
// fraction to this many digits before adding it to the whole part.
constexpr int AmountDecimals = 5;

// Shortens the caller's view in place; the text itself is untouched. Only the space counts as
// blank, a tab does not.
void SkipBlanks(std::string_view& s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
}

void DropTrailingBlanks(std::string_view& s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Up to nine digits; false when there is none.
bool ReadNumber(std::string_view& s, std::int64_t& value) {
    // Nine digits keep the value below 10^9. A tenth digit stays in s, where the callers' test for
    // an empty rest refuses the cell.
    std::size_t n = 0;
    value = 0;
    while (n < s.size() && IsDigit(s[n]) && n < 9) {
        value = value * 10 + (s[n] - '0');
        ++n;
    }
    s.remove_prefix(n);
    return n > 0;
}

// A time of day "h", "h:m" or "h:m:s" with blanks around it, in seconds.
std::optional<std::int64_t> ParseTimeCell(std::string_view s) {
    SkipBlanks(s);
    DropTrailingBlanks(s);
    // Parts left out stay 0: "7" is 7 hours, 25200 seconds.
    std::int64_t h = 0, m = 0, sec = 0;
    if (!ReadNumber(s, h))
        return std::nullopt;
    if (!s.empty() && s.front() == ':') {
        s.remove_prefix(1);
        if (!ReadNumber(s, m))
            return std::nullopt;
        if (!s.empty() && s.front() == ':') {
            s.remove_prefix(1);
            if (!ReadNumber(s, sec))
                return std::nullopt;
        }
    }
    // Anything left over makes the cell invalid, as do values past 23:59:59.
    if (!s.empty() || h > 23 || m > 59 || sec > 59)
        return std::nullopt;
    // "1:02:05" gives (1 * 60 + 2) * 60 + 5 = 3725.
    return (h * 60 + m) * 60 + sec;
}

// A whole number with leading blanks and an optional sign; nothing may follow it.
std::optional<std::int64_t> ParseUnitsCell(std::string_view s) {
    SkipBlanks(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t value = 0;
    // One sign at most: after it a digit must follow, so "+-3" and "-" are refused.
    if (!ReadNumber(s, value) || !s.empty())
        return std::nullopt;
    return negative ? -value : value;
}

// A decimal number with the decimal comma, blanks around it and an optional sign, in
// 1/AmountUnitsPerDm DM.
std::optional<std::int64_t> ParseAmountCell(std::string_view s) {
    SkipBlanks(s);
    DropTrailingBlanks(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t whole = 0;
    // The whole part may be missing: ",5" is read as 50000 units.
    const bool hasWhole = ReadNumber(s, whole);
    std::int64_t fraction = 0;
    int decimals = 0;
    bool roundUp = false;
    bool hasFraction = false;
    if (!s.empty() && s.front() == ',') {
        s.remove_prefix(1);
        while (!s.empty() && IsDigit(s.front())) {
            hasFraction = true;
            // Five decimals are kept and the sixth decides the rounding; later ones are consumed
            // without effect. "0,123456" gives 12345 and rounds up to 12346.
            if (decimals < AmountDecimals) {
                fraction = fraction * 10 + (s.front() - '0');
                ++decimals;
            } else if (decimals == AmountDecimals) {
                roundUp = s.front() >= '5';
                ++decimals;
            }
            s.remove_prefix(1);
        }
    }
    // Refuses stray characters and cells without any digit, such as an empty one or a lone comma;
    // "3," passes as 300000.
    if (!s.empty() || (!hasWhole && !hasFraction))
        return std::nullopt;
    // Fills up missing decimals: "1,2" has the fraction 2, which becomes 20000, for 120000 in all.
    for (int d = decimals; d < AmountDecimals; ++d)
        fraction *= 10;
    const std::int64_t value = whole * AmountUnitsPerDm + fraction + (roundUp ? 1 : 0);
    // The sign comes last, so the rounding above goes away from zero for negative amounts too.
    return negative ? -value : value;
}

// value / divisor rounded half away from zero; divisor > 0.
std::int64_t DivideRounded(std::int64_t value, std::int64_t divisor) {
    // C++ division truncates toward zero and the remainder takes the sign of value, hence the
    // absolute value and the step by sign: -1500 / 1000 has q = -1 and r = -500, and becomes -2.
    const std::int64_t q = value / divisor;
    const std::int64_t r = value % divisor;
    if (2 * std::llabs(r) >= divisor)
        return q + (value < 0 ? -1 : 1);
    return q;
}

std::string FormatCents(std::int64_t cents) {
    // The sign is printed on its own, since -50 / 100 is 0 and would lose it: -50 gives "-0,50".
    const bool negative = cents < 0;
    const long long magnitude = std::llabs(cents);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%lld,%02lld", negative ? "-" : "", magnitude / 100,
                  magnitude % 100);
    return buf;
}

} // namespace

std::optional<TLogTotals> SumMarkedRows(const TLogDocument& doc, TRowBlock block) {
    const std::optional<TRowBlock> marked = MarkedRows(doc, block);
    if (!marked)
        return std::nullopt;
    TLogTotals totals;
    // A return inside the lambda ends only the current row; the walk goes on with the next one.
    doc.ForEachRow(marked->first, marked->last, [&totals](int, std::string_view line) {
        const auto seconds = ParseTimeCell(CutCell(line, lcDuration));
        if (!seconds)
            return;
        totals.seconds += *seconds;
        const auto units = ParseUnitsCell(CutCell(line, lcUnits));
        if (!units)
            return;
        totals.units += *units;
        const auto amount = ParseAmountCell(CutCell(line, lcAmount));
        if (!amount)
            return;
        totals.amount += *amount;
    });
    // Both ends are marked: rows 3 to 7 are 5 entries. Rows with unreadable cells count too and so
    // lower the averages.
    totals.entries = marked->last - marked->first + 1;
    return totals;
}

// The totals were once kept as the day fraction in a double and the amount in a 32-bit float;
// over a long log the float drifted by whole Pfennigs and the online time by a second. Whole
// seconds and exact fixed-point amounts give the true sums.
TLogSummary UpdateSummary(const TLogDocument& doc, TRowBlock block) {
    TLogSummary summary;
    const std::optional<TLogTotals> totals = SumMarkedRows(doc, block);
    if (!totals)
        return summary;
    // Can be dereferenced because SumMarkedRows got its totals from the same MarkedRows call for
    // the same document and block.
    const TRowBlock marked = *MarkedRows(doc, block);
    const std::int64_t k = totals->entries;
    summary.datumVon = doc.Cell(marked.first, lcDate).ToString();
    summary.datumBis = doc.Cell(marked.last, lcDate).ToString();
    summary.dauer = FormatTotalDuration(totals->seconds);
    summary.einheiten = std::to_string(totals->units);
    summary.dm = FormatAmountUnits(totals->amount);
    summary.eintraege = std::to_string(k);
    // Whole seconds, cut off rather than rounded: 100 seconds over 3 entries show as "00:00:33".
    summary.dDauer = FormatTimeOfDaySeconds(totals->seconds / k);
    summary.dEinheiten =
        FormatGeneralNumber(static_cast<long double>(totals->units) / static_cast<long double>(k));
    // Divides once by Pfennig and count together. 44500 units over 2 entries are 22,25 Pfennigs,
    // shown as 0,22; rounding the sum to 45 first would give 0,23.
    summary.dDM = FormatCents(DivideRounded(totals->amount, AmountUnitsPerCent * k));
    return summary;
}

// Only the dates can keep their old text; the other seven are overwritten even when the new text
// is empty.
void ApplySummary(const TLogSummary& summary, TSummaryFields& fields) {
    if (summary.datumVon)
        fields.datumVon = *summary.datumVon;
    if (summary.datumBis)
        fields.datumBis = *summary.datumBis;
    fields.dauer = summary.dauer;
    fields.einheiten = summary.einheiten;
    fields.dm = summary.dm;
    fields.eintraege = summary.eintraege;
    fields.dDauer = summary.dDauer;
    fields.dEinheiten = summary.dEinheiten;
    fields.dDM = summary.dDM;
}

std::string FormatTotalDuration(std::int64_t seconds) {
    const bool negative = seconds < 0;
    const long long s = std::llabs(seconds);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%lld:%02lld:%02lld", negative ? "-" : "", s / 3600,
                  s / 60 % 60, s % 60);
    std::string text = buf;
    // "0:02:05" has seven characters and becomes "00:02:05"; "125:03:04" stays as it is.
    if (text.size() < 8)
        text = "0" + text;
    return text;
}

std::string FormatTimeOfDaySeconds(std::int64_t seconds) {
    // The second modulo brings negative input into the day: -5 becomes 86395, "23:59:55". 90000
    // wraps to "01:00:00".
    const std::int64_t s = (seconds % SecondsPerDayInt + SecondsPerDayInt) % SecondsPerDayInt;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return buf;
}

// 1234567 units round to 1235 Pfennigs, "12,35".
std::string FormatAmountUnits(std::int64_t amount) {
    return FormatCents(DivideRounded(amount, AmountUnitsPerCent));
}

std::string FormatGeneralNumber(long double value) {
    char buf[64];
    // %Lg itself drops trailing zeros and picks the exponent form; the loop only rewrites comma
    // and exponent.
    std::snprintf(buf, sizeof buf, "%.15Lg", value);
    std::string text;
    for (const char* p = buf; *p; ++p) {
        if (*p == '.') {
            text += ',';
        } else if (*p == 'e') {
            // "e-05" -> "E-5", "e+20" -> "E20".
            text += 'E';
            // The C library always writes a sign after the "e", so one character is skipped for it
            // and only a minus is kept.
            ++p;
            if (*p == '-')
                text += '-';
            ++p;
            // Stops before the last digit, so an exponent is never left empty.
            while (*p == '0' && p[1] != '\0')
                ++p;
            text += p;
            break;
        } else {
            text += *p;
        }
    }
    return text;
}

} // namespace kostolux
