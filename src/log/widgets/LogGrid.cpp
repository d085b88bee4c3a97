// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/widgets/LogGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace kostolux {

TLogGrid::TLogGrid(QWidget* parent) : QTableView(parent) {
    setObjectName("GridLog");
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setShowGrid(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // Set while the grid is empty: with a million rows every per-section change costs.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // The connection name takes what the other columns leave of the width; where it is cut,
    // its tooltip shows it whole.
    columns->setStretchLastSection(true);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setSectionsMovable(false);
    columns->setMinimumSectionSize(0);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TLogGrid::SetRowHeight(int height) {
    // The header's default size covers all rows at once, so no row needs resizing singly.
    verticalHeader()->setDefaultSectionSize(height);
}

int TLogGrid::RowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

int TLogGrid::VisibleRowCount() const {
    // Integer division drops a partly shown row: 205 pixels at 20 per row give 10. The inner max
    // keeps the divisor from being zero.
    return std::max(0, viewport()->height() / std::max(1, RowHeight()));
}

int TLogGrid::TopRow() const {
    // Scrolled to the end, the view aligns the last row with the bottom edge and leaves a
    // sliver of the row above at the top edge; the top row is the first one in full view.
    const int row = rowAt(0);
    // With rows 20 pixels high and row 5 starting at -15, the result is 6; if row 5 is the last
    // row, it stays 5. Testing row first keeps model() untouched when no row is found.
    if (row >= 0 && rowViewportPosition(row) < 0 && row + 1 < model()->rowCount())
        return row + 1;
    return row;
}

void TLogGrid::SetTopRow(int row) {
    // Near the end of the log the scroll range runs out, so the row may land below the top edge.
    if (model() && row >= 0 && row < model()->rowCount())
        scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

void TLogGrid::HideHeaderRow() {
    if (model() && model()->rowCount() > 0)
        setRowHidden(0, true);
}

int TLogGrid::CellWidthFor(const QString& text) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Without this flag the style would leave the text out of its measure.
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    // The grid line takes a pixel of the section.
    return size.width() + (showGrid() ? 1 : 0);
}

void TLogGrid::WidenColumnsFor(const std::array<std::vector<std::string>, LogColumnCount>& shapes) {
    const QFontMetrics metrics(font());
    QChar widestDigit = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QChar(digit);
    QHeaderView* columns = horizontalHeader();
    for (int column = 0; column < LogColumnCount - 1; ++column) {
        int needed = columns->sectionSizeHint(column);
        for (const std::string& shape : shapes[static_cast<std::size_t>(column)]) {
            QString text = QString::fromStdString(shape);
            text.replace(u'0', widestDigit);
            needed = std::max(needed, CellWidthFor(text));
        }
        if (columns->sectionSize(column) < needed)
            columns->resizeSection(column, needed);
    }
}

void TLogGrid::selectAll() {
    // A single row is only the header line, which leaves nothing to select.
    if (!model() || model()->rowCount() < 2)
        return;
    const QItemSelection entries(
        model()->index(1, 0), model()->index(model()->rowCount() - 1, model()->columnCount() - 1));
    selectionModel()->select(entries,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TLogGrid::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so that receivers of Released find the selection already updated.
    QTableView::mouseReleaseEvent(event);
    emit Released();
}

void TLogGrid::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    emit Released();
}

} // namespace kostolux
