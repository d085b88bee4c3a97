// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file name "Exportieren..." proposes: the log's name and the dates the export covers.

#include "core/DateTime.h"
#include "log/LogRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kostolux {

struct TExportRange final {
    TDate first;
    TDate last;
    friend bool operator==(const TExportRange&, const TExportRange&) = default;
};

// The first and the last date among the records; nullopt when none has a date.
std::optional<TExportRange> RecordsRange(const std::vector<TLogRecord>& records);

// "kostolux-1999-11-15.csv" for one day, "kostolux-1999-11.csv" for one month,
// "kostolux-1999.csv" for January to December of a year, "kostolux-1999-11_2000-01.csv" for
// other months, "kostolux.csv" for the whole log (no range). The name part is the log's base
// name in lower case, with what file names cannot or should not hold replaced by "_".
std::string ExportFileName(std::string_view logBaseName, const std::optional<TExportRange>& range);

} // namespace kostolux
