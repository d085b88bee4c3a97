// SPDX-License-Identifier: GPL-3.0-or-later
// A log file as the viewer loads it: every cell, the summary of all and of some blocks, the
// marking by dates (taken from the file and from the input's own bytes), the clipboard text
// and the printed pages. And lines as the writer makes them from the input, of every width
// the units and the amount can take: the reader gives back what they say.
#include "FuzzSupport.h"
#include "core/BillingPeriod.h"
#include "log/LogDocument.h"
#include "log/LogEntry.h"
#include "log/LogMarking.h"
#include "log/LogOutput.h"
#include "log/LogSummary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kostolux {
namespace {

namespace fs = std::filesystem;

constexpr int Year = 2000; // two-digit years and dates without a year resolve around it
constexpr int A4Height = 3300;

void CheckBlock(const TLogDocument& doc, const TRowBlock& block) {
    const bool nothing = block == NothingMarked(doc);
    FUZZ_CHECK(nothing ||
               (1 <= block.first && block.first <= block.last && block.last < doc.RowCount()));
}

void SummarizeAndPutOut(const TLogDocument& doc, TRowBlock block) {
    const TLogSummary summary = UpdateSummary(doc, block);
    TSummaryFields fields;
    ApplySummary(summary, fields);
    const auto marked = MarkedRows(doc, block);
    if (const auto totals = SumMarkedRows(doc, block)) {
        FUZZ_CHECK(marked.has_value());
        FUZZ_CHECK(totals->entries == marked->last - marked->first + 1);
        FUZZ_CHECK(fields.eintraege == std::to_string(totals->entries));
    } else {
        FUZZ_CHECK(!marked.has_value());
    }
    fuzz::Touch(ClipboardText(doc, block));
    for (const int height : {A4Height, 400}) {
        for (const TPrintPage& page : PrintLayout(doc, block, height, fields)) {
            for (const TPrintText& text : page.texts)
                fuzz::Touch(text.text);
        }
    }
}

void Mark(const TLogDocument& doc, std::string_view von, std::string_view bis) {
    for (const int year : {Year, 1950}) {
        const TDateRangeMarking marking = MarkDateRange(doc, von, bis, year);
        if (marking.Failed())
            continue;
        CheckBlock(doc, marking.block);
        SummarizeAndPutOut(doc, marking.block);
    }
}

// The input's last line, cut short: a date text the fuzzer can shape without the rest of
// the file losing its form.
std::string_view LastLine(std::string_view bytes) {
    const auto lf = bytes.find_last_of('\n');
    const std::string_view line = lf == std::string_view::npos ? bytes : bytes.substr(lf + 1);
    return line.substr(0, 16);
}

void FuzzLogFile(std::string_view bytes) {
    const fs::path file = fuzz::ProcessFolder() / "fuzz.LOG";
    test::WriteBytes(file, std::string(bytes));
    TLogLoadResult loaded = LoadLogDocument(file);
    FUZZ_CHECK(loaded.document.has_value());
    const TLogDocument& doc = *loaded.document;
    FUZZ_CHECK(doc.RowCount() >= 1);

    for (int row = 0; row < doc.RowCount(); ++row) {
        for (int column = 0; column < LogColumnCount; ++column) {
            const std::string_view cell = doc.RawCell(row, column);
            fuzz::Touch(cell);
            fuzz::Touch(doc.Cell(row, column).Utf8());
            // Only the units and the amount grow, and only by the characters of their field.
            const std::size_t length = LogCellSpans[static_cast<std::size_t>(column)].length;
            if (column == lcUnits || column == lcAmount) {
                for (std::size_t i = length; i < cell.size(); ++i)
                    FUZZ_CHECK((cell[i] >= '0' && cell[i] <= '9') || cell[i] == ',');
            } else {
                FUZZ_CHECK(cell.size() <= length);
            }
        }
        fuzz::Touch(doc.RowText(row));
        fuzz::Touch(doc.RawLine(row));
    }
    FUZZ_CHECK(doc.RawCell(doc.RowCount(), 0).empty());
    FUZZ_CHECK(doc.RawCell(-1, 0).empty());

    const int rows = doc.RowCount();
    const int half = rows / 2;
    SummarizeAndPutOut(doc, AllEntries(doc));
    SummarizeAndPutOut(doc, NothingMarked(doc));
    SummarizeAndPutOut(doc, TRowBlock{rows - 1, 1}); // selected from the bottom up
    SummarizeAndPutOut(doc, TRowBlock{half, rows - 1});
    SummarizeAndPutOut(doc, TRowBlock{0, half}); // takes in the header row
    SummarizeAndPutOut(doc, TRowBlock{half, half});

    const std::string firstDate = doc.Cell(1, lcDate).ToString();
    const std::string lastDate = doc.Cell(rows - 1, lcDate).ToString();
    const std::string_view head = bytes.substr(0, 12);
    const std::string_view tail = LastLine(bytes);
    Mark(doc, firstDate, lastDate);
    Mark(doc, lastDate, firstDate);
    Mark(doc, head, tail);
    Mark(doc, tail, tail);
    Mark(doc, "1.1", "31.12.99");

    const TDate today{2000, 3, 20};
    const int billingDay = BillingDayFromText(tail);
    for (const TMarkPeriod period :
         {TMarkPeriod::Month, TMarkPeriod::BillingPeriod, TMarkPeriod::Week, TMarkPeriod::Today}) {
        const TPeriodMarking marking = MarkPeriod(doc, period, today, billingDay);
        if (!marking.marking.Failed())
            CheckBlock(doc, marking.marking.block);
    }
}

// Counts built from the input's bytes: any start, duration, units (up to eight digits),
// amount (up to 9999999,99 DM) and name.
void FuzzWrittenLines(std::string_view bytes) {
    std::size_t at = 0;
    const auto take = [&](int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count && at < bytes.size(); ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at++]);
        return value;
    };
    std::string log = std::string(LogHeader) + "\r\n";
    TLogTotals expected;
    std::vector<std::int64_t> unitsOf;
    while (at < bytes.size() && unitsOf.size() < 64) {
        TEntryTail tail;
        const int start = static_cast<int>(take(3) % 86400);
        tail.startTime = EncodeDateTime(TDate{1999, 11, 15},
                                        TTimeOfDay{start / 3600, start / 60 % 60, start % 60, 0});
        const std::int64_t seconds = static_cast<std::int64_t>(take(3) % 86400);
        tail.zeit = FormatTimeOfDaySeconds(seconds);
        tail.zone = "S";
        tail.tarif = "S";
        const std::int64_t units = static_cast<std::int64_t>(take(4) % 100'000'000);
        tail.einheiten = std::to_string(units);
        const std::int64_t cents = static_cast<std::int64_t>(take(4) % 1'000'000'000);
        tail.betrag = FormatAmountUnits(cents * (AmountUnitsPerDm / 100));
        const std::size_t nameLength = std::min<std::size_t>(take(1) % 24, bytes.size() - at);
        tail.connectionName = std::string(bytes.substr(at, nameLength));
        at += nameLength;

        const std::string tailText = FormatEntryTail(tail);
        const std::string line = FormatEntryHead(tail.startTime) + tailText;
        FUZZ_CHECK(IsEntryTail(tailText));
        FUZZ_CHECK(LogEndsWithCountOf(log + line + "\r\n", tailText));
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        log += line + "\r\n";
        expected.seconds += seconds;
        expected.units += units;
        expected.amount += cents * (AmountUnitsPerDm / 100);
        unitsOf.push_back(units);
    }
    expected.entries = static_cast<std::int64_t>(unitsOf.size());
    if (unitsOf.empty())
        return;

    const fs::path file = fuzz::ProcessFolder() / "written.LOG";
    test::WriteBytes(file, log);
    TLogLoadResult loaded = LoadLogDocument(file);
    FUZZ_CHECK(loaded.document.has_value());
    const TLogDocument& doc = *loaded.document;
    FUZZ_CHECK(doc.RowCount() == static_cast<int>(unitsOf.size()) + 1);
    for (int row = 1; row < doc.RowCount(); ++row) {
        const std::string_view cell = doc.RawCell(row, lcUnits);
        const std::string digits(cell.substr(std::min(cell.find_first_not_of(' '), cell.size())));
        FUZZ_CHECK(digits == std::to_string(unitsOf[static_cast<std::size_t>(row - 1)]));
    }
    const std::optional<TLogTotals> totals = SumMarkedRows(doc, AllEntries(doc));
    FUZZ_CHECK(totals.has_value());
    FUZZ_CHECK(*totals == expected);
}

} // namespace
} // namespace kostolux

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = kostolux::fuzz::AsText(data, size);
    kostolux::FuzzLogFile(text);
    kostolux::FuzzWrittenLines(text);
    return 0;
}
