// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogOutput.h"

namespace kostolux {

namespace {

// The averages are cut, not rounded: "3,33333333333333" prints as "3,33".
std::string FirstFour(const std::string& text) {
    // Counts bytes, not decimals: "12,345" becomes "12,3", and a shorter text stays whole.
    return text.substr(0, 4);
}

// Keeps the current y and collects texts on the last page. A page exists from construction on, so
// Put can always use pages_.back().
class TPrintPager final {
public:
    explicit TPrintPager(int pageHeight) : pageHeight_(pageHeight) { pages_.emplace_back(); }

    int Y() const { return y_; }
    void SetY(int y) { y_ = y; }

    // Moves down by step and starts a new page when the line would come too low.
    void Advance(int step) {
        y_ += step;
        // The limit itself is still allowed. At a page height of 3000 it is 2850: an entry at 2820
        // stays, the next at 2880 goes to y 60 of a new page.
        if (y_ > pageHeight_ - PrintBottomMargin) {
            pages_.emplace_back();
            y_ = PrintTopY;
        }
    }

    void Put(int x, int y, std::string text) {
        pages_.back().texts.push_back(TPrintText{x, y, std::move(text)});
    }
    void PutRow(const TLogDocument& doc, int row) {
        for (int column = 0; column < LogColumnCount; ++column)
            Put(PrintColumnX[static_cast<std::size_t>(column)], y_,
                doc.Cell(row, column).ToString());
    }

    // Callable only on an expiring pager, because it moves the pages out and leaves none to write
    // to.
    std::vector<TPrintPage> Pages() && { return std::move(pages_); }

private:
    int pageHeight_;
    int y_ = PrintHeaderY;
    std::vector<TPrintPage> pages_;
};

} // namespace

std::string ClipboardText(const TLogDocument& doc, TRowBlock block) {
    std::string text = doc.RowText(0) + "\r\n";
    // With no marked rows the text is the header line alone.
    if (const std::optional<TRowBlock> marked = MarkedRows(doc, block)) {
        for (int row = marked->first; row <= marked->last; ++row) {
            text += doc.RowText(row);
            text += "\r\n";
        }
    }
    return text;
}

std::vector<TPrintPage> PrintLayout(const TLogDocument& doc, TRowBlock block, int pageHeight,
                                    const TSummaryFields& fields) {
    TPrintPager pager(pageHeight);
    pager.Put(PrintTitleX, PrintTopY,
              "Logdatei vom " + fields.datumVon + " bis " + fields.datumBis);
    pager.SetY(PrintHeaderY);
    pager.PutRow(doc, 0);
    if (const std::optional<TRowBlock> marked = MarkedRows(doc, block)) {
        for (int row = marked->first; row <= marked->last; ++row) {
            // Moving comes before writing, since y still stands on the line above. All cells of a
            // row then share one y, so a page break never splits a row.
            pager.Advance(PrintLineStep);
            pager.PutRow(doc, row);
        }
    }
    // The totals can be the line that opens a new page, so y is read from the pager after each
    // step rather than worked out here.
    pager.Advance(PrintClosingStep);
    pager.Put(PrintColumnX[lcDate], pager.Y(), "Gesamt (" + fields.eintraege + " Einträge):");
    pager.Put(PrintColumnX[lcDuration], pager.Y(), fields.dauer);
    pager.Put(PrintColumnX[lcUnits], pager.Y(), fields.einheiten);
    pager.Put(PrintColumnX[lcAmount], pager.Y(), fields.dm);
    pager.Advance(PrintClosingStep);
    pager.Put(PrintColumnX[lcDate], pager.Y(), "Durchschnitt:");
    pager.Put(PrintColumnX[lcDuration], pager.Y(), fields.dDauer);
    pager.Put(PrintColumnX[lcUnits], pager.Y(), FirstFour(fields.dEinheiten));
    pager.Put(PrintColumnX[lcAmount], pager.Y(), FirstFour(fields.dDM));
    return std::move(pager).Pages();
}

} // namespace kostolux
