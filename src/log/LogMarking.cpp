// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogMarking.h"

#include "core/BillingPeriod.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace kostolux {

namespace {

// Turns two date texts, or a period from the marking menu, into the block of grid rows to mark.
// Apart from All, a period first becomes a date range, is written out as the two field texts and
// then takes the same path through parsing and row search as typed dates. The search closes in
// from both ends of the grid and relies on the rows standing in date order, since rows between the
// two hits are not looked at. A text that is no date ends the work with an error instead of a
// block.
constexpr int TwoDigitYearWindow = 50;

void SkipBlanks(std::string_view& s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
}

// Blanks, then digits (value below 10000); false when there is no digit.
bool ScanNumber(std::string_view& s, int& value, int& digits) {
    SkipBlanks(s);
    value = 0;
    digits = 0;
    // The limit ends a number after four significant digits: of "12345" it takes 1234 and leaves
    // the 5, on which ParseFieldDate then fails. Leading zeros raise digits but not value.
    while (!s.empty() && s.front() >= '0' && s.front() <= '9' && value < 1000) {
        value = value * 10 + (s.front() - '0');
        ++digits;
        s.remove_prefix(1);
    }
    return digits > 0;
}

bool ScanDot(std::string_view& s) {
    SkipBlanks(s);
    if (s.empty() || s.front() != '.')
        return false;
    s.remove_prefix(1);
    return true;
}

int SystemYear() {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<int>(std::chrono::year_month_day(today).year());
}

std::int64_t DayNumber(const TDate& d) {
    return EncodeDate(d.year, d.month, d.day);
}

// Going through the day number carries the step across month and year ends.
TDate AddDays(const TDate& d, std::int64_t days) {
    return DecodeDate(static_cast<TDateTime>(DayNumber(d) + days));
}

// The day number of a row's date, or the conversion error.
struct TRowDate final {
    std::optional<std::int64_t> day;
    std::string error;
};

TRowDate RowDate(const TLogDocument& doc, int row, int currentYear) {
    const auto date = ParseFieldDate(doc.RawCell(row, lcDate), currentYear);
    if (!date)
        return TRowDate{std::nullopt, DateConversionError(doc.Cell(row, lcDate).Utf8())};
    return TRowDate{DayNumber(*date), {}};
}

} // namespace

std::string DateConversionError(std::string_view text) {
    return std::string("'").append(text).append("' ist kein gültiges Datum");
}

std::optional<TDate> ParseFieldDate(std::string_view text, int currentYear) {
    int day = 0, month = 0, year = 0, digits = 0;
    if (!ScanNumber(text, day, digits) || !ScanDot(text) || !ScanNumber(text, month, digits))
        return std::nullopt;
    if (ScanDot(text)) {
        if (!ScanNumber(text, year, digits))
            return std::nullopt;
        // The count of digits decides, not the value: "0099" is the year 99, while "99" is placed
        // in the window. With currentYear 1999 the window starts at 1949, so "49" stays 1949, but
        // "48" first gives 1948, lies below the start and becomes 2048.
        if (digits <= 2) {
            const int windowStart = currentYear - TwoDigitYearWindow;
            year += windowStart / 100 * 100;
            if (year < windowStart)
                year += 100;
        }
    } else {
        year = currentYear;
    }
    SkipBlanks(text);
    // Anything left over, such as a time behind the date, makes the whole text no date.
    if (!text.empty() || !IsValidDate(year, month, day))
        return std::nullopt;
    return TDate{year, month, day};
}

std::string FormatFieldDate(const TDate& date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day, date.month, date.year);
    return buf;
}

TDateRangeMarking MarkDateRange(const TLogDocument& doc, std::string_view von, std::string_view bis,
                                int currentYear) {
    if (currentYear == 0)
        currentYear = SystemYear();
    const auto from = ParseFieldDate(von, currentYear);
    if (!from)
        return TDateRangeMarking{DateConversionError(von), {}};
    const auto to = ParseFieldDate(bis, currentYear);
    if (!to)
        return TDateRangeMarking{DateConversionError(bis), {}};
    const std::int64_t fromDay = DayNumber(*from);
    const std::int64_t toDay = DayNumber(*to);
    if (toDay < fromDay)
        return TDateRangeMarking{{}, NothingMarked(doc)};

    const int rows = doc.RowCount();
    // Row 0 is the column header, so both searches stay at row 1 or above.
    int first = 1;
    for (; first < rows; ++first) {
        const TRowDate d = RowDate(doc, first, currentYear);
        // Only a row the search reaches can fail here; an unreadable date between the two hits
        // goes unnoticed.
        if (!d.day)
            return TDateRangeMarking{d.error, {}};
        if (*d.day >= fromDay)
            break;
    }
    int last = rows - 1;
    for (; last > 0; --last) {
        const TRowDate d = RowDate(doc, last, currentYear);
        if (!d.day)
            return TDateRangeMarking{d.error, {}};
        if (*d.day <= toDay)
            break;
    }
    // A range that falls into a gap makes the searches cross: with entries on the 3rd, 5th and 8th
    // in rows 1 to 3, the range 6th to 7th gives first 3 and last 2.
    if (first >= rows || last < 1 || last < first)
        return TDateRangeMarking{{}, NothingMarked(doc)};
    return TDateRangeMarking{{}, TRowBlock{first, last}};
}

TDateRange PeriodRange(TMarkPeriod period, const TDate& today, int billingDay) {
    switch (period) {
    case TMarkPeriod::Month:
        return TDateRange{TDate{today.year, today.month, 1}, today};
    case TMarkPeriod::BillingPeriod: {
        // Unlike the other ranges, this one may end after today.
        const TBillingPeriod billing = CurrentBillingPeriod(today, billingDay);
        return TDateRange{billing.first, billing.last};
    }
    case TMarkPeriod::Week: {
        // The subtraction needs Monday to count as 0: Wednesday 01.03.2000 gives 2 and so starts
        // the week on 28.02.2000.
        const int sinceMonday = DayOfWeek(static_cast<TDateTime>(DayNumber(today)));
        return TDateRange{AddDays(today, -sinceMonday), today};
    }
    case TMarkPeriod::All:
    case TMarkPeriod::Today:
        break;
    }
    return TDateRange{today, today};
}

TPeriodMarking MarkPeriod(const TLogDocument& doc, TMarkPeriod period, const TDate& today,
                          int billingDay) {
    TPeriodMarking result;
    if (period == TMarkPeriod::All) {
        result.marking.block = AllEntries(doc);
        return result;
    }
    const TDateRange range = PeriodRange(period, today, billingDay);
    result.von = FormatFieldDate(range.von);
    result.bis = FormatFieldDate(range.bis);
    // Passing today's year resolves short dates in the rows against the given day and keeps the
    // system clock out of it.
    result.marking = MarkDateRange(doc, *result.von, *result.bis, today.year);
    return result;
}

} // namespace kostolux
