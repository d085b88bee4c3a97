// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace kostolux {

namespace {

QString BoxText(const std::string& text) {
    QString t = QString::fromStdString(text);
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

} // namespace

QWidget* TQtMessages::BoxParent() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return display_ && display_->isVisible() ? display_ : nullptr;
}

void TQtMessages::Error(const std::string& text) {
    QMessageBox::critical(BoxParent(), "Kostolux Pro", BoxText(text));
}

void TQtMessages::Information(const std::string& text) {
    QMessageBox::information(BoxParent(), "Kostolux Pro", BoxText(text));
}

bool TQtMessages::Confirm(const std::string& text) {
    return QMessageBox::question(BoxParent(), "Kostolux Pro", BoxText(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace kostolux
