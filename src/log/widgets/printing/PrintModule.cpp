// SPDX-License-Identifier: GPL-3.0-or-later
// The printing module: the toolkit's print support and the print dialog are loaded only when
// the log viewer first prints.
#include "log/widgets/LogPrinting.h"

#include <QPrinter>

extern "C" __attribute__((visibility("default"))) int
KostoluxPrintLog(QWidget* parent, const kostolux::TChoosePrinter* choose, const QFont& face,
                 const kostolux::TPrintLayoutFor& layout) {
    const std::unique_ptr<QPrinter> printer =
        choose && *choose ? (*choose)(parent) : kostolux::ChoosePrinterByDialog(parent);
    if (!printer)
        return -1;
    return kostolux::PrintCopies(*printer, layout, face);
}
