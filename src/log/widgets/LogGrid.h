// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogDocument.h"

#include <QTableView>
#include <array>
#include <string>
#include <vector>

namespace kostolux {

// GridLog: uniform rows of a fixed height, whole rows selected as one block. Row 0 of the
// model, the header line, is shown by the horizontal header and hidden as a row, so that it
// stays in view like a fixed row while row numbers stay line numbers.
class TLogGrid final : public QTableView {
    Q_OBJECT
public:
    explicit TLogGrid(QWidget* parent = nullptr);

    void SetRowHeight(int height);
    int RowHeight() const;
    // Rows that fit whole into the visible area below the header.
    int VisibleRowCount() const;
    // The first row in full view, or -1 in an empty grid.
    int TopRow() const;
    void SetTopRow(int row);
    // Hides the header line's row again after the model was reset.
    void HideHeaderRow();

    // Widens each column that is narrower than the widest of its texts (ColumnShapes, every
    // digit as the font's widest one) or its header; wider columns stay as they are.
    void WidenColumnsFor(const std::array<std::vector<std::string>, LogColumnCount>& shapes);
    // The width a cell of this text needs in the grid's font and style.
    int CellWidthFor(const QString& text) const;
    // What Qt's own measure of the rows in view asks for a column.
    using QTableView::sizeHintForColumn;

    // Ctrl+A selects the entries; the header line is no entry.
    void selectAll() override;

signals:
    // GridLogMouseUp / GridLogKeyUp: after the view has handled the release.
    void Released();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

} // namespace kostolux
