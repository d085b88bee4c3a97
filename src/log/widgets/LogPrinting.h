// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogOutput.h"

#include <functional>
#include <memory>
#include <vector>

class QFont;
class QPrinter;
class QWidget;

namespace kostolux {

// Chooses the printer and the copies: the print dialog, or a test's printer to a file.
// Null when the choice was cancelled.
using TChoosePrinter = std::function<std::unique_ptr<QPrinter>(QWidget* parent)>;

// The platform's print dialog, collation preset.
std::unique_ptr<QPrinter> ChoosePrinterByDialog(QWidget* parent);

// The printable height in the layout's units of 1/300 inch.
int PrintPageHeight(const QPrinter& printer);

using TPrintLayoutFor = std::function<std::vector<TPrintPage>(int pageHeight)>;

// Draws the pages as one print job in the font (its face; the size is the list's): each text
// with its top left corner at its position, the painter scaled from 1/300 inch to the
// printer's resolution.
bool PrintPages(QPrinter& printer, const std::vector<TPrintPage>& pages, const QFont& face);

// Copies are separate jobs of the same pages, so the printer is told one copy per job.
// layout gets the page height in 1/300 inch. Returns the number of jobs printed.
int PrintCopies(QPrinter& printer, const TPrintLayoutFor& layout, const QFont& face);

// The printing module's entry (the toolkit's print support is loaded only at the first print):
// chooses the printer (choose, or the dialog when null) and prints the copies. Returns the
// number of jobs printed, -1 when the choice was cancelled.
using TPrintLogEntry = int (*)(QWidget* parent, const TChoosePrinter* choose, const QFont& face,
                               const TPrintLayoutFor& layout);
inline constexpr const char* PrintModule = "print";
inline constexpr const char* PrintLogEntryName = "KostoluxPrintLog";

} // namespace kostolux
