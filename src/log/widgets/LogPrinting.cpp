// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogPrinting.h"

#include <QFont>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace kostolux {

namespace {

// Wide enough for any text of the list; top-left alignment needs a box, not a baseline.
constexpr double TextBoxSize = 10000.0;

// Device pixels per layout unit; at 600 dpi a unit of 1/300 inch spans 2 pixels.
double UnitsToDevice(int dpi) {
    return static_cast<double>(dpi) / PrintUnitsPerInch;
}

} // namespace

std::unique_ptr<QPrinter> ChoosePrinterByDialog(QWidget* parent) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setCollateCopies(true);
    // The dialog writes the user's choices into this printer, which then passes to the caller; on
    // cancel it is destroyed here.
    QPrintDialog dialog(printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

int PrintPageHeight(const QPrinter& printer) {
    // Multiplying first, in 64 bits, avoids both overflow and early rounding: 6600 pixels at 600
    // dpi give 3300 units.
    return static_cast<int>(static_cast<long long>(printer.height()) * PrintUnitsPerInch /
                            printer.logicalDpiY());
}

bool PrintPages(QPrinter& printer, const std::vector<TPrintPage>& pages) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scaleX = UnitsToDevice(printer.logicalDpiX());
    const double scaleY = UnitsToDevice(printer.logicalDpiY());
    painter.scale(scaleX, scaleY);
    // Point sizes resolve against the device; the scaling would shrink or grow them.
    QFont font(QString::fromLatin1(PrintFontFamily));
    font.setStyleHint(QFont::Serif);
    // Dividing by the scale cancels the painter's later enlargement: at a scale of 2, a 10-point
    // font is set as 5 and comes out as 10.
    font.setPointSizeF(PrintFontPoints / scaleY);
    painter.setFont(font);
    bool first = true;
    for (const TPrintPage& page : pages) {
        // begin() has already opened the first page, so a new one is started only before the later
        // pages.
        if (!first && !printer.newPage())
            break;
        first = false;
        for (const TPrintText& text : page.texts)
            painter.drawText(QRectF(text.x, text.y, TextBoxSize, TextBoxSize),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             QString::fromStdString(text.text));
    }
    return painter.end();
}

int PrintCopies(QPrinter& printer,
                const std::function<std::vector<TPrintPage>(int pageHeight)>& layout) {
    // Read before the count is reset to 1, or the user's choice would be lost. Three copies become
    // three jobs of one copy each.
    const int copies = printer.copyCount();
    printer.setCopyCount(1);
    printer.setDocName(QString::fromLatin1(PrintJobTitle));
    const std::vector<TPrintPage> pages = layout(PrintPageHeight(printer));
    int printed = 0;
    // A failed job is not counted and does not stop the ones after it, so the result can be lower
    // than the copies asked for.
    for (int copy = 0; copy < copies; ++copy)
        if (PrintPages(printer, pages))
            ++printed;
    return printed;
}

} // namespace kostolux
