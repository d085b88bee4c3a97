// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace kostolux {

// Builds a framed column of radio buttons whose group ids are their positions in the list, so an
// index leads to its button and back without a table. A new selection reaches listeners through
// the group's toggle signal. Clearing the selection takes a separate path in SetItemIndex, which
// has to announce it itself.
TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 4, 4);
    layout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_.addButton(button, i);
        layout->addWidget(button);
    }
    // A new choice toggles two buttons, the old one off and the new one on; passing on only the
    // checked one gives listeners a single signal.
    connect(&buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit ItemIndexChanged(id);
    });
}

void TRadioGroup::SetItemIndex(int index) {
    if (index == ItemIndex())
        return;
    if (QAbstractButton* button = buttons_.button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button by itself.
    buttons_.setExclusive(false);
    if (QAbstractButton* checked = buttons_.checkedButton())
        checked->setChecked(false);
    buttons_.setExclusive(true);
    // The handler in the constructor drops unchecking, so -1 would go unannounced without this.
    emit ItemIndexChanged(-1);
}

QRadioButton* TRadioGroup::Item(int index) const {
    return static_cast<QRadioButton*>(buttons_.button(index));
}

} // namespace kostolux
