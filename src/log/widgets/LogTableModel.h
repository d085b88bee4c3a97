// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogDocument.h"

#include <QAbstractTableModel>
#include <optional>

namespace kostolux {

// The grid's rows over a loaded log: row i is line i of the file, the header line included,
// so a row number is a line number. Cells are cut only when a view asks for them; a log of a
// million entries costs nothing here beyond the document itself.
class TLogTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TLogTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Takes a newly read document; attached views are reset.
    void SetDocument(TLogDocument document);
    // Null until the first document is set.
    const TLogDocument* Document() const { return document_ ? &*document_ : nullptr; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The horizontal header shows the cells of row 0, the file's header line.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString CellText(int row, int column) const;

    std::optional<TLogDocument> document_;
};

} // namespace kostolux
