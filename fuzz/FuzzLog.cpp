// SPDX-License-Identifier: GPL-3.0-or-later
// A log file as the viewer loads it: every cell, the summary of all and of some blocks, the
// marking by dates (taken from the file and from the input's own bytes), the clipboard text
// and the printed pages.
#include "BillingPeriod.h"
#include "FuzzSupport.h"
#include "LogDocument.h"
#include "LogMarking.h"
#include "LogOutput.h"
#include "LogSummary.h"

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
            fuzz::Touch(doc.RawCell(row, column));
            fuzz::Touch(doc.Cell(row, column).Utf8());
            const std::size_t length = LogCellSpans[static_cast<std::size_t>(column)].length;
            FUZZ_CHECK(doc.RawCell(row, column).size() <= length);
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

} // namespace
} // namespace kostolux

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kostolux::FuzzLogFile(kostolux::fuzz::AsText(data, size));
    return 0;
}
