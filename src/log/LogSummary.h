// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The summary of the marked entries: totals, dates and averages as the viewer's fields show
// them.

#include "log/LogDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kostolux {

// Amounts are summed as whole numbers of this fraction of a DM. An amount cell holds at most six
// characters, so no amount it can hold has more decimals: every sum is exact.
inline constexpr std::int64_t AmountUnitsPerDm = 100000;

struct TLogTotals final {
    std::int64_t seconds = 0; // online time, whole seconds
    std::int64_t units = 0;   // charge units
    std::int64_t amount = 0;  // in 1/AmountUnitsPerDm DM
    std::int64_t entries = 0; // marked rows, those that failed to parse included
    friend bool operator==(const TLogTotals&, const TLogTotals&) = default;
};

// The sums of the marked rows, nullopt for an empty block. Per row the duration (a time of day),
// then the units (a whole number), then the amount (decimal comma) are read and added; the first
// cell that does not parse ends that row, and what it added so far stays.
std::optional<TLogTotals> SumMarkedRows(const TLogDocument& doc, TRowBlock block);

// New texts of the summary fields. For an empty block the seven value fields become empty and
// the two date fields keep their text (nullopt).
struct TLogSummary final {
    std::optional<std::string> datumVon; // EdtDatumVon: date cell of the first marked row
    std::optional<std::string> datumBis; // EdtDatumBis: date cell of the last marked row
    std::string dauer;                   // EdtDauer: "125:03:04", "00:02:05"
    std::string einheiten;               // EdtEinheiten
    std::string dm;                      // EdtDM: "%2.2f", decimal comma
    std::string eintraege;               // EdtEintraege
    std::string dDauer;                  // EdtDDauer: "hh:mm:ss" of the time of day
    std::string dEinheiten;              // EdtDEinheiten: "3", "3,33333333333333", "1,5"
    std::string dDM;                     // EdtDDM
};
TLogSummary UpdateSummary(const TLogDocument& doc, TRowBlock block);

// The texts the nine fields show at the moment: what printing reads, and what UpdateSummary
// changes.
struct TSummaryFields final {
    std::string datumVon;
    std::string datumBis;
    std::string dauer;
    std::string einheiten;
    std::string dm;
    std::string eintraege;
    std::string dDauer;
    std::string dEinheiten;
    std::string dDM;
    friend bool operator==(const TSummaryFields&, const TSummaryFields&) = default;
};
void ApplySummary(const TLogSummary& summary, TSummaryFields& fields);

// ---- Formats of the fields ----

// Total hours (without leading zero), minutes and seconds; a "0" in front when shorter than
// eight characters.
std::string FormatTotalDuration(std::int64_t seconds);
// "hh:mm:ss" of the time of day of a whole number of seconds (wraps after 24 hours).
std::string FormatTimeOfDaySeconds(std::int64_t seconds);
// Two decimals, decimal comma, rounded half away from zero.
std::string FormatAmountUnits(std::int64_t amount);
// The general floating-point text: up to 15 significant digits, decimal comma, no trailing
// zeros; the exponent form ("1E-5", "1,5E20") below 0,0001 and from 10^15 on.
std::string FormatGeneralNumber(long double value);

} // namespace kostolux
