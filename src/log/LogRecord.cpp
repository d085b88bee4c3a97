// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogRecord.h"

#include "log/LogMarking.h"
#include "log/LogSummary.h"

namespace kostolux {

namespace {

// Cuts one log line into typed values without ever failing as a whole: a field that cannot be read
// stays empty and the others are still tried where their place is known. Weekday, times, date,
// zone and tariff stand at fixed columns, so each is read independently. Units, amount and name
// are taken off the front of the remaining text in turn, so the first failure there ends the
// reading. Weekday and name are views into the line, whose bytes must outlive the record.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<int> TwoDigits(std::string_view s, std::size_t at) {
    if (at + 2 > s.size() || !IsDigit(s[at]) || !IsDigit(s[at + 1]))
        return std::nullopt;
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// "hh:mm:ss" at `at`, in seconds.
std::optional<int> TimeAt(std::string_view line, std::size_t at) {
    // The length is checked first, since the separators are indexed directly. What follows the
    // eight characters is not looked at.
    if (at + 8 > line.size() || line[at + 2] != ':' || line[at + 5] != ':')
        return std::nullopt;
    const auto h = TwoDigits(line, at), m = TwoDigits(line, at + 3), s = TwoDigits(line, at + 6);
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59)
        return std::nullopt;
    // "22:01:13" gives (22 * 60 + 1) * 60 + 13 = 79273.
    return (*h * 60 + *m) * 60 + *s;
}

// "dd.mm.yyyy" at `at`.
std::optional<TDate> DateAt(std::string_view line, std::size_t at) {
    if (at + 10 > line.size() || line[at + 2] != '.' || line[at + 5] != '.')
        return std::nullopt;
    const auto d = TwoDigits(line, at), m = TwoDigits(line, at + 3);
    const auto y1 = TwoDigits(line, at + 6), y2 = TwoDigits(line, at + 8);
    if (!d || !m || !y1 || !y2)
        return std::nullopt;
    const int year = *y1 * 100 + *y2;
    if (!IsValidDate(year, *m, *d))
        return std::nullopt;
    return TDate{year, *m, *d};
}

void SkipBlanks(std::string_view& s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
}

// Whole number of at most nine digits, taken off the front.
std::optional<std::int64_t> TakeUnits(std::string_view& s) {
    std::int64_t value = 0;
    std::size_t n = 0;
    while (n < s.size() && IsDigit(s[n])) {
        // A tenth digit rejects the number rather than cutting it short, and s is left untouched.
        if (n == 9)
            return std::nullopt;
        value = value * 10 + (s[n] - '0');
        ++n;
    }
    if (n == 0)
        return std::nullopt;
    s.remove_prefix(n);
    return value;
}

// "0,24" (or with a decimal point, as some older files hold it), taken off the front.
std::optional<std::int64_t> TakeAmount(std::string_view& s) {
    // When a later check fails, the whole part may already be gone from s, so the caller must not
    // go on reading from it.
    const auto whole = TakeUnits(s);
    if (!whole || s.empty() || (s.front() != ',' && s.front() != '.'))
        return std::nullopt;
    s.remove_prefix(1);
    std::int64_t fraction = 0;
    std::int64_t scale = AmountUnitsPerDm;
    std::size_t n = 0;
    while (n < s.size() && IsDigit(s[n])) {
        if (scale == 1)
            return std::nullopt;
        // Each digit is worth a tenth of the one before, so "0,5" is five tenths, the same as
        // "0,50". A digit finer than one amount unit is refused, not rounded; this needs
        // AmountUnitsPerDm to be a power of ten.
        scale /= 10;
        fraction += (s[n] - '0') * scale;
        ++n;
    }
    if (n == 0)
        return std::nullopt;
    s.remove_prefix(n);
    return *whole * AmountUnitsPerDm + fraction;
}

} // namespace

TLogRecord ReadLogRecord(const TLogDocument& doc, int row) {
    return ReadLogRecordLine(doc.RawLine(row), row);
}

TLogRecord ReadLogRecordLine(std::string_view line, int row) {
    TLogRecord record;
    record.row = row;
    record.weekday = line.substr(0, std::min<std::size_t>(2, line.size()));
    record.date = DateAt(line, 4);
    record.loginSeconds = TimeAt(line, 15);
    record.logoutSeconds = TimeAt(line, 24);
    // The duration passes the same check as a time of day, so one of 24 hours or more stays empty.
    record.durationSeconds = TimeAt(line, 33);
    if (line.size() > 42)
        record.zone = line[42];
    if (line.size() > 44)
        record.tariff = line[44];
    // This also keeps substr(45) below within the line, as it would throw on a start beyond the
    // end.
    if (line.size() <= 46)
        return record;
    // Units, amount and name follow one another, each behind its blanks; wide figures push
    // the later fields to the right.
    std::string_view tail = line.substr(45);
    SkipBlanks(tail);
    record.units = TakeUnits(tail);
    // Units with something other than a blank behind them are kept, but the amount and the name
    // stay empty.
    if (!record.units || tail.empty() || tail.front() != ' ')
        return record;
    SkipBlanks(tail);
    record.amount = TakeAmount(tail);
    if (!record.amount)
        return record;
    // Only the one separating blank is dropped; further blanks belong to the name. A line that
    // ends right behind the amount is still complete, with an empty name.
    if (!tail.empty() && tail.front() == ' ')
        record.name = tail.substr(1);
    else if (!tail.empty())
        record.amount.reset();
    return record;
}

std::vector<TLogRecord> ReadLogRecords(const TLogDocument& doc, TRowBlock block) {
    std::vector<TLogRecord> records;
    const std::optional<TRowBlock> marked = MarkedRows(doc, block);
    if (!marked)
        return records;
    // Both ends of the block are included, hence the + 1.
    records.reserve(static_cast<std::size_t>(marked->last - marked->first + 1));
    for (int row = marked->first; row <= marked->last; ++row)
        records.push_back(ReadLogRecord(doc, row));
    return records;
}

std::string DescribeRow(const TLogRecord& record) {
    std::string text;
    if (record.date) {
        text += FormatFieldDate(*record.date);
        // The login time is named only together with a date; without one, just the line number
        // remains.
        if (record.loginSeconds) {
            text += ' ';
            text += FormatTimeOfDaySeconds(*record.loginSeconds);
        }
        text += ' ';
    }
    // Rows count from 0 with the header, lines from 1, so row 11 is "Zeile 12".
    text += "(Zeile " + std::to_string(record.row + 1) + ")";
    return text;
}

} // namespace kostolux
