// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Log entries and statistics as CSV for spreadsheets: UTF-8 with byte-order mark, one header
// line, CR LF, fields quoted where they hold the separator, a quote or a line break, text that
// would read as a formula behind an apostrophe.

#include "log/LogRecord.h"
#include "log/LogStatistics.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kostolux {

struct TCsvOptions final {
    char separator = ';';
    bool decimalPoint = false; // "0.24" instead of "0,24"
};

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The field as CSV: in quotes, with quotes doubled, when it holds the separator, a quote, a
// line break or blanks at either end.
std::string CsvField(std::string_view utf8, const TCsvOptions& options);

// A text cell (a name, a piece of a damaged line) as CsvField, with an apostrophe in front when
// it begins with "=", "+", "-", "@", a tab or a carriage return: a spreadsheet would take it for
// a formula even in quotes and run it when the file is opened. A plain number ("-1,00") is
// left as it is, so it stays a number.
std::string CsvTextField(std::string_view utf8, const TCsvOptions& options);

// Wochentag, Datum, Login, Logout, Dauer, Dauer in Sekunden, Zone, Tarif, Einheiten, DM,
// Verbindung: one line per record. A damaged line keeps the cells it has; what cannot be read
// stays empty, so no entry goes missing.
std::string ExportRecordsCsv(const TLogDocument& doc, const std::vector<TLogRecord>& records,
                             const TCsvOptions& options);

// The groups with entries, duration, seconds, units and DM, and the total line.
std::string ExportStatisticsCsv(const TStatistics& stats, std::string_view groupColumn,
                                const TCsvOptions& options);

// "12,34" or "12.34".
std::string FormatCsvAmount(std::int64_t amount, const TCsvOptions& options);

inline constexpr const char* ExportWriteError = "Die Datei konnte nicht geschrieben werden!";

// Writes the text beside the target and renames it into place, so the target is either the
// old file or the whole new one. Empty on success, else the German message.
std::string WriteExportFile(const std::filesystem::path& target, std::string_view bytes);

} // namespace kostolux
