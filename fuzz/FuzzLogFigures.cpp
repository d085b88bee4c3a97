// SPDX-License-Identifier: GPL-3.0-or-later
// What the statistics window and the calculator compute from a log: the export read back as
// CSV (every row there, no cell that a spreadsheet would run), the statistics' groups against
// their total, the tariff comparison's lines against what was logged, and the cost limit's
// running sums against a full read while the file grows in two pieces and is cut.
#include "FuzzSupport.h"
#include "log/CostLimit.h"
#include "log/LogDocument.h"
#include "log/LogExport.h"
#include "log/LogFileTally.h"
#include "log/LogMarking.h"
#include "log/LogStatistics.h"
#include "log/TariffComparison.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace kostolux {
namespace {

namespace fs = std::filesystem;

// Re-pricing costs a counter run per entry and variant: a few entries are enough here.
constexpr std::size_t ComparedEntries = 12;

// RFC 4180 rows as a spreadsheet reads them.
std::vector<std::vector<std::string>> ReadCsv(std::string_view csv, char separator) {
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        std::string& cell = rows.back().back();
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                cell += csv[++i];
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
            ++i;
            rows.emplace_back(1);
        } else {
            cell += c;
        }
    }
    FUZZ_CHECK(!quoted);
    FUZZ_CHECK(rows.back().size() == 1 && rows.back()[0].empty());
    rows.pop_back();
    return rows;
}

void CheckCells(const std::vector<std::vector<std::string>>& rows, std::size_t columns) {
    for (const auto& row : rows) {
        FUZZ_CHECK(row.size() == columns);
        for (const std::string& cell : row) {
            if (cell.empty() || std::string_view("=+-@\t\r").find(cell[0]) == std::string::npos)
                continue;
            // A plain number is the only cell that may begin so.
            std::string_view n(cell);
            n.remove_prefix(1);
            FUZZ_CHECK(!n.empty() && n.find_first_not_of("0123456789,.") == std::string::npos);
        }
    }
}

void Export(const TLogDocument& doc, const std::vector<TLogRecord>& records) {
    for (const TCsvOptions options : {TCsvOptions{';', false}, TCsvOptions{',', true}}) {
        const std::string csv = ExportRecordsCsv(doc, records, options);
        FUZZ_CHECK(csv.rfind(Utf8ByteOrderMark, 0) == 0);
        const auto rows = ReadCsv(std::string_view(csv).substr(3), options.separator);
        FUZZ_CHECK(rows.size() == records.size() + 1);
        CheckCells(rows, 11);
    }
}

void Statistics(const std::vector<TLogRecord>& records) {
    for (const TStatisticsGrouping g :
         {TStatisticsGrouping::Month, TStatisticsGrouping::Day, TStatisticsGrouping::Connection,
          TStatisticsGrouping::Zone}) {
        const TStatistics stats = GroupRecords(records, g);
        if (g == TStatisticsGrouping::Connection || g == TStatisticsGrouping::Zone) {
            TGroupTotals sum;
            for (const TStatisticsGroup& group : stats.groups) {
                sum.entries += group.totals.entries;
                sum.seconds += group.totals.seconds;
                sum.units += group.totals.units;
                sum.amount += group.totals.amount;
            }
            FUZZ_CHECK(sum == stats.total);
        }
        const std::string csv = ExportStatisticsCsv(stats, "Gruppe", TCsvOptions{});
        const auto rows = ReadCsv(std::string_view(csv).substr(3), ';');
        FUZZ_CHECK(rows.size() == stats.groups.size() + 2);
        CheckCells(rows, 6);
    }
}

void Compare(const std::vector<TLogRecord>& all) {
    const std::vector<TLogRecord> records(
        all.begin(),
        all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), ComparedEntries)));
    const TTariffComparison c = CompareTariffs(records, TComparisonSettings{});
    FUZZ_CHECK(c.entries == static_cast<std::int64_t>(records.size()));
    FUZZ_CHECK(c.repriced + static_cast<std::int64_t>(c.unpriced.size()) == c.entries);
    for (const TComparisonLine& line : c.lines)
        FUZZ_CHECK(line.difference == line.amount - c.logged);
    TComparisonRun cancelled;
    cancelled.cancel = true;
    FUZZ_CHECK(!CompareTariffs(records, TComparisonSettings{}, cancelled));
}

// The tally after each change gives what a full read of the file gives.
void CheckTally(TLogFileTally& tally, const fs::path& file) {
    FUZZ_CHECK(tally.Update(file) != TLogFileTally::TRead::Failed);
    TLogLoadResult loaded = LoadLogDocument(file);
    FUZZ_CHECK(loaded.document.has_value());
    const auto records = ReadLogRecords(*loaded.document, AllEntries(*loaded.document));
    for (const TDaySpan span :
         {TDaySpan{{1, 1, 1}, {9999, 12, 31}}, TDaySpan{{1999, 11, 1}, {1999, 11, 30}},
          TDaySpan{{2000, 1, 1}, {2000, 1, 1}}}) {
        const TPeriodSum full = SumPeriod(records, span);
        FUZZ_CHECK(tally.Sum(span) == full.totals);
        FUZZ_CHECK(tally.UnreadableRows() == static_cast<std::int64_t>(full.unreadable.size()));
    }
}

void RunningSums(std::string_view bytes) {
    const fs::path file = fuzz::ProcessFolder() / "sums.LOG";
    // The first byte says where the file is cut into the two writes and where it is cut after.
    const std::size_t split =
        bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) * bytes.size() / 256;
    TLogFileTally tally;
    test::WriteBytes(file, std::string(bytes.substr(0, split)));
    CheckTally(tally, file);
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << bytes.substr(split);
    }
    CheckTally(tally, file);
    FUZZ_CHECK(::truncate(file.c_str(), static_cast<off_t>(bytes.size() - split / 2)) == 0);
    CheckTally(tally, file);
}

void FuzzFigures(std::string_view bytes) {
    const fs::path file = fuzz::ProcessFolder() / "figures.LOG";
    test::WriteBytes(file, std::string(bytes));
    TLogLoadResult loaded = LoadLogDocument(file);
    FUZZ_CHECK(loaded.document.has_value());
    const TLogDocument& doc = *loaded.document;
    const std::vector<TLogRecord> records = ReadLogRecords(doc, AllEntries(doc));
    Export(doc, records);
    Statistics(records);
    Compare(records);
    RunningSums(bytes);
}

} // namespace
} // namespace kostolux

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kostolux::FuzzFigures(kostolux::fuzz::AsText(data, size));
    return 0;
}
