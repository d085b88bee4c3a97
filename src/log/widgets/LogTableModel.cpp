// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/widgets/LogTableModel.h"

namespace kostolux {

namespace {

// The connection name, the last column.
constexpr int NameColumn = LogColumnCount - 1;

} // namespace

// The swap sits between beginResetModel and endResetModel, so that attached views drop their old
// indexes and ask for rows and header texts anew.
void TLogTableModel::SetDocument(TLogDocument document) {
    beginResetModel();
    document_.emplace(std::move(document));
    endResetModel();
}

// A valid parent is a cell, and cells have no rows below them. Before the first document there are
// 0 rows too, while columnCount already answers LogColumnCount.
int TLogTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !document_ ? 0 : document_->RowCount();
}

int TLogTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : LogColumnCount;
}

// Needs a document: data and headerData check for one before they call. The named cell outlives
// the view taken from it until fromUtf8 has copied the characters.
QString TLogTableModel::CellText(int row, int column) const {
    const TCellText cell = document_->Cell(row, column);
    const std::string_view text = cell.Utf8();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant TLogTableModel::data(const QModelIndex& index, int role) const {
    if (!document_ || !index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::ToolTipRole && index.column() == NameColumn) {
        const QString name = CellText(index.row(), index.column()).trimmed();
        // A name of blanks trims to nothing and gives an invalid QVariant, so that no empty
        // tooltip appears.
        return name.isEmpty() ? QVariant() : QVariant(name);
    }
    return {};
}

QVariant TLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && document_ && section >= 0 &&
        section < LogColumnCount)
        return CellText(0, section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TLogTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace kostolux
