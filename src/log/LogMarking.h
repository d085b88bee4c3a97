// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Marking the entries of a date range: the two date fields and the periods of the marking menu.

#include "core/DateTime.h"
#include "log/LogDocument.h"

#include <optional>
#include <string>
#include <string_view>

namespace kostolux {

// "'31.02.1999' ist kein gültiges Datum": the conversion error for a text that is no date.
std::string DateConversionError(std::string_view text);

// A date as the date fields and the date cells hold it: day.month.year with blanks allowed
// around the numbers, or day.month for the current year. A year of one or two digits lies in
// the hundred years from currentYear - 50 on.
std::optional<TDate> ParseFieldDate(std::string_view text, int currentYear);
// "05.11.1999": how dates are written into the fields.
std::string FormatFieldDate(const TDate& date);

struct TDateRangeMarking final {
    // Not empty: show this error; the marked block and the date fields stay as they were.
    std::string error;
    // Otherwise the block to mark (NothingMarked when no entry lies in the range).
    TRowBlock block;
    bool Failed() const { return !error.empty(); }
};

// MarkDateRange: the first row from the top dated on or after von, the first from the bottom
// dated on or before bis, read only as far as the search goes. currentYear resolves two-digit
// years; 0 takes the year of the system clock.
TDateRangeMarking MarkDateRange(const TLogDocument& doc, std::string_view von, std::string_view bis,
                                int currentYear = 0);

// The periods of the marking menu "&Markieren".
enum class TMarkPeriod {
    All,           // "&Alles"
    Month,         // "&Monat": the 1st of this month to today
    BillingPeriod, // "Abr.-&Zeitraum": the billing period that holds today
    Week,          // "Lfd. &Woche": Monday of this week to today
    Today          // "&Heute"
};

struct TDateRange final {
    TDate von;
    TDate bis;
    friend bool operator==(const TDateRange&, const TDateRange&) = default;
};
// The range a period marks (not for All); billingDay is EdtCPTag's day (BillingDayFromText).
TDateRange PeriodRange(TMarkPeriod period, const TDate& today, int billingDay);

struct TPeriodMarking final {
    // The texts the two date fields get before the marking; nullopt for All, whose dates
    // come from UpdateSummary.
    std::optional<std::string> von;
    std::optional<std::string> bis;
    TDateRangeMarking marking;
};
TPeriodMarking MarkPeriod(const TLogDocument& doc, TMarkPeriod period, const TDate& today,
                          int billingDay);

} // namespace kostolux
