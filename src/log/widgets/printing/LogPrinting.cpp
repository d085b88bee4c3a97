// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/widgets/LogPrinting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <map>

namespace kostolux {

namespace {

// Wide enough for any text of the list; top-left alignment needs a box, not a baseline.
constexpr double TextBoxSize = 10000.0;

double UnitsToDevice(int dpi) {
    return static_cast<double>(dpi) / PrintUnitsPerInch;
}

// How far each text may reach: to one blank before the next text on its line.
struct TTextRoom final {
    QString text;
    int room; // in 1/300 inch
};

std::vector<TTextRoom> BoundedTexts(const std::vector<TPrintPage>& pages) {
    std::vector<TTextRoom> bounded;
    for (const TPrintPage& page : pages) {
        std::map<int, std::vector<const TPrintText*>> lines;
        for (const TPrintText& text : page.texts)
            lines[text.y].push_back(&text);
        for (auto& [y, texts] : lines) {
            std::sort(texts.begin(), texts.end(),
                      [](const TPrintText* a, const TPrintText* b) { return a->x < b->x; });
            for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
                const QString text = QString::fromStdString(texts[i]->text);
                if (!text.trimmed().isEmpty())
                    bounded.push_back({text, texts[i + 1]->x - texts[i]->x});
            }
        }
    }
    return bounded;
}

// The list's columns are placed for the widths of the face they were laid out with; a wider
// face in its place is drawn smaller, all texts alike, so that no column runs into the next.
QFont FittedPrintFont(QFont font, const std::vector<TPrintPage>& pages, QPaintDevice* device) {
    const std::vector<TTextRoom> bounded = BoundedTexts(pages);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QFontMetricsF metrics(font, device);
        const double blank = metrics.horizontalAdvance(u' ');
        double factor = 1.0;
        for (const TTextRoom& text : bounded) {
            // Metrics of the device are in its pixels; the painter draws in 1/300 inch.
            const double width = metrics.horizontalAdvance(text.text) + blank;
            factor = std::min(factor, text.room / width);
        }
        if (factor >= 1.0)
            break;
        font.setPointSizeF(font.pointSizeF() * factor * 0.995);
    }
    return font;
}

} // namespace

std::unique_ptr<QPrinter> ChoosePrinterByDialog(QWidget* parent) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setCollateCopies(true);
    QPrintDialog dialog(printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

int PrintPageHeight(const QPrinter& printer) {
    return static_cast<int>(static_cast<long long>(printer.height()) * PrintUnitsPerInch /
                            printer.logicalDpiY());
}

bool PrintPages(QPrinter& printer, const std::vector<TPrintPage>& pages, const QFont& face) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scaleX = UnitsToDevice(printer.logicalDpiX());
    const double scaleY = UnitsToDevice(printer.logicalDpiY());
    painter.scale(scaleX, scaleY);
    // Point sizes resolve against the device; the scaling would shrink or grow them.
    QFont font = face;
    font.setPointSizeF(PrintFontPoints / scaleY);
    painter.setFont(FittedPrintFont(font, pages, &printer));
    bool first = true;
    for (const TPrintPage& page : pages) {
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

int PrintCopies(QPrinter& printer, const TPrintLayoutFor& layout, const QFont& face) {
    const int copies = printer.copyCount();
    printer.setCopyCount(1);
    printer.setDocName(QString::fromLatin1(PrintJobTitle));
    const std::vector<TPrintPage> pages = layout(PrintPageHeight(printer));
    int printed = 0;
    for (int copy = 0; copy < copies; ++copy)
        if (PrintPages(printer, pages, face))
            ++printed;
    return printed;
}

} // namespace kostolux
