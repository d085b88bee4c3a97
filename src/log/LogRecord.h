// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fields of one log entry as values, for the statistics, the export and the tariff
// comparison. The viewer's grid cuts fixed columns; here the tail behind the tariff letter is
// read field by field, so entries of 1000 units or more, whose amount and name stand further
// right, keep their amount and name.

#include "core/DateTime.h"
#include "log/LogDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kostolux {

struct TLogRecord final {
    int row = 0; // grid row, which is the line number in the file
    std::optional<TDate> date;
    std::optional<int> loginSeconds;  // time of day of the login
    std::optional<int> logoutSeconds; // time of day of the logout
    std::optional<int> durationSeconds;
    char zone = ' ';   // zone letter, blank when missing
    char tariff = ' '; // tariff letter
    std::optional<std::int64_t> units;
    std::optional<std::int64_t> amount; // in 1/AmountUnitsPerDm DM
    std::string_view weekday;           // "Mo", as the file holds it
    std::string_view name;              // Windows-1252 bytes as the file holds them

    // Date, duration, units and amount could all be read: the entry counts in the statistics.
    bool Complete() const { return date && durationSeconds && units && amount; }
};

// Reads one grid row; fields that cannot be read stay empty.
TLogRecord ReadLogRecord(const TLogDocument& doc, int row);
// The same for a line of the file without its line end; weekday and name point into it.
TLogRecord ReadLogRecordLine(std::string_view line, int row);

// The marked rows (nothing for an empty block), in file order.
std::vector<TLogRecord> ReadLogRecords(const TLogDocument& doc, TRowBlock block);

// "15.11.1999 22:01:13 (Zeile 12)": how a row is named in messages and lists.
std::string DescribeRow(const TLogRecord& record);

} // namespace kostolux
