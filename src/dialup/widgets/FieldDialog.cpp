// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/FieldDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kostolux {

void LayOutFieldOverOkCancel(QDialog& dialog, QWidget& field, int fieldMinimumWidth) {
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("BtnOK");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton("&Abbrechen", QDialogButtonBox::RejectRole);
    cancel->setObjectName("BtnCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(&field);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    field.setMinimumWidth(fieldMinimumWidth);
    field.setFocus();
}

void CentreOnScreen(QWidget& dialog) {
    QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
}

} // namespace kostolux
