// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QRadioButton;

namespace kostolux {

// A framed group of radio buttons addressed by item index; -1 means no item is selected.
class TRadioGroup final : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int ItemIndex() const { return buttons_.checkedId(); }
    // Out-of-range indexes select nothing.
    void SetItemIndex(int index);
    int Count() const { return static_cast<int>(buttons_.buttons().size()); }
    QRadioButton* Item(int index) const;

signals:
    // The selection changed, by the user or by SetItemIndex.
    void ItemIndexChanged(int index);

private:
    QButtonGroup buttons_;
};

} // namespace kostolux
