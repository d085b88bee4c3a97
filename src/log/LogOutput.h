// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The marked entries put out: the clipboard text ("Z&w. Ablage") and the printed list
// ("&Drucken") as positioned texts that a printer canvas only has to draw.

#include "log/LogDocument.h"
#include "log/LogSummary.h"

#include <array>
#include <string>
#include <vector>

namespace kostolux {

// The header row and the marked rows, each as RowText with CR LF (the last one too).
std::string ClipboardText(const TLogDocument& doc, TRowBlock block);

// Printing works in units of 1/300 inch from the top left corner of the printable area; a
// canvas at 300 units per inch draws each text with its top left corner at (x, y).
inline constexpr int PrintUnitsPerInch = 300;
inline constexpr const char* PrintJobTitle = "Kostolux Pro";
inline constexpr int PrintFontPoints = 11;
// x of the columns 0 to 9.
inline constexpr std::array<int, LogColumnCount> PrintColumnX{250,  370,  630,  870,  1110,
                                                              1340, 1420, 1510, 1610, 1770};
inline constexpr int PrintTitleX = 800;
inline constexpr int PrintTopY = 60;        // title, and the first line of a continuation page
inline constexpr int PrintHeaderY = 180;    // column header
inline constexpr int PrintLineStep = 60;    // from one entry to the next
inline constexpr int PrintClosingStep = 80; // before the totals and the averages
inline constexpr int PrintBottomMargin = 150;

struct TPrintText final {
    int x = 0;
    int y = 0;
    std::string text; // UTF-8
    friend bool operator==(const TPrintText&, const TPrintText&) = default;
};

struct TPrintPage final {
    std::vector<TPrintText> texts;
};

// One print job: on the first page the title "Logdatei vom <Von> bis <Bis>" and the column
// header, then the marked entries, the totals and the averages line; a line whose y would be
// below pageHeight - 150 starts a new page at y 60, without title or header. The fields are
// the summary as the viewer shows it. Copies are made by running the same job again; with no
// entry in the grid nothing is printed (doc.HasEntries()).
std::vector<TPrintPage> PrintLayout(const TLogDocument& doc, TRowBlock block, int pageHeight,
                                    const TSummaryFields& fields);

} // namespace kostolux
